// Shape animation: the shape path and the swarms of figures drawn along it.
#pragma once

namespace shapes {

// Loads the two shape assets and builds the shape path.
void shape_anim_init();

}  // namespace shapes
