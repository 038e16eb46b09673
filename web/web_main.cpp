// The demo in the browser: the engine run from the page's animation frames, its picture drawn on
// a canvas and its sound fed to Web Audio by the page (page.js). Two modes: the demo itself, with
// the desktop's keys, and the capture mode, which steps through the demo exactly as
// morlavex-capture does.
//
// Everything runs on the browser's main thread: the page asks for a frame once per animation
// frame, and before each frame the audio callback renders 2048-sample buffers until the page has
// a little more than two of them queued ahead of what is playing. The music position therefore
// follows the sound as it does on the desktop, where SDL's thread renders a buffer ahead.
#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <span>

#include "audio/audio_mode.h"
#include "audio/output_gain.h"
#include "base/frame.h"
#include "core/controls.h"
#include "core/engine.h"
#include "core/loop.h"
#include "core/offline.h"
#include "core/timeline.h"
#include "core/video.h"
#include "replayer/replayer.h"
#include "web/screen.h"

namespace web {

namespace {

// The page's side (page.js): what the engine hands to the browser. Pointers arrive there as
// byte offsets into the wasm memory.
EM_JS(void, page_show, (const uint32_t* pixels), { Module.page.show(pixels); });
EM_JS(void, page_play, (const int16_t* samples, int32_t count), { Module.page.play(samples, count); });
EM_JS(double, page_queued_ms, (), { return Module.page.queuedMs(); });
EM_JS(void, page_silence, (), { Module.page.silence(); });
EM_JS(void, page_hold, (int32_t held), { Module.page.hold(held !== 0); });
EM_JS(void, page_ended, (), { Module.page.ended(); });

// Render until this much sound is queued: two buffers (93 ms) keep playing through a missed
// animation frame or three, and the picture leads the sound by little more than on the desktop,
// where SDL renders one buffer ahead of the device.
constexpr double audio_lead_ms = 2.0 * core::offline_buffer_samples * 1000.0 / core::offline_sample_rate;

// What the page's keys ask for (web_key).
enum Key : int32_t {
    key_quit = 1,
    key_pause = 2,
    key_previous = 3,
    key_next = 4,
    key_volume_up = 5,
    key_volume_down = 6,
};

struct LiveState {
    core::ControlState controls;
    uint32_t loop_start_ticks = 0;  // the loop's clock is now minus this
    int32_t position = 0;           // of the frame shown last
    int32_t pause_toggles = 0;      // asked for since the last frame
    int32_t jump = 0;               // -1 previous window, +1 next (summed)
    bool paused = false;            // by the viewer
    bool hidden = false;            // the page is not visible: paused until it is again
    uint32_t held_at = 0;           // when the clock stopped (pause or hidden)
    bool running = false;           // between start and the demo's end
    int64_t frames = 0;
    int64_t samples = 0;            // handed to the page's sound
};

struct CaptureState {
    core::OfflineRun run;
    bool finished = false;
    int64_t sound_end = 0;  // once finished: the samples the recording keeps
};

struct WebState {
    ScreenState screen;
    std::array<uint32_t, base::screen_bytes> pixels{};
    LiveState live;
    CaptureState capture;
};
WebState state;

void web_reset()
{
    screen_reset(state.screen);
    state.pixels.fill(0);
    state.live = LiveState{};
    state.capture.run = core::OfflineRun{};
    state.capture.finished = false;
}

uint32_t now_ms() { return static_cast<uint32_t>(emscripten_get_now()); }

void present(std::span<const uint8_t> frame)
{
    compose_screen(state.screen, frame, core::screen_palette(), state.pixels);
    page_show(state.pixels.data());
}

// The live demo's sound: one buffer from the audio callback, exactly as SDL's thread would get it.
void render_and_play()
{
    std::array<int16_t, core::offline_buffer_samples> block;
    audio::audio_callback(nullptr, reinterpret_cast<uint8_t*>(block.data()), static_cast<int>(sizeof block));
    page_play(block.data(), static_cast<int32_t>(block.size()));
    state.live.samples += static_cast<int64_t>(block.size());
}

// Start-up's devices: the page has its canvas and its sound already.
bool open_page(void*) { return true; }
// The browser has no OSS mixer: the volume is the software gain, full scale at the start.
void init_controls(void*, core::ControlState& controls)
{
    controls = core::ControlState{};
    audio::set_output_gain(audio::output_gain_max);
}

// A button's effect, the volume going to the software gain as on a desktop without a mixer.
void press(int32_t button) { core::on_button_down(state.live.controls, button); }
// Mode 2, 44100 Hz signed 16-bit mono, with the callback driven from here instead of a device.
void select_audio(void*) { audio::select_mode_offline(2); }
void start_clock(void*) { audio::set_tick_rate(core::tick_rate); }
// Start-up waits for the first row: the callback renders (and the page queues) what SDL's thread
// would have rendered meanwhile.
void render_while_waiting(void*) { render_and_play(); }
uint32_t startup_ticks(void*) { return now_ms(); }

uint32_t loop_ticks(void*) { return now_ms() - state.live.loop_start_ticks; }
int32_t live_position(void*)
{
    state.live.position = replayer::music_position();
    return state.live.position;
}
void live_present(void*, std::span<const uint8_t> frame) { present(frame); }

bool held() { return state.live.paused || state.live.hidden; }

// The clock and the sound stop while the demo is held (paused, or the page out of sight) and go
// on from where they stopped.
void change_hold(bool was)
{
    LiveState& l = state.live;
    const bool now_held = held();
    if (now_held == was) return;
    page_hold(now_held ? 1 : 0);
    if (now_held)
        l.held_at = now_ms();
    else
        l.loop_start_ticks += now_ms() - l.held_at;
}

// Runs the engine from the start with exact clocks to the first frame at or above `target`, as a
// 50 fps capture of the whole demo has it there, shows that frame and hands the clocks over: the
// page plays the rest of the buffer that holds the frame's moment, then what the callback
// renders next; the loop's clock counts on from the frame's elapsed_ms.
void seek(int32_t target)
{
    LiveState& l = state.live;
    page_silence();
    core::OfflineRun run;
    const std::span<const uint8_t> frame = core::offline_seek(run, target, l.controls);
    const std::span<const int16_t> rest = core::offline_rest_of_buffer(run);
    page_play(rest.data(), static_cast<int32_t>(rest.size()));
    l.samples += static_cast<int64_t>(rest.size());
    l.position = run.position;
    present(frame);
    const uint32_t now = now_ms();
    l.loop_start_ticks = now - static_cast<uint32_t>(run.elapsed_ms);
    if (held()) l.held_at = now;
}

void end_live()
{
    state.live.running = false;
    emscripten_cancel_main_loop();
    page_ended();
}

// One animation frame of the live demo: the keys acted on, the sound topped up, then one pass
// of the main loop (time and position read once, the frame computed and shown).
void live_frame()
{
    LiveState& l = state.live;
    if (!l.running) return;
    if (l.pause_toggles % 2 != 0) {
        const bool was = held();
        l.paused = !l.paused;
        change_hold(was);
    }
    l.pause_toggles = 0;
    if (l.jump != 0) {
        const int32_t target = core::neighbour_window(l.position, l.jump);
        l.jump = 0;
        if (target >= 0) {
            seek(target);
            return;
        }
    }
    if (held() && l.controls.quit_requests == 0) return;
    while (page_queued_ms() < audio_lead_ms) render_and_play();
    const core::LoopIo io{
        .ticks = loop_ticks,
        .music_position = live_position,
        .present = live_present,
    };
    int32_t position = 0;
    const bool ends = core::loop_pass(l.controls, 0, io, position);
    ++l.frames;
    if (ends) end_live();
}

void record_audio(void*, std::span<const int16_t> samples)
{
    page_play(samples.data(), static_cast<int32_t>(samples.size()));
}

}  // namespace

}  // namespace web

