// Caption overlays: scheduled strips of lettering that blur in and out.
#include "scenes/captions.h"

#include <algorithm>

namespace scenes {

// Not drawn yet: the frame stays black.
void caption_schedule_reset() {}
void build_division_table() {}
void caption_step(std::span<uint8_t>, int32_t, int32_t) {}

}  // namespace scenes
