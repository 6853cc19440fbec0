#include "platform/linux/jpeg_picture.h"

#include <csetjmp>
#include <cstdio>
#include <utility>
// libjpeg's header needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace gw {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    manager->base.format_message(info, manager->message);
    std::longjmp(manager->escape, 1);
}

// Warnings (a damaged stream that libjpeg goes on decoding) count as errors:
// a picture is shown whole or not at all.
void OnWarning(j_common_ptr info, int level) {
    if (level < 0) OnError(info);
}

// Decodes into `out`. Everything a jump back from libjpeg's error handler
// may find lives in the caller's frame, not in this one's.
bool Decode(const std::vector<std::uint8_t>& bytes, jpeg_decompress_struct* info, ErrorManager* manager,
            RgbPicture* out) {
    if (setjmp(manager->escape) != 0) return false;
    jpeg_mem_src(info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(info, TRUE);
    if (info->image_width == 0 || info->image_height == 0 || info->image_width > kMaxJpegSide ||
        info->image_height > kMaxJpegSide) {
        std::snprintf(manager->message, sizeof manager->message, "its size %ux%u is out of range", info->image_width,
                      info->image_height);
        return false;
    }
    info->out_color_space = JCS_RGB;
    jpeg_start_decompress(info);
    out->width = static_cast<int>(info->output_width);
    out->height = static_cast<int>(info->output_height);
    const std::size_t stride = std::size_t(info->output_width) * 3;
    out->rgb.resize(stride * info->output_height);
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = out->rgb.data() + stride * info->output_scanline;
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    return true;
}

}  // namespace

bool DecodeJpeg(const std::vector<std::uint8_t>& bytes, RgbPicture& picture, std::string& error) {
    if (bytes.empty()) {
        error = "the picture is empty";
        return false;
    }
    RgbPicture decoded;
    jpeg_decompress_struct info{};
    ErrorManager manager{};
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = OnError;
    manager.base.emit_message = OnWarning;
    jpeg_create_decompress(&info);
    const bool ok = Decode(bytes, &info, &manager, &decoded);
    jpeg_destroy_decompress(&info);
    if (!ok) {
        error = manager.message;
        return false;
    }
    picture = std::move(decoded);
    return true;
}

}  // namespace gw
