// The engine's subsystems in one table: what each prepares once, how each goes back to its start,
// and which records of each a run changes. Start-up, reset, snapshots and tests walk it, so a
// subsystem added to the engine is added here and nowhere else.
#pragma once
#include <span>

#include "base/state_region.h"

namespace core {

struct Subsystem {
    const char* name;
    // Set-up that needs no device (tables built from the assets, the module loaded): done by
    // engine_prepare, in the table's order, once after each reset. Null when there is none.
    void (*prepare)();
    // The subsystem's records back to their values at program start; what prepare built stays.
    // Null when there is nothing to put back.
    void (*reset)();
    // The records a run changes from frame to frame, each registered whole (base::bytes_of);
    // empty when the subsystem keeps none.
    std::span<const base::StateRegion> (*regions)();
};

// Every subsystem, in order. Preparing follows this order (the module is loaded before the shape
// animation draws its random numbers), and so do the snapshot regions.
std::span<const Subsystem> subsystems();

}  // namespace core
