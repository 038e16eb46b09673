// The lookup-map scene: pre-rendered views textured live, with a texture reveal and random blackouts.
#include "scenes/lookup_scene.h"

#include <algorithm>

namespace scenes {

// Not drawn yet: the frame stays black.
void lookup_scene_frame(std::span<uint8_t> work, std::span<uint8_t>, int32_t, int32_t) { std::fill(work.begin(), work.end(), 0); }

}  // namespace scenes
