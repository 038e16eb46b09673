// Film grain: a scratch, specks and a blotch darkened into every frame.
#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace scenes {

// The blotch shapes, 4x4, row by row; non-zero marks a pixel set to black.
constexpr std::array<uint8_t, 16> blotch_mask_1{0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 0};
constexpr std::array<uint8_t, 16> blotch_mask_2{0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 0};

// The column of the scratch at time step t, or -1 when there is none in this step.
int32_t film_scratch_column(int32_t t);
// The frame offset of the blotch's top-left pixel at time step t (0 to 62719).
int32_t film_blotch_offset(int32_t t);

// Darkens a 320x200 frame in place for the time step t = elapsed_ms / 20: the scratch
// (every other second), 10 to 19 specks, the blotch.
void apply_film_grain(std::span<uint8_t> frame, int32_t t);

}  // namespace scenes
