// Byte arithmetic of the pixel loops: clamping, saturating adds a word at a time, and the
// aliasing word types through which byte buffers are read in place.
#pragma once
#include <cstdint>

namespace base {

constexpr uint8_t clamp_byte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// min(a + b, 255) in each of the four bytes of two words. The low seven bits of each byte are
// added apart, so that no carry reaches the next byte; the top bits are then put back by
// exclusive or, and each byte whose true sum passed 255 (a carry out of its top bit: the majority
// of the two top bits and the carry into bit 7) is filled with ones.
constexpr uint32_t add_bytes_saturating(uint32_t a, uint32_t b)
{
    const uint32_t low = (a & 0x7f7f7f7fu) + (b & 0x7f7f7f7fu);
    const uint32_t differ = a ^ b;
    const uint32_t sum = low ^ (differ & 0x80808080u);
    const uint32_t carry = ((a & b) | (differ & low)) & 0x80808080u;
    return sum | ((carry << 1) - (carry >> 7));
}

// A table that clamps sums to a byte by lookup instead of two compares per pixel:
// clamp_ramp.v[256 + v] = v clamped to 0..255 for v in -256 .. 511.
struct ClampRamp {
    uint8_t v[768];
};
constexpr ClampRamp make_clamp_ramp()
{
    ClampRamp r{};
    for (int32_t j = 0; j < 768; ++j) r.v[j] = clamp_byte(j - 256);
    return r;
}
inline constexpr ClampRamp clamp_ramp = make_clamp_ramp();

// Words read from byte buffers in place: an aligned 32-bit word of four pixels, and the
// little-endian 16-bit texel indices of a lookup map (the PC and the handheld are both
// little-endian; the assets start 16-byte aligned).
using aligned_word = uint32_t __attribute__((may_alias, aligned(4)));
using texel_word = uint16_t __attribute__((may_alias));

}  // namespace base
