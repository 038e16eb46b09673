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
    // stamp_add[g]: per kernel cell, what a stamp of gain g adds with saturation (255 sets it).
    std::array<std::array<uint8_t, 49>, 256> stamp_add{};
    // Whether stamps the frame does not cut take the straight-line code made for the disc above
    // and the stride 320.
    bool whole_discs = false;
};

// A rectangle of the frame, columns x0 .. x1 - 1 and rows y0 .. y1 - 1.
struct GlowArea {
    int32_t x0, y0, x1, y1;
};
GlowState& glow_state();
void glow_reset();

// Stores the buffer size and builds the kernel; the demo calls it once with 320 and 200.
void glow_setup(int32_t width, int32_t height);

// Adds the halos of the bright parts of source into target. Both are width x height bytes with
// stride width; level 0 draws nothing. Buffers smaller than the stored size are left alone.
void glow_apply(std::span<uint8_t> target, std::span<const uint8_t> source, int32_t level);

// The same for a caller that keeps only the pixels of area: stamps that reach none of them are
// left out. Inside the area the result is exactly glow_apply's; outside it, pixels may or may not
// have their halos.
void glow_apply_within(std::span<uint8_t> target, std::span<const uint8_t> source, int32_t level, GlowArea area);

}  // namespace scenes
