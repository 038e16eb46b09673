// The SDL side of the audio output: the SDL driver's device, the mode selection that opens it,
// and the clocks SDL runs. Everything else of the audio output works without SDL (offline
// rendering, the null driver).
#include "desktop/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "audio/audio_mode.h"
#include "audio/drivers.h"
#include "replayer/sound_driver.h"

namespace desktop {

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
};
SdlOutputState state;

void sdl_close_output() { SDL_CloseAudio(); }

void audio_callback_sdl(void* user, Uint8* stream, int length)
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

}  // namespace

void stage_output(std::span<const uint8_t> bytes)
{
    const size_t n = std::min(bytes.size(), state.staged.size());
    std::memcpy(state.staged.data(), bytes.data(), n);
    state.staged_at = 0;
    state.staged_end = static_cast<int32_t>(n);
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

int32_t sound_select_mode()
{
    std::puts("");
    std::fflush(stdout);
    char word[100] = {};
    int32_t mode = -1;
    if (std::scanf("%99s", word) == 1 && word[0] >= '0' && word[0] <= '2') mode = word[0] - '0';
    return select_mode(mode);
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
        SDL_PauseAudio(held ? 1 : 0);
        // The callback runs under the device lock: once it is taken, no callback is running.
        SDL_LockAudio();
        SDL_UnlockAudio();
        return;
    }
    std::lock_guard<std::mutex> hold(state.timer_lock);
    state.timer_held = held;
    if (!held) schedule_start(state.schedule, timer_period(), SDL_GetTicks());
}

}  // namespace desktop
