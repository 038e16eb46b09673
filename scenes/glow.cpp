// The glow: bright pixels bloom into their neighbourhood.
#include "scenes/glow.h"

#include <algorithm>

namespace scenes {

// Not drawn yet: the frame stays black.
void glow_setup(int32_t, int32_t) {}

}  // namespace scenes
