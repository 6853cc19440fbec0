#include "startup/module1.h"

namespace gw {

const std::vector<std::uint8_t>& PreviewPicture() {
    static const std::vector<std::uint8_t> picture;
    return picture;
}

}  // namespace gw
