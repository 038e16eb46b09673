// The main loop: one frame per pass, drawn from the clock and the music position.
#include "core/loop.h"

#include "base/frame.h"
#include "core/frame.h"
#include "core/timeline.h"

namespace core {

// Elapsed time and music position are each read once, before the frame is computed, so one frame
// never mixes two readings. The unsigned tick subtraction still gives the right difference after
// the counter wraps. Only the first frame_bytes bytes of frame_compute's buffer are presented.
bool loop_pass(ControlState& controls, uint32_t loop_start_ticks, const LoopIo& io, int32_t& position)
{
    const int32_t elapsed_ms = static_cast<int32_t>(io.ticks(io.context) - loop_start_ticks);
    position = io.music_position(io.context);
    const std::span<uint8_t> presented = frame_compute(position, elapsed_ms);
    io.present(io.context, presented.first(base::frame_bytes));
    return position > last_position || controls.quit_requests != 0;
}

int64_t run_main_loop(ControlState& controls, uint32_t loop_start_ticks, const LoopIo& io)
{
    int64_t frames = 0;
    for (;;) {
        io.drain_events(io.context, controls);
        // When a host's frame_due says no, nothing is drawn and the pass goes back to draining
        // events. A pending quit skips this check, so the frame it ends on is still drawn.
        if (io.frame_due && controls.quit_requests == 0 && !io.frame_due(io.context)) continue;
        ++frames;
        int32_t position = 0;
        const bool demo_ends = loop_pass(controls, loop_start_ticks, io, position);
        // With after_frame set, demo_ends is only handed to it, so the host decides whether the
        // demo's end stops the loop. A quit always stops it.
        if (io.after_frame ? io.after_frame(io.context, position, demo_ends) || controls.quit_requests != 0
                           : demo_ends)
            return frames;
    }
}

}  // namespace core