// The page's entry points.
extern "C" {

// Starts the live demo: start-up as on the desktop (the engine reset, the sound driver, the
// module, the wait for the first row), then one frame per animation frame until the demo ends.
EMSCRIPTEN_KEEPALIVE void web_live_start()
{
    using namespace web;
    if (state.live.running) emscripten_cancel_main_loop();
    web_reset();
    const core::StartupHost host{
        .open_devices = open_page,
        .init_controls = init_controls,
        .select_audio = select_audio,
        .start_clock = start_clock,
        .wait = render_while_waiting,
        .ticks = startup_ticks,
    };
    core::engine_start(host, state.live.controls, state.live.loop_start_ticks);
    state.live.running = true;
    emscripten_set_main_loop(live_frame, 0, false);
}

// A key of the live demo (see Key); volume at once, the rest at the next frame.
EMSCRIPTEN_KEEPALIVE void web_key(int32_t key)
{
    using namespace web;
    LiveState& l = state.live;
    switch (key) {
    case key_quit: press(core::button_quit); break;
    case key_pause: ++l.pause_toggles; break;
    case key_previous: l.jump -= 1; break;
    case key_next: l.jump += 1; break;
    case key_volume_up: press(core::button_volume_up); break;
    case key_volume_down: press(core::button_volume_down); break;
    default: break;
    }
}

// The page went out of sight (1) or came back (0): the demo holds meanwhile, as if paused.
EMSCRIPTEN_KEEPALIVE void web_set_hidden(int32_t hidden)
{
    using namespace web;
    if (!state.live.running) return;
    const bool was = held();
    state.live.hidden = hidden != 0;
    change_hold(was);
}

EMSCRIPTEN_KEEPALIVE double web_live_frames() { return static_cast<double>(web::state.live.frames); }
EMSCRIPTEN_KEEPALIVE double web_live_samples() { return static_cast<double>(web::state.live.samples); }
EMSCRIPTEN_KEEPALIVE int32_t web_live_position() { return web::state.live.position; }
EMSCRIPTEN_KEEPALIVE int32_t web_live_paused() { return web::state.live.paused ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int32_t web_live_volume() { return audio::output_gain(); }

// Capture mode: the offline run of morlavex-capture --fps fps, every rendered buffer handed to
// the page in order.
EMSCRIPTEN_KEEPALIVE void web_capture_start(int32_t fps)
{
    using namespace web;
    web_reset();
    CaptureState& c = state.capture;
    c.run.fps = fps;
    c.run.audio_out = record_audio;
    core::offline_start(c.run);
}

// The next frame, drawn: the audio rendered up to its moment first. Returns 1 when the demo ends
// after it (its position is above 2999), 0 otherwise.
EMSCRIPTEN_KEEPALIVE int32_t web_capture_next()
{
    using namespace web;
    CaptureState& c = state.capture;
    present(core::offline_next_frame(c.run));
    c.finished = core::offline_finished(c.run);
    // A recording ends its sound as morlavex-capture does: covering the last frame's time on screen.
    if (c.finished) c.sound_end = core::offline_finish_sound(c.run, c.run.frame);
    return c.finished ? 1 : 0;
}

// The samples of the recording: every one rendered so far, or once the demo has ended, those its
// sound keeps.
EMSCRIPTEN_KEEPALIVE double web_capture_samples()
{
    const web::CaptureState& c = web::state.capture;
    return static_cast<double>(c.finished ? c.sound_end : core::offline_rendered(c.run));
}

EMSCRIPTEN_KEEPALIVE double web_capture_frame() { return static_cast<double>(web::state.capture.run.frame); }
EMSCRIPTEN_KEEPALIVE int32_t web_capture_elapsed_ms() { return web::state.capture.run.elapsed_ms; }
EMSCRIPTEN_KEEPALIVE int32_t web_capture_position() { return web::state.capture.run.position; }

}  // extern "C"
