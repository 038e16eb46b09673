// The SDL side of the audio output: the SDL driver's device, the mode selection that opens it,
// and the clocks SDL runs. Everything else of the audio output works without SDL (offline
// rendering, the null driver).
#include <SDL.h>

#include <cstdio>

#include "audio/audio_mode.h"
#include "audio/drivers.h"
#include "replayer/sound_driver.h"

namespace audio {

namespace {
void sdl_close_output() { SDL_CloseAudio(); }
void audio_callback_sdl(void* user, Uint8* stream, int length) { audio_callback(user, stream, length); }
}  // namespace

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
Uint32 timer_tick_sdl(Uint32 interval) { return timer_tick(interval); }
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
        // A rate above 1000 would ask for a 0 ms timer, which SDL takes as "stop".
        SDL_SetTimer(static_cast<Uint32>(ms_per_tick() > 0 ? ms_per_tick() : 1), timer_tick_sdl);
    }
}

}  // namespace audio
