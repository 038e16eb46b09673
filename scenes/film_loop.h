// The animated lookup-map scene: a film loop, then a scrolling texture, with falling dust.
#pragma once
#include <cstdint>
#include <span>

namespace scenes {

void film_loop_frame(std::span<uint8_t> work, int32_t music_position, int32_t elapsed_ms);

}  // namespace scenes
