// The glow: bright pixels bloom into their neighbourhood.
#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace scenes {

// The buffer size and the disc shape, fixed once by glow_setup.
struct GlowState {
    int32_t width = 0;
    int32_t height = 0;
    // 7x7, row-major; entry (r, c) is the distance of pixel offset (c - 3, r - 3) in kernel
    // units (85.33 to a pixel), or -1 outside the disc of radius 3.5.
    std::array<int32_t, 49> kernel{};
    // Per kernel row, its smallest kernel value (the cell nearest the centre).
    std::array<int32_t, 7> row_nearest{};
};
GlowState& glow_state();
void glow_reset();

// Stores the buffer size and builds the kernel; the demo calls it once with 320 and 200.
void glow_setup(int32_t width, int32_t height);

// Adds the halos of the bright parts of source into target. Both are width x height bytes with
// stride width; level 0 draws nothing. Buffers smaller than the stored size are left alone.
void glow_apply(std::span<uint8_t> target, std::span<const uint8_t> source, int32_t level);

}  // namespace scenes
