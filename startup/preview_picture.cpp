/*
 * Compiles the bytes of the GW_PREVIEW_INC include into the program and returns a fresh copy per
 * call.
 */
#include "startup/preview_picture.h"

namespace gw {

namespace {
const std::uint8_t kPicture[] = {
#include GW_PREVIEW_INC
};
}  // namespace

std::vector<std::uint8_t> PreviewPicture() { return {std::begin(kPicture), std::end(kPicture)}; }

}  // namespace gw
