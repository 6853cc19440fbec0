// The contract tests' view of a back end: how to make its platform, its
// renderer and read back what the renderer drew. Every case of the
// contract suite runs once per back end of the build: the test back end,
// and the Linux or the Windows one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "components/renderer.h"
#include "contract/platform.h"

namespace gw::contract {

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;

    // ---- drawing ----------------------------------------------------------
    // A renderer without a window, whose back buffer the tests read; null
    // where the back end composes no pixels.
    virtual std::unique_ptr<Renderer> MakeRenderer() const { return nullptr; }
    // The colour (red + 256 * green + 65536 * blue) of a back-buffer pixel
    // of a renderer MakeRenderer made; -1 outside it.
    virtual std::int32_t ReadPixel(Renderer& renderer, std::int32_t x, std::int32_t y) const {
        (void)renderer, (void)x, (void)y;
        return -1;
    }
    // How far each channel of a pixel read back may lie from the colour
    // drawn, at `depth` bits a pixel, besides showing it exactly as the
    // depth keeps it (see Shows).
    virtual int Tolerance(int depth) const {
        (void)depth;
        return 0;
    }

    // ---- the platform -------------------------------------------------------
    // A platform whose settings store lies in `scratch` (or is cleaned by
    // ForgetSettings) so that tests start from an empty one.
    virtual std::unique_ptr<Platform> MakePlatform(const std::filesystem::path& scratch) const = 0;
    // Runs the platform's message loop until a handler ends it.
    virtual void RunMessageLoop(Platform& platform) const { platform.RunMessageLoop(); }
    // Removes whatever the tests stored under `app`.
    virtual void ForgetSettings(Platform& platform, const std::string& app) const { (void)platform, (void)app; }
};

// The test back end, and the back end of the system the build is for.
const Backend& TestBackend();
const Backend& SystemBackend();

// Every back end of the build, and those that compose pixels.
inline std::vector<const Backend*> AllBackends() { return {&TestBackend(), &SystemBackend()}; }
inline std::vector<const Backend*> DrawingBackends() { return {&SystemBackend()}; }

// The depths, in bits a pixel, of the sessions the saver opens.
inline constexpr int kDepths[] = {16, 24, 32};

// A colour as a session of `depth` bits a pixel keeps it: at 16 bits the
// top 5 bits of red and blue and 6 of green, each widened back to 8 bits by
// repeating its top bits (pure colours and black keep every bit).
inline std::int32_t Kept(std::int32_t colour, int depth) {
    if (depth != 16) return colour;
    const auto widen = [](int value, int bits) {
        const int top = value >> (8 - bits);
        return (top << (8 - bits)) | (top >> (2 * bits - 8));
    };
    const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    return widen(r, 5) | (widen(g, 6) << 8) | (widen(b, 5) << 16);
}

// Whether a pixel read back shows the colour drawn: exactly as a session
// of `depth` bits a pixel keeps it, or each channel within `tolerance` of
// it (a back end's Tolerance: 16 bits keep only 5 or 6 of each colour's 8
// bits, and a back end may widen them its own way).
inline bool Shows(std::int32_t got, std::int32_t want, int depth, int tolerance) {
    if (got < 0) return false;
    if (got == Kept(want, depth)) return true;
    for (int shift = 0; shift < 24; shift += 8) {
        const int diff = ((got >> shift) & 0xFF) - ((want >> shift) & 0xFF);
        if (diff > tolerance || -diff > tolerance) return false;
    }
    return true;
}

inline void PrintTo(const Backend* backend, std::ostream* os) { *os << backend->Name(); }

// Test names: the back end's name and the parameters after it.
inline std::string NameOf(const Backend* backend) { return backend->Name(); }
inline std::string NameOf(int n) { return std::to_string(n); }
template <typename T>
std::string NameOf(const T& value) {
    return value.name;
}
struct ParamName {
    template <typename P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        if constexpr (requires { std::tuple_size<P>::value; }) {
            return std::apply(
                [](const auto&... part) {
                    std::string name;
                    const auto add = [&name](const std::string& piece) {
                        if (!name.empty()) name += '_';
                        name.append(piece);
                    };
                    (add(NameOf(part)), ...);
                    return name;
                },
                info.param);
        } else {
            return NameOf(info.param);
        }
    }
};

}  // namespace gw::contract
