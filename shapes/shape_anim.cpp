// Shape animation: the shape path and the swarms of figures drawn along it.
#include "shapes/shape_anim.h"

namespace shapes {

void shape_anim_init() {}

}  // namespace shapes
