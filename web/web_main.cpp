// The demo in the browser: the engine run from the page's animation frames through one viewing
// session, its picture drawn on a canvas and its sound fed ahead to an AudioWorklet by the page
// (web/page/). Two modes: the demo itself, and the capture mode, which steps through the demo
// exactly as morlavex-capture does.
//
// Everything here runs on the browser's main thread. The session renders the sound about three
// quarters of a second ahead of what is heard and hands each buffer to the page, which queues it
// in the worklet on the audio thread: a main thread blocked for a while does not break the sound.
// Each frame is drawn for the sample the listener hears when it reaches the screen, which the page
// works out from the audio clock's output timestamp. Beside the demo shown, a second run of the
// engine makes the seek snapshots a slice at a time (the engine's run state swapped in and out).
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "base/frame.h"
#include "base/parse.h"
#include "core/offline.h"
#include "core/output_clock.h"
#include "core/seek.h"
#include "core/session.h"
#include "core/target.h"
#include "core/timeline.h"
#include "core/video.h"
#include "scenes/captions.h"
#include "web/screen.h"

extern "C" const int16_t morlavex_positions[];
extern "C" const int16_t morlavex_positions_end[];

namespace web {

namespace {

// The page's side (web/page/): what the engine hands to the browser. Pointers arrive there as
// byte offsets into the wasm memory.
EM_JS(void, page_show, (const uint32_t* pixels), { Module.page.show(pixels); });
EM_JS(void, page_play, (double first, const int16_t* samples, int32_t count), { Module.page.play(first, samples, count); });
EM_JS(void, page_restart, (double first, const int16_t* samples, int32_t count),
      { Module.page.restart(first, samples, count); });
EM_JS(void, page_hold, (int32_t held), { Module.page.hold(held !== 0); });
EM_JS(void, page_volume, (int32_t volume), { Module.page.volume(volume); });
EM_JS(void, page_action, (const char* action), { Module.page.action(UTF8ToString(action)); });
EM_JS(void, page_record, (const int16_t* samples, int32_t count), { Module.page.record(samples, count); });

// The sound is rendered this far ahead of what is heard: a main thread blocked for half a second
// still leaves sound queued.
constexpr int32_t lead_samples = core::offline_sample_rate * 3 / 4;

struct LiveState {
    core::Session session;
    core::RefreshEstimate refresh;  // the display's refresh interval, from the animation frames
    bool running = false;  // between the start and the demo's end
    bool hidden = false;   // the page is out of sight: held as if paused
    int64_t frames = 0;
    int64_t rendered_end = 0;  // the sound's sample after the last one handed to the page
};

struct CaptureState {
    core::OfflineRun run;
    bool finished = false;
    int64_t sound_end = 0;  // once finished: the samples the recording keeps
};

struct WebState {
    ScreenState screen;
    std::array<uint32_t, base::screen_bytes> pixels{};
    core::SnapshotPass pass;
    LiveState live;
    CaptureState capture;
    std::string text;  // what the last text query returned
};
WebState state;

double now_ms() { return emscripten_get_now(); }

void show(std::span<const uint8_t> frame, const core::PaletteBytes& palette)
{
    compose_screen(state.screen, frame, palette, state.pixels);
    page_show(state.pixels.data());
}

// --- the session's host operations ----------------------------------------------------------

void present(void*, std::span<const uint8_t> frame, const core::PaletteBytes& palette)
{
    show(frame, palette);
    ++state.live.frames;
}

void sound_hold(void*, bool held) { page_hold(held || state.live.hidden ? 1 : 0); }

void sound_restart(void*, int64_t first, std::span<const int16_t> staged)
{
    page_restart(static_cast<double>(first), staged.data(), static_cast<int32_t>(staged.size()));
    state.live.rendered_end = first + static_cast<int64_t>(staged.size());
}

void sound_play(void*, std::span<const int16_t> samples)
{
    page_play(static_cast<double>(state.live.rendered_end), samples.data(), static_cast<int32_t>(samples.size()));
    state.live.rendered_end += static_cast<int64_t>(samples.size());
}

// The browser has no OSS mixer: the volume is a gain where the sound is played, so it acts at
// once on the sound queued ahead.
void controls_changed(void*, const core::ControlState& c) { page_volume((c.mixer_left + c.mixer_right) / 2); }

void host_action(void*, core::Action action) { page_action(core::action_name(action)); }

// --- the snapshot pass ----------------------------------------------------------------------

// Runs the pass for about budget_ms, a few frames at a time. Before the demo starts the engine
// is the pass's own; once it runs, the demo's run state is put aside for each slice.
// The pass goes on in steps of this many frames until the budget is spent: small, so that the
// page's frame overruns its budget by little more than a frame's work, even on a busy machine.
constexpr int64_t pass_step_frames = 2;

void pass_slice(double budget_ms)
{
    core::SnapshotPass& pass = state.pass;
    if (pass.store.complete) return;
    const double until = now_ms() + budget_ms;
    do {
        core::snapshot_pass_extend(pass, INT64_MAX, pass_step_frames, state.live.session.started);
    } while (!pass.store.complete && now_ms() < until);
}

void record_audio(void*, std::span<const int16_t> samples)
{
    page_record(samples.data(), static_cast<int32_t>(samples.size()));
}

// A frame of the 50 fps run from what a link or the page names: a time (t=), a scene or a
// position.
int64_t frame_of(const char* text, bool time)
{
    const core::SnapshotStore& store = state.pass.store;
    core::Target target;
    std::string why;
    int64_t ms = 0;
    const std::string_view t = text;
    // In a link "t=170" is seconds, as in media fragments; more seconds than milliseconds can
    // count are past the end all the same.
    if (time && !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos) {
        constexpr int64_t most_seconds = INT64_MAX / 1000;
        int64_t seconds = most_seconds;
        base::parse_int<int64_t>(t, 0, most_seconds, seconds);
        target.kind = core::Target::Kind::time;
        target.ms = seconds * 1000;
    } else if (time ? core::parse_time_ms(t, ms) : core::parse_target(t, target, why)) {
        if (time) target = {core::Target::Kind::time, ms};
    } else {
        return -1;
    }
    return core::target_start_frame(store, target);
}

const char* keep(std::string text)
{
    state.text = std::move(text);
    return state.text.c_str();
}

}  // namespace

}  // namespace web

