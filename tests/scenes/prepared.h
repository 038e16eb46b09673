// Runs the demo's start-up data steps once per test program (the module and the spike-ball mesh
// are converted in place, so this must not run twice).
#pragma once
#include "core/demo.h"

namespace test_support {

inline void prepare_engine_once()
{
    static const bool prepared = [] {
        core::engine_prepare();
        return true;
    }();
    (void)prepared;
}

}  // namespace test_support
