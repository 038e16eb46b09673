// The seek snapshots made at build time (host/make_snapshots.cpp) and compiled into the demo and
// the capture tool, so that any seek starts from one at most a second before its target.
#pragma once
#include <cstddef>
#include <span>

#include "core/seek.h"

namespace host {

// The compiled-in store, read once. Empty (no snapshot) if it does not belong to this engine,
// which cannot happen in one build; seeking then runs from the start.
const core::SnapshotStore& compiled_snapshots();

}  // namespace host
