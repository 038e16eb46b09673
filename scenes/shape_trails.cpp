// Vector-shape trails drawn over the texture band.
#include "scenes/shape_trails.h"

#include "shapes/shape_anim.h"

namespace scenes {

// The band is already in work (the timeline draws it first); 16 trails of octagons go over it.
void shape_trails_frame(std::span<uint8_t> work, int32_t, int32_t e) { shapes::draw_shape_trails(work, e, 16); }

}  // namespace scenes
