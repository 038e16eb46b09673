// Vector-shape trails drawn over the texture band.
#pragma once
#include <cstdint>
#include <span>

namespace scenes {

void shape_trails_frame(std::span<uint8_t> work, int32_t music_position, int32_t elapsed_ms);

}  // namespace scenes
