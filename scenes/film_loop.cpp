// The animated lookup-map scene: a film loop, then a scrolling texture, with falling dust.
#include "scenes/film_loop.h"

#include <algorithm>

namespace scenes {

// Not drawn yet: the frame stays black.
void film_loop_frame(std::span<uint8_t> work, int32_t, int32_t) { std::fill(work.begin(), work.end(), 0); }

}  // namespace scenes
