// Start-up, the main loop and shutdown of the demo.
#include "core/demo.h"

#include <SDL.h>

#include <cstring>

#include "audio/audio_mode.h"
#include "core/frame.h"
#include "core/platform.h"
#include "core/sdl_host.h"
#include "core/video.h"
#include "replayer/replayer.h"

namespace core {

namespace {

constexpr PaletteBytes palette_black{};

void clear_surface(SDL_Surface* surface)
{
    if (SDL_LockSurface(surface) != 0) return;
    uint8_t* pixels = static_cast<uint8_t*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y) std::memset(pixels + y * surface->pitch, 0, surface->w);
    SDL_UnlockSurface(surface);
}

}  // namespace

int demo_main()
{
    frame_reset();
    set_cpu_clock(230);

    apply_desktop_video_defaults();
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
        std::fprintf(stderr, "morlavex: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    if (SDL_NumJoysticks() > 0) SDL_JoystickOpen(0);

    SDL_Surface* surface = SDL_SetVideoMode(320, 240, 8, SDL_HWSURFACE | SDL_HWPALETTE);
    if (!surface) {
        std::fprintf(stderr, "morlavex: cannot set the 320x240 8-bit video mode: %s\n",
                     SDL_GetError());
        SDL_Quit();
        return 1;
    }
    attach_screen_surface(surface);
    clear_surface(surface);
    SDL_Flip(surface);
    clear_surface(surface);
    SDL_WM_SetCaption("Morlavex", nullptr);
    SDL_ShowCursor(0);

    ControlState controls;
    controls_init(controls);

    push_audio_answer(stdin);
    audio::sound_select_mode();
    engine_prepare();
    audio::music_start(54);

    // The replayer reports -37 (far above 100 as unsigned) until its first row plays.
    while (static_cast<uint32_t>(replayer::music_position()) > 100) {
    }
    uint32_t loop_start_ticks = SDL_GetTicks();
    upload_palette(0, 256, palette_black.data());

    LoopIo io;
    io.drain_events = drain_sdl_events;
    io.ticks = [] { return static_cast<uint32_t>(SDL_GetTicks()); };
    io.music_position = replayer::music_position;
    io.present = [surface](std::span<const uint8_t> frame) { present_to_surface(surface, frame); };
    run_main_loop(controls, loop_start_ticks, io);

    attach_screen_surface(nullptr);
    SDL_Quit();
    exec_menu();
    return 0;
}

}  // namespace core
