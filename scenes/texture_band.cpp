// The texture band: an 80-row picture scrolling sideways through the middle of a black frame.
#include "scenes/texture_band.h"

#include <algorithm>

namespace scenes {

// Not drawn yet: the frame stays black.
void draw_texture_band(std::span<uint8_t> work, const uint8_t*, int32_t) { std::fill(work.begin(), work.end(), 0); }

}  // namespace scenes
