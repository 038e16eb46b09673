// The two-layer lookup-map scene: two textures crawling over the rendered statue.
#include "scenes/two_layer_scene.h"

#include <algorithm>

namespace scenes {

// Not drawn yet: the frame stays black.
void two_layer_frame(std::span<uint8_t> work, int32_t, int32_t) { std::fill(work.begin(), work.end(), 0); }

}  // namespace scenes
