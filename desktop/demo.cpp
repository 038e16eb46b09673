// The demo program: the window and its sound around one viewing session, then shutdown.
#include "desktop/demo.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/output_gain.h"
#include "core/engine.h"
#include "core/output_clock.h"
#include "core/platform.h"
#include "core/session.h"
#include "core/timeline.h"
#include "desktop/notice.h"
#include "host/sdl_audio.h"
#include "desktop/sdl_host.h"
#include "host/snapshot_data.h"

namespace desktop {

using namespace core;
using namespace host;

namespace {

// Without a display that paces it, the loop draws at most this many frames a second.
constexpr int32_t paced_fps = 60;
// A loop that presents more frames a second than any display refreshes is not paced by one.
constexpr int32_t unpaced_frames_per_second = 250;

using steady = std::chrono::steady_clock;

// SIGINT and SIGTERM end the demo after the frame being drawn, with the status a shell gives a
// program the signal ended (128 + its number), as the tools do.
std::atomic<int> caught_signal{0};
extern "C" void on_signal(int number) { caught_signal.store(number); }

void catch_signals()
{
    // SDL would turn them into a window close, which ends with status 0.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
}

int64_t now_us() { return std::chrono::duration_cast<std::chrono::microseconds>(steady::now().time_since_epoch()).count(); }

bool display_named()
{
#ifdef MORLAVEX_HANDHELD
    return true;  // the handheld's SDL draws to its framebuffer
#else
    const auto has_value = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return has_value("DISPLAY") || has_value("WAYLAND_DISPLAY") || has_value("SDL_VIDEODRIVER");
#endif
}

// Frames no faster than the display can show them: without vertical sync (or when the driver
// ignores it, seen as more frames a second than a display refreshes) the loop sleeps until the
// next frame is due. The handheld draws back to back. Also estimates how long a frame takes to
// reach the screen: one refresh.
struct Pacer {
    bool limit = false;
    steady::time_point next_due{};
    steady::time_point second_start = steady::now();
    int32_t frames_this_second = 0;
    RefreshEstimate refresh{.refresh_us = 1000000 / paced_fps};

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
        const steady::time_point now = steady::now();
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

    void after_frame() { refresh_frame_shown(refresh, now_us()); }
};

// The window, its sound and the session between them.
struct Desktop {
    const DemoOptions& options;
    Screen screen;
    Session session;
    bool sound = false;           // a device plays the sound (else nobody hears it)
    OutputClock clock;
    int64_t wall_sample = 0;      // without sound: the sample heard at wall_at_us, running on since
    int64_t wall_at_us = 0;
    bool wall_held = false;
    std::vector<int32_t> scene_starts_ms;
    Pacer pacer{false};
    bool captions = false;        // C: the captions as text in the lower border

