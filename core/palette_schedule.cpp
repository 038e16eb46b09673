// The palette schedule: timed cross-fades between the palettes, started by the music position.
#include "core/palette_schedule.h"

namespace core {

// No schedule yet: the palette stays as uploaded at start-up (black).
void palette_schedule_reset() {}
void palette_step(int32_t, int32_t) {}

}  // namespace core
