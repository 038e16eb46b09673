// The glyph gallery: five 3D glyphs over a backdrop, the glow from 2000, and the border overlay.
#pragma once
#include <cstdint>
#include <span>

namespace scenes {

// Draws into work; from position 2000 the glow output goes to the first 64000 bytes of scratch.
void gallery_frame(std::span<uint8_t> work, std::span<uint8_t> scratch, int32_t music_position, int32_t elapsed_ms);

}  // namespace scenes
