// The texture band: an 80-row picture scrolling sideways through the middle of a black frame.
#pragma once
#include <cstdint>
#include <span>

namespace scenes {

constexpr int32_t band_width = 512;
constexpr int32_t band_rows = 80;
constexpr int32_t band_first_row = 80;

// Clears the 320x200 frame and draws the 512x80 band into rows 80 to 159, moved left one
// column every 40 ms and wrapping every 512 columns.
void draw_texture_band(std::span<uint8_t> work, const uint8_t* band, int32_t elapsed_ms);

}  // namespace scenes
