// The panorama: a scrolling wide picture behind two spinning spike balls, under a moving mask.
#pragma once
#include <cstdint>
#include <span>

namespace scenes {

void panorama_frame(std::span<uint8_t> work, std::span<uint8_t> scratch, int32_t music_position, int32_t elapsed_ms);

}  // namespace scenes
