// The image sequence: three pictures with winged-figure trails and blinking sprites.
#pragma once
#include <cstdint>
#include <span>

namespace scenes {

constexpr int32_t sprite_width = 196;
constexpr int32_t sprite_height = 120;

void image_sequence_frame(std::span<uint8_t> work, int32_t music_position, int32_t elapsed_ms);

// The stage shown at a position of the window: 0, 1 or 2 (image and sprite index alike).
int32_t image_sequence_stage(int32_t music_position);

// Adds sequence sprite index (0 to 2) into a buffer of stride 320 with its top-left corner at
// (x, y), saturating at 255. A sprite that would not lie wholly inside the buffer, or an
// unknown index, draws nothing.
void sprite_add(std::span<uint8_t> target, int32_t index, int32_t x, int32_t y);

// The same with the 196x120 sprite passed in.
void sprite_add_pixels(std::span<uint8_t> target, const uint8_t* sprite, int32_t x, int32_t y);

}  // namespace scenes
