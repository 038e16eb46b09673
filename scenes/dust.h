// Falling dust: specks that darken a 320x200 picture, falling down and to the left.
#pragma once
#include <cstdint>
#include <span>

namespace scenes {

// Halves the pixels under 100 streaks and 50 drops placed by elapsed_ms. Changes nothing when
// the buffer is shorter than 64000 bytes.
void dust_apply(std::span<uint8_t> buffer, int32_t elapsed_ms);

// The same with the two patterns passed in: rows of four characters, 'x' marking a pixel to
// darken; streak has 4 rows and drop 6.
void dust_apply_patterns(std::span<uint8_t> buffer, int32_t elapsed_ms, const uint8_t* streak, const uint8_t* drop);

// Halves the marked pixels of a rows x 4 pattern at (x, y) of a 320x200 buffer, rows stopping
// at the bottom. When y > guard and x > 316 the speck moves 4 columns left first, so that the
// cells that run on into the next row cannot pass the end of the buffer.
void draw_dust_speck(uint8_t* buffer, const uint8_t* pattern, int32_t rows, int32_t x, int32_t y, int32_t guard);

}  // namespace scenes
