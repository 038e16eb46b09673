// The panorama: a scrolling wide picture behind two spinning spike balls, under a moving mask.
#pragma once
#include <cstdint>
#include <span>

namespace scenes {

constexpr int32_t panorama_width = 800;

// One frame of the window 700-1099 into work; the shade table goes to the first 256 bytes of scratch.
void panorama_frame(std::span<uint8_t> work, std::span<uint8_t> scratch, int32_t music_position, int32_t elapsed_ms);

// Copies rows 0 to 198 of the frame from a wide image, each a straight run of 320 bytes from
// image[y * 800 + offset], so an offset above 480 runs on into the next image row.
void panorama_copy(std::span<uint8_t> work, const uint8_t* image, int32_t offset);

// Darkens rows 0 to 198 through a wide mask read the same way: 255 keeps a pixel, any other
// value m makes it (pixel * m) >> 8.
void panorama_mask_pass(std::span<uint8_t> work, const uint8_t* mask, int32_t offset);

// The balls' colours by depth slice: black up to 899, white up to 999, then 12 white entries
// in every 192 sweeping one entry per 10 ms.
void panorama_shade_table(std::span<uint8_t, 256> shade, int32_t music_position, int32_t elapsed_ms);

// Builds current_matrix for the first and the second spike ball.
void panorama_place_first_ball(int32_t elapsed_ms);
void panorama_place_second_ball(int32_t elapsed_ms);

}  // namespace scenes
