// The two-layer lookup-map scene: two textures crawling over the rendered statue.
#pragma once
#include <cstdint>
#include <span>

namespace scenes {

void two_layer_frame(std::span<uint8_t> work, int32_t music_position, int32_t elapsed_ms);

}  // namespace scenes
