// The demo program: start-up with a window and sound, the main loop, shutdown.
#include "desktop/demo.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "audio/audio_mode.h"
#include "desktop/sdl_audio.h"
#include "base/frame.h"
#include "core/engine.h"
#include "core/loop.h"
#include "core/offline.h"
#include "core/platform.h"
#include "desktop/sdl_host.h"
#include "core/timeline.h"
#include "core/video.h"
#include "replayer/replayer.h"

namespace desktop {

using namespace core;

namespace {

// Without a display that paces it, the loop draws at most this many frames a second.
constexpr int32_t paced_fps = 60;
// A loop that presents more frames a second than any display refreshes is not paced by one.
constexpr int32_t unpaced_frames_per_second = 250;

bool has_value(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v;
}

bool display_available()
{
#ifdef MORLAVEX_HANDHELD
    return true;  // the handheld's SDL draws to its framebuffer
#else
    return has_value("DISPLAY") || has_value("WAYLAND_DISPLAY") || has_value("SDL_VIDEODRIVER");
#endif
}

void clear_surface(SDL_Surface* surface)
{
    if (SDL_LockSurface(surface) != 0) return;
    uint8_t* pixels = static_cast<uint8_t*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y) std::memset(pixels + y * surface->pitch, 0, surface->w);
    SDL_UnlockSurface(surface);
}

// Frames no faster than the display can show them: without vertical sync (or when the driver
// ignores it, seen as more frames a second than a display refreshes) the loop sleeps until the
// next frame is due. The handheld draws back to back.
struct Pacer {
    using clock = std::chrono::steady_clock;
    bool limit = false;
    clock::time_point next_due{};
    clock::time_point second_start = clock::now();
    int32_t frames_this_second = 0;

    explicit Pacer(bool display_paces)
    {
#ifdef MORLAVEX_HANDHELD
        (void)display_paces;
#else
        limit = !display_paces;
#endif
    }

    void before_frame()
    {
        const clock::time_point now = clock::now();
        if (!limit) {
#ifndef MORLAVEX_HANDHELD
            ++frames_this_second;
            if (now - second_start >= std::chrono::seconds(1)) {
                limit = frames_this_second > unpaced_frames_per_second;
                frames_this_second = 0;
                second_start = now;
            }
#endif
            return;
        }
        if (now < next_due) std::this_thread::sleep_until(next_due);
        // A late frame does not pile up a debt of frames to draw at once.
        next_due = std::max(next_due, now) + std::chrono::microseconds(1000000 / paced_fps);
    }
};

// The window and everything the loop keeps between frames.
struct Desktop {
    const DemoOptions& options;
    SDL_Surface* surface = nullptr;
    ControlState controls;
    DesktopRequests requests;
    uint32_t loop_start_ticks = 0;
    int32_t position = 0;          // of the frame shown last
    std::span<const uint8_t> shown;  // the frame shown last
    bool paused = false;
    uint32_t paused_at = 0;
    Pacer pacer{false};

    explicit Desktop(const DemoOptions& o) : options(o) {}
};

bool open_window(void* context)
{
    Desktop& d = *static_cast<Desktop*>(context);
    apply_desktop_video_defaults();
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
        std::fprintf(stderr, "morlavex: cannot start SDL: %s\n", SDL_GetError());
        return false;
    }
    if (SDL_NumJoysticks() > 0) SDL_JoystickOpen(0);
    apply_window_scale(d.options.scale);
    const Uint32 fullscreen = d.options.screen == ScreenMode::fullscreen ? SDL_FULLSCREEN : 0;
    d.surface = SDL_SetVideoMode(base::screen_width, base::screen_height, 8, SDL_HWSURFACE | SDL_HWPALETTE | fullscreen);
    if (!d.surface) {
        std::fprintf(stderr, "morlavex: cannot set the 320x240 8-bit video mode: %s\n", SDL_GetError());
        SDL_Quit();
        return false;
    }
    attach_screen_surface(d.surface);
    // Cleared twice, flipped once in between: the black rows above and below the frame are
    // never written again.
    clear_surface(d.surface);
    SDL_Flip(d.surface);
    clear_surface(d.surface);
    SDL_WM_SetCaption("Morlavex", nullptr);
    SDL_ShowCursor(0);
    return true;
}

void init_controls(void*, ControlState& controls) { controls_init(controls); }

// Mode 2 (SDL at 44100 Hz) handed to the selection directly, so nothing is written to standard
// output; --mute asks for mode 0, the null driver on a timer.
void select_audio(void* context) { select_mode(static_cast<Desktop*>(context)->options.mute ? 0 : 2); }

void start_clock(void*) { music_start(tick_rate); }

void sleep_a_millisecond(void*) { SDL_Delay(1); }

uint32_t sdl_ticks(void*) { return SDL_GetTicks(); }

