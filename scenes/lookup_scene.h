// The lookup-map scene: pre-rendered views textured live, with a texture reveal and random blackouts.
#pragma once
#include <cstdint>
#include <span>

namespace scenes {

void lookup_scene_frame(std::span<uint8_t> work, std::span<uint8_t> scratch, int32_t music_position, int32_t elapsed_ms);

}  // namespace scenes
