// Start-time latches: the elapsed_ms at which a scene first drew, read by its later frames.
#pragma once
#include <cstdint>

#include "base/state_region.h"

namespace scenes {

// -1 until a scene's first frame, then that frame's elapsed_ms for the rest of the run. Each
// scene sets its own latch in its first frame, before it reads it.
struct Latches {
    int32_t reveal_start_ms = -1;   // the lookup-map scene's texture reveal
    int32_t gallery_start_ms = -1;  // the glyph gallery
    int32_t glow_start_ms = -1;     // the gallery's glow, from position 2000
    int32_t scroll_start_ms = -1;   // the film loop's scrolling phase, from position 2500
};

Latches& latches();
void latches_reset();
// The latches, for snapshots of a run.
base::StateRegion latches_state_region();

}  // namespace scenes
