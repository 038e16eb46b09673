// The image sequence: three pictures with winged-figure trails and blinking sprites.
#pragma once
#include <cstdint>
#include <span>

namespace scenes {

void image_sequence_frame(std::span<uint8_t> work, int32_t music_position, int32_t elapsed_ms);

}  // namespace scenes