// The page's entry points.
extern "C" {

// At the runtime's start: every frame's position (compiled in), and the pass started, which
// leaves the engine prepared as a 50 fps run starts it.
EMSCRIPTEN_KEEPALIVE void web_init()
{
    using namespace web;
    core::snapshot_pass_begin(state.pass, {morlavex_positions, morlavex_positions_end});
}

// Starts the live demo at a frame of the 50 fps run (0: the start), paused or playing, with or
// without the reduced-flash mode.
EMSCRIPTEN_KEEPALIVE void web_live_start(double from_frame, int32_t paused, int32_t reduce_flashing)
{
    using namespace web;
    core::Session& s = state.live.session;
    const bool keep_volume = s.started;
    const core::ControlState controls = s.controls;
    s = core::Session{};
    if (keep_volume) {
        s.controls = controls;  // "play again" keeps the volume
        s.controls.quit_requests = 0;
    }
    core::session_on_pass(s, state.pass,
                          {.context = nullptr,
                           .present = present,
                           .sound_hold = sound_hold,
                           .sound_restart = sound_restart,
                           .sound_play = sound_play,
                           .controls_changed = controls_changed,
                           .host_action = host_action},
                          lead_samples);
    s.settings.from_frame = std::max(0.0, from_frame) > 0 ? static_cast<int64_t>(from_frame) : 0;
    s.settings.paused = paused != 0;
    s.settings.reduce_flashing = reduce_flashing != 0;
    s.settings.pending_step = pass_step_frames;  // the page gives the pass its time slices (web_frame)
    state.live.running = true;
    state.live.frames = 0;
    state.live.hidden = false;
    core::session_start(s, static_cast<int64_t>(now_ms()));
    controls_changed(nullptr, s.controls);
}

// One animation frame: the session's frame for the sample heard when it reaches the screen, then
// a slice of the snapshot pass, longer while a seek waits for it (each slice well under the
// 100 ms that would make the page feel stuck). Returns 1 while the demo goes on, 0 once it ended.
EMSCRIPTEN_KEEPALIVE int32_t web_frame(double heard_sample, double pass_budget_ms)
{
    using namespace web;
    LiveState& l = state.live;
    if (l.running && !l.hidden) {
        const bool on = core::session_frame(l.session, static_cast<int64_t>(now_ms()), static_cast<int64_t>(heard_sample));
        if (!on) l.running = false;
    }
    pass_slice(pass_budget_ms);
    return l.running ? 1 : 0;
}

// A key by the browser's name for it; returns the name of the action it stands for ("none").
EMSCRIPTEN_KEEPALIVE const char* web_key(const char* key, int32_t shift)
{
    using namespace web;
    int32_t arg = 0;
    const core::Action action = core::action_for_key(key, shift != 0, arg);
    if (action != core::Action::none && state.live.running) core::session_press(state.live.session, action, arg);
    return core::action_name(action);
}

// A gamepad's button by the standard mapping's number, just pressed; returns the name of the
// action it stands for ("none").
EMSCRIPTEN_KEEPALIVE const char* web_pad_button(int32_t button)
{
    using namespace web;
    const core::Action action = core::action_for_button(core::PadLayout::standard, button);
    if (action != core::Action::none && state.live.running) core::session_press(state.live.session, action);
    return core::action_name(action);
}

// A seek to a frame of the 50 fps run, done at the next animation frame (the scrubber, links).
EMSCRIPTEN_KEEPALIVE void web_seek_frame(double frame)
{
    using namespace web;
    if (state.live.running)
        core::session_press(state.live.session, core::Action::to_frame, static_cast<int32_t>(std::max(0.0, frame)));
}

EMSCRIPTEN_KEEPALIVE void web_set_volume(int32_t volume)
{
    using namespace web;
    core::session_set_volume(state.live.session, volume);
}

// The page went out of sight (1) or came back (0): the demo holds meanwhile, as if paused.
EMSCRIPTEN_KEEPALIVE void web_set_hidden(int32_t hidden)
{
    using namespace web;
    LiveState& l = state.live;
    if (!l.running || l.hidden == (hidden != 0)) return;
    l.hidden = hidden != 0;
    page_hold(l.hidden || l.session.paused ? 1 : 0);
}

// A frame of the 50 fps run for a link's time ("2:50", "170") or a name (a scene, a position);
// -1 for none.
EMSCRIPTEN_KEEPALIVE double web_frame_of(const char* text, int32_t time)
{
    return static_cast<double>(web::frame_of(text, time != 0));
}

EMSCRIPTEN_KEEPALIVE void web_pass(double budget_ms) { web::pass_slice(budget_ms); }

// What the page shows of the session.
EMSCRIPTEN_KEEPALIVE double web_live_frames() { return static_cast<double>(web::state.live.frames); }
EMSCRIPTEN_KEEPALIVE double web_live_samples() { return static_cast<double>(web::state.live.rendered_end); }
EMSCRIPTEN_KEEPALIVE int32_t web_live_position() { return web::state.live.session.shown_position; }
EMSCRIPTEN_KEEPALIVE int32_t web_live_paused() { return web::state.live.session.paused ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int32_t web_live_volume()
{
    const core::ControlState& c = web::state.live.session.controls;
    return (c.mixer_left + c.mixer_right) / 2;
}
EMSCRIPTEN_KEEPALIVE int32_t web_live_time_ms() { return web::state.live.session.shown_ms; }
// An animation frame at now_ms (the page's clock) with a frame shown before it, or, with now_ms 0,
// after a pause in the frames (a start, an idle pause): the refresh interval it gives, in ms.
EMSCRIPTEN_KEEPALIVE double web_refresh_frame(double now_ms)
{
    core::RefreshEstimate& r = web::state.live.refresh;
    if (now_ms <= 0) {
        r.last_us = 0;
    } else {
        // (Microseconds from 1, so that the first frame is never taken for none.)
        core::refresh_frame_shown(r, 1 + static_cast<int64_t>(now_ms * 1000.0));
    }
    return static_cast<double>(r.refresh_us) / 1000.0;
}
EMSCRIPTEN_KEEPALIVE double web_live_shown_frame() { return static_cast<double>(web::state.live.session.shown_frame); }
EMSCRIPTEN_KEEPALIVE double web_live_frame_sample() { return static_cast<double>(web::state.live.session.shown_sample); }
EMSCRIPTEN_KEEPALIVE int32_t web_live_seeking() { return web::state.live.session.pending_frame >= 0 ? 1 : 0; }
// Where a waiting seek goes, in milliseconds of the 50 fps run; -1 when none waits.
EMSCRIPTEN_KEEPALIVE double web_live_seek_target_ms()
{
    const int64_t frame = web::state.live.session.pending_frame;
    return frame >= 0 ? static_cast<double>(frame * core::seek_frame_ms) : -1.0;
}
EMSCRIPTEN_KEEPALIVE int32_t web_live_av_offset_ms() { return web::state.live.session.settings.av_offset_ms; }
EMSCRIPTEN_KEEPALIVE int32_t web_live_reduced() { return web::state.live.session.settings.reduce_flashing ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int32_t web_length_ms() { return core::demo_length_ms(web::state.pass.store); }
EMSCRIPTEN_KEEPALIVE double web_snapshots() { return static_cast<double>(web::state.pass.store.count()); }
EMSCRIPTEN_KEEPALIVE int32_t web_snapshots_complete() { return web::state.pass.store.complete ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE double web_snapshot_bytes() { return static_cast<double>(web::state.pass.store.data.size()); }

// The scene windows: how many, and each one's name and first and last time at 50 frames a second.
EMSCRIPTEN_KEEPALIVE int32_t web_scene_count() { return static_cast<int32_t>(core::scene_windows().size()); }
EMSCRIPTEN_KEEPALIVE const char* web_scene_name(int32_t i) { return core::scene_windows()[static_cast<size_t>(i)].name; }
EMSCRIPTEN_KEEPALIVE int32_t web_scene_start_ms(int32_t i)
{
    const int32_t ms = core::time_at_position(web::state.pass.store, core::scene_windows()[static_cast<size_t>(i)].range.first);
    return std::max(ms, 0);
}
EMSCRIPTEN_KEEPALIVE const char* web_scene_at(int32_t position)
{
    const core::SceneWindowInfo* w = core::window_at(position);
    return w ? w->name : "end";
}

// The captions running at the frame shown, one line each.
EMSCRIPTEN_KEEPALIVE const char* web_captions_now()
{
    using namespace web;
    const int32_t ms = state.live.session.shown_ms;
    const scenes::CaptionLines now = scenes::captions_during(ms, ms + 1);
    std::string text;
    for (int32_t i = 0; i < now.count; ++i) {
        if (!text.empty()) text += '\n';
        text += now.lines[static_cast<size_t>(i)].text;
    }
    return keep(std::move(text));
}

// The keys that act in the page, as --help lists them.
EMSCRIPTEN_KEEPALIVE const char* web_keys_help() { return web::keep(core::keys_help_text(core::KeyHost::page)); }

// Capture mode: the offline run of morlavex-capture --fps fps, every rendered buffer handed to
// the page in order.
EMSCRIPTEN_KEEPALIVE void web_capture_start(int32_t fps)
{
    using namespace web;
    screen_reset(state.screen);
    CaptureState& c = state.capture;
    c = CaptureState{};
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
    show(core::offline_next_frame(c.run), core::screen_palette());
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
