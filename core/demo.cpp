// The demo program: start-up with a window and sound, the main loop, shutdown.
#include "core/demo.h"

#include <SDL.h>

#include <cstring>

#include "audio/audio_mode.h"
#include "base/frame.h"
#include "core/engine.h"
#include "core/loop.h"
#include "core/platform.h"
#include "core/sdl_host.h"
#include "replayer/replayer.h"

namespace core {

namespace {

// Clears only the first w bytes of each row, one byte a pixel in the 8-bit mode, stepping by pitch
// since rows may be padded; if the lock fails the surface is left as it was.
void clear_surface(SDL_Surface* surface)
{
    if (SDL_LockSurface(surface) != 0) return;
    uint8_t* pixels = static_cast<uint8_t*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y) std::memset(pixels + y * surface->pitch, 0, surface->w);
    SDL_UnlockSurface(surface);
}

// Context for the callbacks below, each casting the void pointer back to it.
struct Window {
    SDL_Surface* surface = nullptr;
};

bool open_window(void* context)
{
    Window& w = *static_cast<Window*>(context);
    apply_desktop_video_defaults();
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
        std::fprintf(stderr, "morlavex: cannot start SDL: %s\n", SDL_GetError());
        return false;
    }
    if (SDL_NumJoysticks() > 0) SDL_JoystickOpen(0);
    // A failure here shuts SDL down again before returning false, so start-up stops with nothing
    // left open.
    w.surface = SDL_SetVideoMode(base::screen_width, base::screen_height, 8, SDL_HWSURFACE | SDL_HWPALETTE);
    if (!w.surface) {
        std::fprintf(stderr, "morlavex: cannot set the 320x240 8-bit video mode: %s\n", SDL_GetError());
        SDL_Quit();
        return false;
    }
    attach_screen_surface(w.surface);
    // Cleared twice, flipped once in between: the black rows above and below the frame are
    // never written again.
    clear_surface(w.surface);
    SDL_Flip(w.surface);
    clear_surface(w.surface);
    SDL_WM_SetCaption("Morlavex", nullptr);
    SDL_ShowCursor(0);
    return true;
}

void init_controls(void*, ControlState& controls) { controls_init(controls); }

void select_audio(void*)
{
    // The answer is pushed onto stdin before the mode is selected, so the question reads it first.
    push_audio_answer(stdin);
    audio::sound_select_mode();
}

void start_clock(void*) { audio::music_start(tick_rate); }

void sleep_a_millisecond(void*) { SDL_Delay(1); }

uint32_t sdl_ticks(void*) { return SDL_GetTicks(); }

void drain(void*, ControlState& controls) { drain_sdl_events(controls); }

int32_t position(void*) { return replayer::music_position(); }

void present(void* context, std::span<const uint8_t> frame)
{
    present_to_surface(static_cast<Window*>(context)->surface, frame);
}

}  // namespace

// ungetc hands back the last character pushed first, so the newline goes in before the '2' to have
// "2\n" read in that order.
void push_audio_answer(std::FILE* stream)
{
    std::ungetc('\n', stream);
    std::ungetc('2', stream);
}

// The window's operations go to engine_start, then the loop's to run_main_loop; a failed start
// returns 1 without running the loop. After the loop the screen surface is detached before
// SDL_Quit, and exec_menu runs last.
int demo_main()
{
    Window window;
    StartupHost host;
    host.context = &window;
    host.open_devices = open_window;
    host.init_controls = init_controls;
    host.select_audio = select_audio;
    host.start_clock = start_clock;
    host.wait = sleep_a_millisecond;
    host.ticks = sdl_ticks;

    ControlState controls;
    uint32_t loop_start_ticks = 0;
    if (!engine_start(host, controls, loop_start_ticks)) return 1;

    LoopIo io;
    io.context = &window;
    io.drain_events = drain;
    io.ticks = sdl_ticks;
    io.music_position = position;
    io.present = present;
    run_main_loop(controls, loop_start_ticks, io);

    attach_screen_surface(nullptr);
    SDL_Quit();
    exec_menu();
    return 0;
}

}  // namespace core
