#include "platform/linux/x11_presenter.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/letterbox_scaler.h"
#include "platform/linux/sdl_convert.h"

namespace gw {

namespace {

// A reply of xcb, freed with it.
template <typename Reply>
struct Owned {
    Reply* reply;
    explicit Owned(Reply* r) : reply(r) {}
    ~Owned() { std::free(reply); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

// Whether `visual` is a 24-bit visual whose pixels are SDL's RGB888.
bool IsRgb888Visual(const xcb_setup_t* setup, xcb_visualid_t visual) {
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem; xcb_depth_next(&depth)) {
            if (depth.data->depth != 24) continue;
            for (auto v = xcb_depth_visuals_iterator(depth.data); v.rem; xcb_visualtype_next(&v)) {
                if (v.data->visual_id != visual) continue;
                // SDL takes a direct-colour visual where there is one (for
                // its gamma ramps); its pixels are the same.
                const bool direct = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                                    v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
                return direct && v.data->red_mask == 0xFF0000u && v.data->green_mask == 0xFF00u &&
                       v.data->blue_mask == 0xFFu;
            }
        }
    }
    return false;
}

// Whether images of depth 24 have four bytes a pixel in this machine's
// byte order, as SDL's RGB888 surfaces have.
bool Depth24IsFourBytes(const xcb_setup_t* setup) {
    const bool lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    if (lsbFirst != (SDL_BYTEORDER == SDL_LIL_ENDIAN)) return false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == 24) return f.data->bits_per_pixel == 32;
    }
    return false;
}

xcb_render_pictformat_t FormatOfVisual(const xcb_render_query_pict_formats_reply_t* formats, xcb_visualid_t visual) {
    for (auto screen = xcb_render_query_pict_formats_screens_iterator(formats); screen.rem;
         xcb_render_pictscreen_next(&screen)) {
        for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data); depth.rem;
             xcb_render_pictdepth_next(&depth)) {
            for (auto v = xcb_render_pictdepth_visuals_iterator(depth.data); v.rem; xcb_render_pictvisual_next(&v)) {
                if (v.data->visual == visual) return v.data->format;
            }
        }
    }
    return 0;
}

class X11Presenter : public SdlPresenter {
public:
    static std::unique_ptr<SdlPresenter> Create(SDL_Window* window, int w, int h, std::string& error) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
            error = "not an X11 window";
            return nullptr;
        }
        // The window must exist on the server before another connection
        // can use it.
        XSync(info.info.x11.display, False);
        std::unique_ptr<X11Presenter> p(new X11Presenter(window, static_cast<std::uint32_t>(info.info.x11.window)));
        if (!p->Connect(DisplayString(info.info.x11.display), w, h, error)) return nullptr;
        return p;
    }

    ~X11Presenter() override {
        // Closing the connection frees everything the server holds for it,
        // whether or not the window still exists.
        if (conn_ != nullptr) xcb_disconnect(conn_);
        if (image_ != nullptr) SDL_FreeSurface(image_);
        if (shmAddr_ != nullptr) shmdt(shmAddr_);
    }

    // Frames are best composed right into the image the server reads.
    SDL_Surface* DirectTarget(int w, int h, Uint32 format) override {
        if (format != SDL_PIXELFORMAT_RGB888 || broken_) return nullptr;
        WaitForServer();
        return MakeImage(w, h) ? image_ : nullptr;
    }

    void Present(SDL_Surface* back, const std::vector<Box>& parts, bool full) override {
        if (broken_) return;
        WaitForServer();
        int windowW = 0;
        int windowH = 0;
        SDL_GetWindowSize(window_, &windowW, &windowH);
        if (windowW <= 0 || windowH <= 0) return;
        if (back != image_) {
            // Composed elsewhere (another window's image, or a buffer of
            // another depth): the parts are brought into this image first.
            if (image_ == nullptr || image_->w != back->w || image_->h != back->h) full = true;
            if (!MakeImage(back->w, back->h)) return;
        }
        if (windowW != windowW_ || windowH != windowH_ || back->w != bufferW_ || back->h != bufferH_) {
            full = true;
            windowW_ = windowW;
            windowH_ = windowH;
            bufferW_ = back->w;
            bufferH_ = back->h;
            scaler_.Resize(windowW, windowH, back->w, back->h);
            scaledReady_ = false;
        }
        std::vector<Box> todo = parts;
        if (full) todo.assign(1, Box{0, 0, back->w, back->h});
        if (todo.empty()) return;
        if (back != image_) {
            for (const Box& part : todo) {
                SDL_Rect from = ToSdlRect(part);
                SDL_Rect to = from;
                SDL_BlitSurface(back, &from, image_, &to);
            }
        }
        const SDL_Rect& place = scaler_.Place();
        if (place.w <= 0 || place.h <= 0) return;
        const bool scaled = place.w != back->w || place.h != back->h;
        if (scaled && !scaledReady_) MakeScaledSource();
        if (full) {
            // What the window showed before is not known to be black.
            const xcb_rectangle_t all{0, 0, static_cast<std::uint16_t>(windowW), static_cast<std::uint16_t>(windowH)};
            xcb_poly_fill_rectangle(conn_, window_x_, gc_, 1, &all);
        }
        for (std::size_t i = 0; i < todo.size(); ++i) {
            const Box& part = todo[i];
            const auto x = static_cast<std::int16_t>(part.x);
            const auto y = static_cast<std::int16_t>(part.y);
            if (!scaled) {
                // The last part asks the server to say when it has read it.
                const std::uint8_t report = i + 1 == todo.size() ? 1 : 0;
                Put(window_x_, part, static_cast<std::int16_t>(x + place.x), static_cast<std::int16_t>(y + place.y),
                    report);
                continue;
            }
            Put(pixmap_, part, x, y, 0);
            const SDL_Rect r = scaler_.WindowRect(part);
            if (r.w <= 0 || r.h <= 0) continue;
            // Window pixel X shows the buffer pixel the scaler maps X - place.x to.
            xcb_render_composite(conn_, XCB_RENDER_PICT_OP_SRC, source_, XCB_RENDER_PICTURE_NONE, windowPicture_,
                                 static_cast<std::int16_t>(r.x - place.x), static_cast<std::int16_t>(r.y - place.y), 0,
                                 0, static_cast<std::int16_t>(r.x), static_cast<std::int16_t>(r.y),
                                 static_cast<std::uint16_t>(r.w), static_cast<std::uint16_t>(r.h));
        }
        if (scaled) {
            // Composites follow the last part: the first pixel of that part
            // goes once more where it went already, and its report says that
            // the server is done with everything sent before it.
            const Box& last = todo.back();
            Put(pixmap_, Box{last.x, last.y, 1, 1}, static_cast<std::int16_t>(last.x),
                static_cast<std::int16_t>(last.y), 1);
        }
        pending_ = true;
        xcb_flush(conn_);
    }

