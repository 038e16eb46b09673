// Start-time latches: the elapsed_ms at which a scene first drew, read by its later frames.
#include "scenes/latches.h"

namespace scenes {

namespace {
Latches state;
}

Latches& latches() { return state; }

void latches_reset() { state = Latches{}; }

base::StateRegion latches_state_region() { return {"latches", base::bytes_of(state)}; }

}  // namespace scenes