    explicit Desktop(const DemoOptions& o) : options(o) {}
};

// --- the session's host operations ----------------------------------------------------------

void present(void* context, std::span<const uint8_t> frame, const PaletteBytes& palette)
{
    Desktop& d = *static_cast<Desktop*>(context);
    keep_frame(d.screen, frame, palette);
}

int64_t heard_now(const Desktop& d, int64_t at_us)
{
    if (d.sound) return heard_sample(d.clock, device_report(), at_us);
    return d.wall_held ? d.wall_sample : core::wall_sample(offline_sample_rate, d.wall_sample, d.wall_at_us, at_us);
}

void sound_hold(void* context, bool held)
{
    Desktop& d = *static_cast<Desktop*>(context);
    if (d.sound) {
        music_hold(held);
        return;
    }
    if (held == d.wall_held) return;
    const int64_t t = now_us();
    if (held) d.wall_sample = heard_now(d, t);
    d.wall_at_us = t;
    d.wall_held = held;
}

void sound_restart(void* context, int64_t first, std::span<const int16_t> staged)
{
    Desktop& d = *static_cast<Desktop*>(context);
    d.clock.start = first;
    d.wall_sample = first;
    d.wall_at_us = now_us();
    if (d.sound) restart_output(first, {reinterpret_cast<const uint8_t*>(staged.data()), staged.size_bytes()});
}

// As after every button on the handheld: the volume written, the clock set.
void controls_changed(void*, const ControlState& c) { controls_write(c); }

void host_action(void* context, Action action)
{
    Desktop& d = *static_cast<Desktop*>(context);
    if (action == Action::fullscreen) toggle_fullscreen(d.screen);
    if (action == Action::screenshot) save_screenshot(d.screen);
    if (action == Action::captions) d.captions = !d.captions;
}

// The border bands for the view: the display, and the captions (which take the lower band while
// one runs). The screen is marked changed only when they differ from what it shows.
void update_bands(Desktop& d, const SessionView& view)
{
    std::array<uint8_t, osd_bytes> top{}, bottom{};
    if (view.display) osd_draw(top, bottom, view, d.scene_starts_ms);
    std::array<uint8_t, osd_bytes> words{};
    const bool captions = d.captions && osd_captions(words, scenes::captions_during(view.time_ms, view.time_ms + 1));
    if (captions) bottom = words;
    const bool display = view.display || captions;
    if (display == d.screen.display && top == d.screen.top && bottom == d.screen.bottom) return;
    d.screen.display = display;
    d.screen.top = top;
    d.screen.bottom = bottom;
    d.screen.changed = true;
}

// --- start-up ---------------------------------------------------------------------------------

// The displays the environment names, for a message: "the display :0", "the Wayland display
// wayland-1", or both joined by "or".
std::string displays_named()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string text;
    if (x11 && *x11) text = std::string("the display ") + x11;
    if (wayland && *wayland) text += (text.empty() ? "" : " or ") + std::string("the Wayland display ") + wayland;
    return text.empty() ? "the display" : text;
}

bool open_window(Desktop& d)
{
    apply_desktop_video_defaults();
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
        std::fprintf(stderr, "morlavex: cannot start SDL: %s\n", SDL_GetError());
        return false;
    }
    if (display_missing()) {
        std::fprintf(stderr, "morlavex: cannot open %s\n", displays_named().c_str());
        SDL_Quit();
        return false;
    }
    if (SDL_NumJoysticks() > 0) SDL_JoystickOpen(0);
    // The desktop's size, known before the first mode only: the window's scale and full screen's.
    if (const SDL_VideoInfo* info = SDL_GetVideoInfo(); info && info->current_w > 0) {
        d.screen.desktop_width = info->current_w;
        d.screen.desktop_height = info->current_h;
    }
    bool too_large = false;
    const int32_t scale = window_scale(d.options.scale, d.screen.desktop_width, d.screen.desktop_height, too_large);
    if (too_large)
        std::fprintf(stderr, "morlavex: --scale %d is larger than the %dx%d desktop; the window is %d times 320x240\n",
                     d.options.scale, d.screen.desktop_width, d.screen.desktop_height, scale);
#ifndef MORLAVEX_HANDHELD
    setenv("SDL12COMPAT_WINDOW_SCALING", std::to_string(scale).c_str(), 0);
#endif
    d.screen.stretch = d.options.stretch;
    set_window_icon();
    SDL_WM_SetCaption("Morlavex", nullptr);
    // Always a window first, so that leaving full screen gives back the scaled window.
    if (!open_screen(d.screen, false) || (d.options.screen == ScreenMode::fullscreen && !toggle_fullscreen(d.screen))) {
        std::fprintf(stderr, "morlavex: cannot set the 320x240 video mode: %s\n", SDL_GetError());
        SDL_Quit();
        return false;
    }
    show_screen(d.screen);
    SDL_ShowCursor(0);
    SDL_EnableUNICODE(1);
    return true;
}

