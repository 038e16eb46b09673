// The SDL side of the audio output: the SDL driver's device, the mode selection that opens it,
// and the clocks SDL runs. Everything else of the audio output works without SDL (offline
// rendering, the null driver).
#include "host/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "audio/audio_mode.h"
#include "audio/drivers.h"
#include "replayer/sound_driver.h"

namespace host {

using namespace audio;

namespace {

struct SdlOutputState {
    // The rest of a buffer the callback rendered before the device could play it (after a seek):
    // the device plays it first, and the callback goes on rendering whole buffers behind it.
    std::array<uint8_t, 8192> staged{};
    int32_t staged_at = 0;
    int32_t staged_end = 0;
    // The null mode's clock: the ticks due by SDL_GetTicks, and whether it is held.
    std::mutex timer_lock;
    bool timer_held = false;
    TickSchedule schedule;
    // The device report, written by the audio thread under a sequence count (odd while it
    // writes), read by the main thread each frame.
    std::atomic<uint32_t> report_sequence{0};
    std::atomic<int64_t> handed{0};
    std::atomic<int64_t> taken_at_us{0};
    std::atomic<bool> taken{false};
};
SdlOutputState state;

int64_t now_us()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void report_taken(int samples)
{
    const uint32_t sequence = state.report_sequence.load(std::memory_order_relaxed);
    state.report_sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    state.handed.store(state.handed.load(std::memory_order_relaxed) + samples, std::memory_order_relaxed);
    state.taken_at_us.store(now_us(), std::memory_order_relaxed);
    state.taken.store(true, std::memory_order_relaxed);
    state.report_sequence.store(sequence + 2, std::memory_order_release);
}

void sdl_close_output() { SDL_CloseAudio(); }

void fill(void* user, Uint8* stream, int length)
{
    if (state.staged_at == state.staged_end || length > static_cast<int>(state.staged.size())) {
        audio_callback(user, stream, length);
        return;
    }
    int32_t done = 0;
    while (done < length) {
        if (state.staged_at == state.staged_end) {
            audio_callback(user, state.staged.data(), length);
            state.staged_at = 0;
            state.staged_end = length;
        }
        const int32_t n = std::min(length - done, state.staged_end - state.staged_at);
        std::memcpy(stream + done, state.staged.data() + state.staged_at, static_cast<size_t>(n));
        state.staged_at += n;
        done += n;
    }
}

void audio_callback_sdl(void* user, Uint8* stream, int length)
{
    fill(user, stream, length);
    report_taken(length / (audio_mode() == 2 ? 2 : 1));
}

}  // namespace

void restart_output(int64_t first, std::span<const uint8_t> staged)
{
    const size_t n = std::min(staged.size(), state.staged.size());
    std::memcpy(state.staged.data(), staged.data(), n);
    state.staged_at = 0;
    state.staged_end = static_cast<int32_t>(n);
    // The callback is not running (the music is held): the report starts again from `first`.
    state.handed.store(first, std::memory_order_relaxed);
    state.taken.store(false, std::memory_order_relaxed);
}

core::DeviceReport device_report()
{
    core::DeviceReport r;
    for (;;) {
        const uint32_t before = state.report_sequence.load(std::memory_order_acquire);
        r.handed = state.handed.load(std::memory_order_relaxed);
        r.at_us = state.taken_at_us.load(std::memory_order_relaxed);
        r.taken = state.taken.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1) == 0 && state.report_sequence.load(std::memory_order_relaxed) == before) return r;
    }
}

int32_t sdl_driver_open(int32_t rate)
{
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = rate >= 44100 ? AUDIO_S16LSB : AUDIO_U8;
    wanted.channels = 1;
    wanted.samples = 2048;
    wanted.callback = audio_callback_sdl;
    wanted.userdata = nullptr;
    if (SDL_OpenAudio(&wanted, nullptr) < 0) {
        set_driver_error("SDL audio error");
        return 0;
    }
    offline_driver_open(rate);
    replayer::sound_driver.close_output = sdl_close_output;
    return 1;
}

int32_t select_mode(int32_t mode)
{
    int32_t installed = 0;
    switch (mode) {
    case 1:
        set_audio_mode(1);
        installed = sdl_driver_open(22050);
        break;
    case 2:
        set_audio_mode(2);
        installed = sdl_driver_open(44100);
        break;
    case 0:
        set_audio_mode(0);
        installed = null_driver_open();
        break;
    default:
        break;
    }
    if (!installed) {
        // No sound: the null driver and the timer clock keep the music position moving.
        set_audio_mode(0);
        null_driver_open();
    }
    prepare_driver();
    return installed;
}

namespace {

// The null mode's timer. SDL's timer fires on a coarser grain than the tick's 18 ms (every 20 ms
// here), so each call runs the ticks that are due by the clock and asks to be called again when
// the next one is: one tick every ms_per_tick milliseconds on average.
Uint32 timer_tick_sdl(Uint32)
{
    std::lock_guard<std::mutex> hold(state.timer_lock);
    if (state.timer_held) return state.schedule.period;
    return run_due_ticks(state.schedule, SDL_GetTicks());
}

uint32_t timer_period() { return static_cast<uint32_t>(std::max(ms_per_tick(), 1)); }

}  // namespace

void music_start(int32_t tick_rate)
{
    set_tick_rate(tick_rate);
    if (audio_mode() != 0) {
        // Everything start-up wrote for the audio thread (driver, mixer, module, clock) is
        // published by the device lock, which the callback runs under.
        SDL_LockAudio();
        SDL_UnlockAudio();
        SDL_PauseAudio(0);
    } else {
        SDL_InitSubSystem(SDL_INIT_TIMER);
        {
            std::lock_guard<std::mutex> hold(state.timer_lock);
            state.timer_held = false;
            schedule_start(state.schedule, timer_period(), SDL_GetTicks());
        }
        SDL_SetTimer(timer_period(), timer_tick_sdl);
    }
}

void music_hold(bool held)
{
    if (audio_mode() != 0) {
        if (held) {
            SDL_PauseAudio(1);
            // The callback runs under the device lock: once it is taken, no callback is running.
            SDL_LockAudio();
            SDL_UnlockAudio();
        } else {
            // What the device held before the pause plays out first: until it takes a buffer
            // again, the report says nothing new.
            state.taken.store(false, std::memory_order_relaxed);
            SDL_PauseAudio(0);
        }
        return;
    }
    std::lock_guard<std::mutex> hold(state.timer_lock);
    state.timer_held = held;
    if (!held) schedule_start(state.schedule, timer_period(), SDL_GetTicks());
}

}  // namespace host
