// The demo run with exact clocks and no devices, frame by frame.
#include "core/offline.h"

#include <algorithm>

#include "audio/audio_mode.h"
#include "base/frame.h"
#include "core/engine.h"
#include "core/flash_guard.h"
#include "core/frame.h"
#include "core/timeline.h"
#include "replayer/replayer.h"

namespace core {

namespace {

// These adapters give engine_start an offline StartupHost: its context is the OfflineRun, there is
// no device to open, and default controls are used.
bool no_devices(void*) { return true; }
void default_controls(void*, ControlState& controls) { controls = ControlState{}; }
void select_audio(void*) { deviceless_select_audio(); }
void start_clock(void*) { deviceless_start_clock(); }
// Start-up's wait renders one buffer through offline_render_buffer, so run.callbacks counts that
// buffer too.
void render_one(void* context) { offline_render_buffer(*static_cast<OfflineRun*>(context)); }
uint32_t zero_ticks(void*) { return 0; }

}  // namespace

// The product is taken in 64 bits before dividing. For example, frame 3 at 30 fps gives 3000 / 30
// = 100 ms, and frame 1 gives 33 ms.
int32_t frame_elapsed_ms(int64_t frame, int32_t fps) { return static_cast<int32_t>(frame * 1000 / fps); }

// For example, 20 ms gives 20 x 44100 / 1000 = 882.
int64_t sample_at_ms(int64_t ms) { return ms * offline_sample_rate / 1000; }

// For example, 50 ms is sample 2205; 2205 / 2048 = 1, plus one gives 2 callbacks. At 0 ms the
// result is still 1.
int64_t callbacks_needed(int32_t elapsed_ms) { return sample_at_ms(elapsed_ms) / offline_buffer_samples + 1; }

void deviceless_select_audio() { audio::select_mode_offline(2); }

void deviceless_start_clock() { audio::set_tick_rate(tick_rate); }

void deviceless_render(std::span<int16_t, offline_buffer_samples> block)
{
    // The callback is given bytes, not samples: 2048 samples of 16 bits make 4096. Its userdata is
    // null.
    audio::audio_callback(nullptr, reinterpret_cast<uint8_t*>(block.data()), static_cast<int>(block.size_bytes()));
}

void offline_render_buffer(OfflineRun& run)
{
    deviceless_render(run.block);
    ++run.callbacks;
    if (run.audio_out) run.audio_out(run.context, run.block);
}

// Frame -1 makes the first offline_next_frame draw frame 0.
void offline_start(OfflineRun& run)
{
    run.frame = -1;
    run.elapsed_ms = 0;
    run.position = 0;
    run.callbacks = 0;
    const StartupHost host{
        .context = &run,
        .open_devices = no_devices,
        .init_controls = default_controls,
        .select_audio = select_audio,
        .start_clock = start_clock,
        .wait = render_one,
        .ticks = zero_ticks,
    };
    uint32_t loop_start_ticks = 0;
    // The start-up's loop_start_ticks goes unused, because offline frames take their time from the
    // frame number and not from ticks.
    engine_start(host, run.controls, loop_start_ticks);
    flash_guard_reset();
}

std::span<const uint8_t> offline_next_frame(OfflineRun& run)
{
    ++run.frame;
    // Each frame's moment is computed from its number, so rounding never builds up over the run.
    run.elapsed_ms = frame_elapsed_ms(run.frame, run.fps);
    // The audio thread has rendered up to this moment before the frame reads the position.
    while (run.callbacks < callbacks_needed(run.elapsed_ms)) offline_render_buffer(run);
    // The position is read only after the loop above has rendered far enough.
    run.position = replayer::music_position();
    return frame_compute(run.position, run.elapsed_ms).first(base::frame_bytes);
}

bool offline_finished(const OfflineRun& run) { return run.position > last_position; }

std::span<const uint8_t> offline_run_to(OfflineRun& run, int32_t target_position)
{
    // At least one frame is always drawn, even when the run is already at target_position.
    std::span<const uint8_t> frame = offline_next_frame(run);
    while (run.position < target_position && !offline_finished(run)) frame = offline_next_frame(run);
    return frame;
}

int64_t offline_sound_end(int64_t last_frame, int32_t fps, int64_t rendered)
{
    // For example, last_frame 99 at 50 fps: frame 101 is at 2020 ms, which is sample 89082, unless
    // fewer samples were rendered.
    return std::min(rendered, sample_at_ms(frame_elapsed_ms(last_frame + 2, fps)));
}

int64_t offline_finish_sound(OfflineRun& run, int64_t last_frame)
{
    // Whole buffers are rendered, so the total can pass shown_until. offline_sound_end then trims
    // it.
    const int64_t shown_until = sample_at_ms(frame_elapsed_ms(last_frame + 1, run.fps));
    while (offline_rendered(run) < shown_until) offline_render_buffer(run);
    return offline_sound_end(last_frame, run.fps, offline_rendered(run));
}

std::span<const int16_t> offline_rest_of_buffer(const OfflineRun& run)
{
    // The frame's sample lies in the buffer rendered last: no more were rendered than it needed.
    const int64_t first_in_block = (run.callbacks - 1) * offline_buffer_samples;
    // For example, with 2 callbacks and 50 ms elapsed: the block starts at 2048, so at = 2205 -
    // 2048 = 157, and 1891 samples are returned. The clamp keeps the offset within the block.
    const int64_t at = sample_at_ms(run.elapsed_ms) - first_in_block;
    const size_t offset = static_cast<size_t>(std::clamp<int64_t>(at, 0, offline_buffer_samples));
    return std::span<const int16_t>(run.block).subspan(offset);
}

}  // namespace core