// The loop's clock: milliseconds since the loop's start, which pauses and seeks move.
uint32_t loop_ticks(void* context) { return SDL_GetTicks() - static_cast<Desktop*>(context)->loop_start_ticks; }

void drain(void* context, ControlState& controls)
{
    drain_sdl_events(controls, static_cast<Desktop*>(context)->requests);
}

int32_t music_position(void* context)
{
    Desktop& d = *static_cast<Desktop*>(context);
    d.position = replayer::music_position();
    return d.position;
}

void present(void* context, std::span<const uint8_t> frame)
{
    Desktop& d = *static_cast<Desktop*>(context);
    d.shown = frame;
    present_to_surface(d.surface, frame);
}

// Runs the engine from the start with exact clocks to the first frame at or above `target` (the
// frame a capture of the whole demo has there), shows it, and hands the clocks over: the device
// plays on from that frame's sample, the loop's clock counts on from its elapsed_ms. The music
// starts again unless the run is paused.
void seek(Desktop& d, int32_t target)
{
    music_hold(true);
    set_palette_forward(nullptr);  // the palettes of the frames run through are never shown
    OfflineRun run;
    const std::span<const uint8_t> frame = offline_seek(run, target, d.controls);
    if (d.options.mute) {
        audio::set_audio_mode(0);
    } else {
        const std::span<const int16_t> rest = offline_rest_of_buffer(run);
        stage_output({reinterpret_cast<const uint8_t*>(rest.data()), rest.size_bytes()});
    }
    attach_screen_surface(d.surface);
    const PaletteBytes palette = screen_palette();
    upload_palette(0, 256, palette.data());
    d.position = run.position;
    present(&d, frame);
    d.loop_start_ticks = SDL_GetTicks() - static_cast<uint32_t>(run.elapsed_ms);
    if (d.paused)
        d.paused_at = SDL_GetTicks();
    else
        music_start(tick_rate);
}

void set_paused(Desktop& d, bool paused)
{
    if (paused == d.paused) return;
    d.paused = paused;
    if (paused) {
        music_hold(true);
        d.paused_at = SDL_GetTicks();
    } else {
        // The clock did not run while paused.
        d.loop_start_ticks += SDL_GetTicks() - d.paused_at;
        music_start(tick_rate);
    }
}

// Acts on what the keys asked for; true when a new frame was shown (a jump).
bool handle_requests(Desktop& d)
{
    const DesktopRequests r = d.requests;
    d.requests = DesktopRequests{};
    if (r.pause_toggles % 2 != 0) set_paused(d, !d.paused);
    if (r.jump != 0) {
        const int32_t target = neighbour_window(d.position, r.jump);
        if (target >= 0) {
            seek(d, target);
            return true;
        }
    }
    if (r.redraw && !d.shown.empty()) present_to_surface(d.surface, d.shown);
    return false;
}

bool frame_due(void* context)
{
    Desktop& d = *static_cast<Desktop*>(context);
    if (handle_requests(d)) return false;
    if (d.paused) {
        SDL_Delay(10);
        return false;
    }
    d.pacer.before_frame();
    return true;
}

bool after_frame(void* context, int32_t position, bool demo_ends)
{
    Desktop& d = *static_cast<Desktop*>(context);
    if (!demo_ends && position <= d.options.to) return false;
    if (d.controls.quit_requests != 0 || !d.options.loop) return true;
    seek(d, d.options.from >= 0 ? d.options.from : 0);
    return false;
}

}  // namespace

int demo_main(const DemoOptions& options)
{
    if (!display_available()) {
        std::fprintf(stderr,
                     "morlavex: no display (DISPLAY and WAYLAND_DISPLAY are unset, and no SDL_VIDEODRIVER is "
                     "chosen); ./run.sh records the demo to a video instead\n");
        return 1;
    }
    Desktop d(options);
    const LoopIo io{
        .context = &d,
        .drain_events = drain,
        .ticks = loop_ticks,
        .music_position = music_position,
        .present = present,
        .frame_due = frame_due,
        .after_frame = after_frame,
    };

    if (options.from < 0 && !options.paused) {
        // The plain run: start-up as the handheld does it, the clocks live from the first row.
        const StartupHost host{
            .context = &d,
            .open_devices = open_window,
            .init_controls = init_controls,
            .select_audio = select_audio,
            .start_clock = start_clock,
            .wait = sleep_a_millisecond,
            .ticks = sdl_ticks,
        };
        if (!engine_start(host, d.controls, d.loop_start_ticks)) return 1;
    } else {
        // A run from a given frame: the devices, then the engine run exactly to that frame.
        if (!open_window(&d)) return 1;
        controls_init(d.controls);
        select_audio(&d);
        d.paused = options.paused;
        seek(d, options.from >= 0 ? options.from : 0);
    }
    d.pacer = Pacer(vsync_requested());
    run_main_loop(d.controls, 0, io);

    attach_screen_surface(nullptr);
    SDL_Quit();
    exec_menu();
    return 0;
}

}  // namespace desktop
