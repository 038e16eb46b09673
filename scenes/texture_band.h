// The texture band: an 80-row picture scrolling sideways through the middle of a black frame.
#pragma once
#include <cstdint>
#include <span>

namespace scenes {

void draw_texture_band(std::span<uint8_t> work, const uint8_t* band, int32_t elapsed_ms);

}  // namespace scenes
