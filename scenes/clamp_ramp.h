// A table that clamps sums to a byte by lookup instead of two compares per pixel.
#pragma once
#include <cstdint>

namespace scenes {

// clamp_ramp.v[256 + v] = v clamped to 0..255 for v in -256 .. 511.
struct ClampRamp {
    uint8_t v[768];
};
constexpr ClampRamp make_clamp_ramp()
{
    ClampRamp r{};
    for (int32_t j = 0; j < 768; ++j) r.v[j] = static_cast<uint8_t>(j < 256 ? 0 : j > 511 ? 255 : j - 256);
    return r;
}
inline constexpr ClampRamp clamp_ramp = make_clamp_ramp();

}  // namespace scenes