private:
    X11Presenter(SDL_Window* window, std::uint32_t xWindow) : window_(window), window_x_(xWindow) {}

    // Sends the image's `part` to x, y of `drawable`; `report` asks the
    // server to say when it has read it.
    void Put(std::uint32_t drawable, const Box& part, std::int16_t x, std::int16_t y, std::uint8_t report) {
        xcb_shm_put_image(conn_, drawable, gc_, static_cast<std::uint16_t>(image_->w),
                          static_cast<std::uint16_t>(image_->h), static_cast<std::uint16_t>(part.x),
                          static_cast<std::uint16_t>(part.y), static_cast<std::uint16_t>(part.w),
                          static_cast<std::uint16_t>(part.h), x, y, 24, XCB_IMAGE_FORMAT_Z_PIXMAP, report, seg_, 0);
    }

    bool Connect(const char* display, int w, int h, std::string& error) {
        conn_ = xcb_connect(display, nullptr);
        if (xcb_connection_has_error(conn_)) {
            error = "cannot connect to the X server";
            return false;
        }
        const xcb_query_extension_reply_t* shm = xcb_get_extension_data(conn_, &xcb_shm_id);
        const xcb_query_extension_reply_t* render = xcb_get_extension_data(conn_, &xcb_render_id);
        if (shm == nullptr || !shm->present || render == nullptr || !render->present) {
            error = "the X server lacks shared memory images or X Render";
            return false;
        }
        completion_ = static_cast<std::uint8_t>(shm->first_event + XCB_SHM_COMPLETION);
        const Owned<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, window_x_), nullptr));
        const xcb_setup_t* setup = xcb_get_setup(conn_);
        if (!attributes || !IsRgb888Visual(setup, attributes->visual) || !Depth24IsFourBytes(setup)) {
            error = "the window has no 24-bit true-colour visual";
            return false;
        }
        const Owned<xcb_render_query_pict_formats_reply_t> formats(
            xcb_render_query_pict_formats_reply(conn_, xcb_render_query_pict_formats(conn_), nullptr));
        format_ = formats ? FormatOfVisual(formats.reply, attributes->visual) : 0;
        if (format_ == 0) {
            error = "X Render knows no format of the window's visual";
            return false;
        }
        gc_ = xcb_generate_id(conn_);
        const std::uint32_t values[] = {0, 0};  // black foreground, no exposure events
        xcb_create_gc(conn_, gc_, window_x_, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
        windowPicture_ = xcb_generate_id(conn_);
        xcb_render_create_picture(conn_, windowPicture_, window_x_, format_, 0, nullptr);
        // The image of the buffer's size, made now, proves that the server
        // can share memory with us (it cannot over a network).
        if (!MakeImage(w, h)) {
            error = "the X server cannot share memory with this program";
            return false;
        }
        return true;
    }

    // An image of w x h shared with the server (kept when it has that size).
    bool MakeImage(int w, int h) {
        if (image_ != nullptr && image_->w == w && image_->h == h) return true;
        FreeImage();
        const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        // Readable and writable by this user only; the server is told which
        // segment it is, and it goes once both sides have let it go.
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0) return false;
        void* addr = shmat(id, nullptr, 0);
        if (addr == reinterpret_cast<void*>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            return false;
        }
        const xcb_shm_seg_t seg = xcb_generate_id(conn_);
        xcb_generic_error_t* failed = xcb_request_check(conn_, xcb_shm_attach_checked(conn_, seg, id, 1));
        shmctl(id, IPC_RMID, nullptr);
        if (failed != nullptr) {
            std::free(failed);
            shmdt(addr);
            return false;
        }
        image_ = SDL_CreateRGBSurfaceWithFormatFrom(addr, w, h, 32, w * 4, SDL_PIXELFORMAT_RGB888);
        if (image_ == nullptr) {
            xcb_shm_detach(conn_, seg);
            shmdt(addr);
            return false;
        }
        std::memset(addr, 0, bytes);
        shmAddr_ = addr;
        seg_ = seg;
        return true;
    }

    void FreeImage() {
        if (image_ == nullptr) return;
        WaitForServer();
        xcb_shm_detach(conn_, seg_);
        if (pixmap_ != 0) {
            xcb_render_free_picture(conn_, source_);
            xcb_free_pixmap(conn_, pixmap_);
            pixmap_ = 0;
            source_ = 0;
        }
        SDL_FreeSurface(image_);
        image_ = nullptr;
        shmdt(shmAddr_);
        shmAddr_ = nullptr;
        scaledReady_ = false;
        bufferW_ = -1;
    }

    // The server's copy of the buffer that it scales from, with the
    // scaler's map as its transform.
    void MakeScaledSource() {
        if (pixmap_ == 0) {
            pixmap_ = xcb_generate_id(conn_);
            xcb_create_pixmap(conn_, 24, pixmap_, window_x_, static_cast<std::uint16_t>(image_->w),
                              static_cast<std::uint16_t>(image_->h));
            source_ = xcb_generate_id(conn_);
            xcb_render_create_picture(conn_, source_, pixmap_, format_, 0, nullptr);
            static const char kNearest[] = "nearest";
            xcb_render_set_picture_filter(conn_, source_, sizeof kNearest - 1, kNearest, 0, nullptr);
        }
        // The server samples at (pixel + 1/2) * step + offset, then rounds
        // down after taking off one 65536th: an offset of one 65536th makes
        // that the scaler's map.
        xcb_render_transform_t transform{};
        transform.matrix11 = static_cast<xcb_render_fixed_t>(scaler_.StepX());
        transform.matrix13 = 1;
        transform.matrix22 = static_cast<xcb_render_fixed_t>(scaler_.StepY());
        transform.matrix23 = 1;
        transform.matrix33 = 1 << 16;
        xcb_render_set_picture_transform(conn_, source_, transform);
        scaledReady_ = true;
    }

    // Waits until the server has read the image sent last, so that it can
    // be written again; the report has mostly come long before.
    void WaitForServer() {
        while (pending_ && !broken_) {
            xcb_generic_event_t* event = xcb_poll_for_event(conn_);
            if (event == nullptr) event = xcb_wait_for_event(conn_);
            if (event == nullptr) {
                broken_ = true;
                std::fprintf(stderr, "gravewaltz: lost the connection to the X server\n");
                break;
            }
            // An error (a request the server refused) also ends the wait:
            // no report follows it.
            const std::uint8_t type = event->response_type & 0x7F;
            if (type == completion_ || type == 0) pending_ = false;
            std::free(event);
        }
    }

    SDL_Window* window_;
    std::uint32_t window_x_;
    xcb_connection_t* conn_ = nullptr;
    std::uint8_t completion_ = 0;
    xcb_render_pictformat_t format_ = 0;
    xcb_gcontext_t gc_ = 0;
    xcb_render_picture_t windowPicture_ = 0;
    SDL_Surface* image_ = nullptr;
    void* shmAddr_ = nullptr;
    xcb_shm_seg_t seg_ = 0;
    xcb_pixmap_t pixmap_ = 0;
    xcb_render_picture_t source_ = 0;
    bool scaledReady_ = false;
    bool pending_ = false;
    bool broken_ = false;
    int windowW_ = -1;
    int windowH_ = -1;
    int bufferW_ = -1;
    int bufferH_ = -1;
    LetterboxScaler scaler_;
};

}  // namespace

std::unique_ptr<SdlPresenter> MakeX11Presenter(SDL_Window* window, int w, int h, std::string& error) {
    return X11Presenter::Create(window, w, h, error);
}

}  // namespace gw