// ALSA's library prints its own errors on standard error (eight lines when there is no sound
// card) before SDL's open fails, which our one line then says. Its error handler is ALSA's own
// way to quiet them; SDL loads the library at run time and offers no access to it, so the same
// library is loaded here (one instance in the process) and given a silent handler while SDL opens
// the device, ALSA's default handler back afterwards. Nothing happens where there is no ALSA.
class QuietAlsa {
public:
    QuietAlsa()
    {
#ifndef MORLAVEX_HANDHELD
        library_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (library_) set_ = reinterpret_cast<SetHandler>(dlsym(library_, "snd_lib_error_set_handler"));
        if (set_) set_(silent);
#endif
    }
    ~QuietAlsa()
    {
        if (set_) set_(nullptr);
        if (library_) dlclose(library_);
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    static void silent(const char*, int, const char*, int, const char*, ...) {}
    void* library_ = nullptr;
    SetHandler set_ = nullptr;
};

// The sound device, unless the viewer asked for none; without one the demo plays on silently.
bool open_sound(Desktop& d)
{
    if (d.options.mute) return false;
    const QuietAlsa quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "morlavex: no sound (%s); playing without it\n", SDL_GetError());
        return false;
    }
    if (!select_mode(2)) {
        std::fprintf(stderr, "morlavex: no sound (the device does not open: %s); playing without it\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// Start-up as the handheld does it: the engine, the controls, the sound (its device, or the
// sound rendered for nobody), the module. Then either the clock runs live from the first row
// (`live`: the plain run with sound), or the device stays paused while the first row is rendered
// here, for the session to seek from.
bool start_up(Desktop& d, bool live)
{
    struct Context {
        Desktop& d;
        bool live;
    } c{d, live};
    const StartupHost host{
        .context = &c,
        .open_devices = [](void*) { return true; },  // the window is open already
        .init_controls = [](void*, ControlState& controls) { controls_init(controls); },
        .select_audio =
            [](void* p) {
                Context& c = *static_cast<Context*>(p);
                c.d.sound = open_sound(c.d);
                if (!c.d.sound) deviceless_select_audio();
                c.live = c.live && c.d.sound;  // without a device nothing runs the clock live
            },
        .start_clock =
            [](void* p) {
                if (static_cast<Context*>(p)->live)
                    music_start(tick_rate);
                else
                    deviceless_start_clock();
            },
        .wait =
            [](void* p) {
                if (static_cast<Context*>(p)->live) {
                    SDL_Delay(1);
                } else {
                    std::array<int16_t, offline_buffer_samples> block;
                    deviceless_render(block);
                }
            },
        .ticks = [](void*) -> uint32_t { return SDL_GetTicks(); },
    };
    uint32_t loop_start = 0;
    return engine_start(host, d.session.controls, loop_start);
}

// The photosensitivity notice, until a key or notice_ms: the choice made (none when it timed
// out), or quit (Escape, Q, the window closed, a signal).
enum class NoticeEnd { timed_out, plain, reduced, quit };

NoticeEnd show_notice(Desktop& d)
{
    std::vector<uint8_t> frame(static_cast<size_t>(320 * 200));
    PaletteBytes palette{};
    const uint32_t start = SDL_GetTicks();
    for (;;) {
        if (caught_signal.load() != 0) return NoticeEnd::quit;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) return NoticeEnd::quit;
            if (e.type != SDL_KEYDOWN) continue;
            const SDLKey key = e.key.keysym.sym;
            if (key >= SDLK_NUMLOCK && key <= SDLK_COMPOSE) continue;  // a modifier on its own
            if (key == SDLK_ESCAPE || key == SDLK_q) return NoticeEnd::quit;
            return key == SDLK_r ? NoticeEnd::reduced : NoticeEnd::plain;
        }
        const uint32_t elapsed = SDL_GetTicks() - start;
        if (elapsed >= static_cast<uint32_t>(notice_ms)) return NoticeEnd::timed_out;
        notice_frame(frame, palette, static_cast<int32_t>((static_cast<uint32_t>(notice_ms) - elapsed + 999) / 1000));
        keep_frame(d.screen, frame, palette);
        d.screen.display = false;
        show_screen(d.screen);
        SDL_Delay(40);
    }
}

// Whether to start in the reduced-flash mode: --reduce-flashing, else the choice remembered, else
// the one made on the notice (and then remembered). False in `go_on` when the viewer quit there.
bool choose_reduced(Desktop& d, const std::string& path, bool& go_on)
{
    go_on = true;
    if (d.options.reduce_flashing) return true;
    const FlashChoice remembered = read_flash_choice(path);
    if (remembered != FlashChoice::none || d.options.no_notice) return remembered == FlashChoice::reduced;
    const NoticeEnd end = show_notice(d);
    if (end == NoticeEnd::quit) {
        go_on = false;
        return false;
    }
    if (end == NoticeEnd::timed_out) return false;  // nobody chose: the notice stands again next time
    const FlashChoice choice = end == NoticeEnd::reduced ? FlashChoice::reduced : FlashChoice::plain;
    std::string error;
    if (!write_flash_choice(path, choice, error)) std::fprintf(stderr, "morlavex: cannot remember the choice: %s\n", error.c_str());
    return choice == FlashChoice::reduced;
}

void scene_starts(Desktop& d, const SnapshotStore& store)
{
    for (const SceneWindowInfo& w : scene_windows()) {
        const int32_t ms = time_at_position(store, w.range.first);
        if (ms > 0) d.scene_starts_ms.push_back(ms);
    }
}

}  // namespace

