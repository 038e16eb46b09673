// The engine's life: preparing every subsystem, putting them all back, and the start-up sequence.
#include "core/engine.h"

#include "core/palette_schedule.h"
#include "core/platform.h"
#include "core/subsystems.h"
#include "core/video.h"
#include "replayer/replayer.h"

namespace core {

namespace {

struct EngineState {
    bool prepared = false;  // whether engine_prepare has run since the last reset
};
EngineState state;

}  // namespace

void engine_prepare()
{
    if (state.prepared) return;
    state.prepared = true;
    for (const Subsystem& s : subsystems())
        if (s.prepare) s.prepare();
}

void engine_reset()
{
    state.prepared = false;
    for (const Subsystem& s : subsystems())
        if (s.reset) s.reset();
}

bool engine_start(const StartupHost& host, ControlState& controls, uint32_t& loop_start_ticks)
{
    engine_reset();
    set_cpu_clock(startup_cpu_mhz);
    if (!host.open_devices(host.context)) return false;
    host.init_controls(host.context, controls);
    host.select_audio(host.context);
    engine_prepare();
    host.start_clock(host.context);
    // Before its first row the replayer reports -37, far above 100 as an unsigned number.
    while (static_cast<uint32_t>(replayer::music_position()) > 100) host.wait(host.context);
    loop_start_ticks = host.ticks(host.context);
    upload_palette(0, 256, palette_black.data());
    return true;
}

}  // namespace core
