// The palette schedule: timed cross-fades between the palettes, started by the music position.
#pragma once
#include <cstdint>

namespace core {

// Makes the working copy of the schedule (every start time -1).
void palette_schedule_reset();

// One step per frame: starts the fades whose position has come and uploads the blended palette.
void palette_step(int32_t music_position, int32_t elapsed_ms);

}  // namespace core