int demo_main(const DemoOptions& options)
{
    if (!display_named()) {
        std::fprintf(stderr,
                     "morlavex: no display (DISPLAY and WAYLAND_DISPLAY are unset, and no SDL_VIDEODRIVER is "
                     "chosen); morlavex-capture records the demo to files instead\n");
        return 1;
    }
    catch_signals();
    Desktop d(options);
    if (!open_window(d)) return 1;
    const std::string choice_path = flash_choice_path();
    bool go_on = true;
    const bool reduced = choose_reduced(d, choice_path, go_on);
    if (!go_on) {
        SDL_Quit();
        if (const int number = caught_signal.load(); number != 0) return 128 + number;
        return 0;
    }

    // The compiled-in snapshots; were they not this engine's (they are made by the same build),
    // the demo would make them itself first, a second's work, before the engine starts up.
    static SnapshotPass fallback;
    const SnapshotStore* compiled = &compiled_snapshots();
    if (!compiled->complete) {
        snapshot_pass_extend(fallback, INT64_MAX, INT64_MAX, false);
        compiled = &fallback.store;
    }
    const SnapshotStore& store = *compiled;
    Session& s = d.session;
    s.store = &store;
    s.host = SessionHost{
        .context = &d,
        .present = present,
        .sound_hold = sound_hold,
        .sound_restart = sound_restart,
        .sound_play = nullptr,  // without a device the sound rendered ahead is heard by nobody
        .controls_changed = controls_changed,
        .host_action = host_action,
    };
    const TargetEnd end = target_end(options.to);
    s.settings.to_position = end.position;
    s.settings.to_ms = end.ms;
    s.settings.loop = options.loop;
    s.settings.paused = options.paused;
    s.settings.in_step = options.in_step;
    s.settings.reduce_flashing = reduced;
    s.settings.from_frame = target_start_frame(store, options.from);
    scene_starts(d, store);

    // The plain run with sound starts live, as the handheld does; everything else (a start
    // elsewhere, paused, or without sound) seeks to its first frame.
    if (!start_up(d, s.settings.from_frame < 0 && !options.paused)) return 1;
    if (d.sound) {
        s.settings.drive = SoundDrive::device;
        s.settings.av_offset_ms = options.av_offset_ms;
    } else {
        // Nobody hears the sound, but it is rendered all the same on the system's clock, so that
        // the music and the picture run exactly as with sound.
        s.settings.drive = SoundDrive::pumped;
        s.settings.av_offset_ms = 0;
        d.wall_at_us = now_us();
    }
    d.clock.start = 0;
    session_start(s, SDL_GetTicks());

    d.pacer = Pacer(vsync_requested());
    bool idle = false;
    for (;;) {
        if (caught_signal.load() != 0 && s.controls.quit_requests == 0) session_press(s, Action::quit);
        drain_sdl_events(s);
        if (!idle) d.pacer.before_frame();
        // The frame reaches the screen at the next refresh: it is drawn for the sample heard then.
        const int64_t heard = heard_now(d, now_us() + d.pacer.refresh.refresh_us);
        const bool was_reduced = s.settings.reduce_flashing;
        const bool goes_on = session_frame(s, SDL_GetTicks(), heard);
        if (s.settings.reduce_flashing != was_reduced) {
            // The mode switched by its key is the choice from now on, as the notice's is.
            std::string error;
            if (!write_flash_choice(choice_path, s.settings.reduce_flashing ? FlashChoice::reduced : FlashChoice::plain, error))
                std::fprintf(stderr, "morlavex: cannot remember the choice: %s\n", error.c_str());
        }
        update_bands(d, session_view(s, SDL_GetTicks()));
        // Paused (or while a seek waits for its snapshots) nothing changes from one loop to the
        // next: the same picture is not converted and flipped again, and the loop only looks at
        // the keys every 15 ms.
        idle = !d.screen.changed;
        if (!idle) {
            show_screen(d.screen);
            d.pacer.after_frame();
        }
        if (!goes_on) break;
        if (idle) {
            d.pacer.refresh.last_us = 0;  // the pause is no refresh interval
            SDL_Delay(15);
        }
    }

    SDL_Quit();
    if (const int number = caught_signal.load(); number != 0) return 128 + number;
    return 0;
}

}  // namespace desktop
