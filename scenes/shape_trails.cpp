// Vector-shape trails drawn over the texture band.
#include "scenes/shape_trails.h"

#include <algorithm>

namespace scenes {

// Not drawn yet: the frame stays black.
void shape_trails_frame(std::span<uint8_t>, int32_t, int32_t) {}

}  // namespace scenes
