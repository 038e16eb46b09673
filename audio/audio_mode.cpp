// Audio mode selection, the start of the music and the clocks that drive the replayer.
#include "audio/audio_mode.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <span>

#include "audio/drivers.h"
#include "audio/mixer.h"
#include "audio/output_gain.h"
#include "replayer/replayer.h"
#include "replayer/sound_driver.h"

namespace audio {

namespace {

struct ClockState {
    int32_t audio_mode = 0;
    int32_t tick_rate = 0;
    int32_t ms_per_tick = 0;
    // Set by the main thread, read on the thread that ticks.
    std::atomic<void (*)()> tick_hook{nullptr};
};

// Where the sound stands in a run: the part of the current tick still to render, and the log of
// the ticks run. Written by the thread that ticks; the log is read by the main thread, which draws
// each frame for the position of the sample being heard, a little behind the newest tick.
struct RunState {
    int32_t leftover = 0;
    std::atomic<uint32_t> ticks{0};  // a run has far fewer than 2^32 ticks
    std::array<std::atomic<int32_t>, tick_log_length> positions{};
};

ClockState clock;
RunState run;

void tick()
{
    replayer::pt_tick();
    const uint32_t k = run.ticks.load(std::memory_order_relaxed);
    run.positions[static_cast<size_t>(k % tick_log_length)].store(replayer::music_position(), std::memory_order_relaxed);
    run.ticks.store(k + 1, std::memory_order_release);
    if (void (*hook)() = clock.tick_hook.load(std::memory_order_relaxed)) hook();
}

}  // namespace

int32_t rate_of_mode(int32_t mode) { return mode == 1 ? 22050 : 44100; }

void prepare_driver()
{
    replayer::sound_driver.init_output();
    replayer::sound_driver.set_master_volume(64);
    replayer::sound_driver.start_output();
}

void set_audio_mode(int32_t mode) { clock.audio_mode = mode; }

int32_t audio_mode() { return clock.audio_mode; }

int32_t samples_per_tick()
{
    if (clock.tick_rate <= 0) return 0;
    int32_t t = rate_of_mode(clock.audio_mode) / clock.tick_rate;
    return t > 0 ? t : 1;
}

int32_t leftover() { return run.leftover; }

int32_t select_mode_offline(int32_t mode)
{
    if (mode < 0 || mode > 2) return 0;
    clock.audio_mode = mode;
    if (mode == 0)
        null_driver_open();
    else
        offline_driver_open(rate_of_mode(mode));
    prepare_driver();
    return 1;
}

void set_tick_rate(int32_t tick_rate)
{
    clock.tick_rate = tick_rate > 0 ? tick_rate : 1;
    clock.ms_per_tick = 1000 / clock.tick_rate;
}

uint32_t timer_tick(uint32_t interval)
{
    if (clock.audio_mode == 0) tick();
    return interval;
}

void schedule_start(TickSchedule& schedule, uint32_t period, uint32_t now)
{
    schedule.period = period > 0 ? period : 1;
    schedule.next_due = now + schedule.period;
}

uint32_t run_due_ticks(TickSchedule& schedule, uint32_t now)
{
    if (static_cast<int32_t>(now - schedule.next_due) > 1000) schedule.next_due = now;
    while (static_cast<int32_t>(now - schedule.next_due) >= 0) {
        timer_tick(schedule.period);
        schedule.next_due += schedule.period;
    }
    return schedule.next_due - now;
}

void audio_callback(void*, uint8_t* stream, int length)
{
    const int32_t mode = clock.audio_mode;
    if (mode == 0 || length <= 0) return;
    const int32_t sixteen = mode == 2 ? 1 : 0;
    const int32_t bytes_per_sample = sixteen ? 2 : 1;
    const int32_t n = length / bytes_per_sample;
    const int32_t t = samples_per_tick();
    if (t <= 0) return;  // no clock yet

    int32_t filled = 0;
    if (run.leftover != 0) {
        // The rest of the tick started by the previous call; a tick longer than the whole buffer
        // carries on into the next call without a new tick.
        int32_t first = run.leftover < n ? run.leftover : n;
        mixer_render(stream, first, sixteen);
        run.leftover -= first;
        filled = first;
        if (run.leftover > 0) goto done;
    }
    while (filled + t <= n) {
        tick();
        mixer_render(stream + filled * bytes_per_sample, t, sixteen);
        filled += t;
    }
    tick();
    mixer_render(stream + filled * bytes_per_sample, n - filled, sixteen);
    run.leftover = t - (n - filled);

done:
    if (sixteen)
        apply_output_gain(std::span<int16_t>(reinterpret_cast<int16_t*>(stream), static_cast<std::size_t>(n)));
    else
        apply_output_gain(std::span<uint8_t>(stream, static_cast<std::size_t>(n)));
}

void set_tick_hook(void (*hook)()) { clock.tick_hook.store(hook, std::memory_order_relaxed); }

int64_t ticks_run() { return run.ticks.load(std::memory_order_acquire); }

int32_t position_at_sample(int64_t sample)
{
    const int64_t ticks = run.ticks.load(std::memory_order_acquire);
    const int32_t t = samples_per_tick();
    if (ticks == 0 || t <= 0) return replayer::music_position();
    const int64_t k = std::clamp<int64_t>(sample / t, std::max<int64_t>(0, ticks - tick_log_length + 1), ticks - 1);
    return run.positions[static_cast<size_t>(k % tick_log_length)].load(std::memory_order_relaxed);
}

base::StateRegion clock_state_region() { return {"sound clock", base::bytes_of(run)}; }

int32_t ms_per_tick() { return clock.ms_per_tick; }

void audio_reset()
{
    clock.audio_mode = 0;
    clock.tick_rate = 0;
    clock.ms_per_tick = 0;
    clock.tick_hook.store(nullptr, std::memory_order_relaxed);
    run.leftover = 0;
    run.ticks.store(0, std::memory_order_relaxed);
    for (std::atomic<int32_t>& p : run.positions) p.store(0, std::memory_order_relaxed);
    drivers_reset();
    mixer_reset();
    replayer::replayer_reset();
}

}  // namespace audio
