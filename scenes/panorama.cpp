// The panorama: a scrolling wide picture behind two spinning spike balls, under a moving mask.
#include "scenes/panorama.h"

#include <algorithm>

namespace scenes {

// Not drawn yet: the frame stays black.
void panorama_frame(std::span<uint8_t> work, std::span<uint8_t>, int32_t, int32_t) { std::fill(work.begin(), work.end(), 0); }

}  // namespace scenes
