// The demo program: start-up with a window and sound, the main loop, shutdown.
#pragma once

#include "core/options.h"

namespace desktop {

using core::DemoOptions;

// The whole program: start-up (at the start, or exactly at options.from), the main loop with the
// desktop's keys, shutdown and the exec of the menu program. Returns the exit status when the
// menu program does not replace the process.
int demo_main(const DemoOptions& options);

}  // namespace desktop
