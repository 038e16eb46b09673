// The viewing session, one for every live host: keys, pausing, seeking, looping, and which moment
// each frame is drawn for.
#include "core/session.h"

#include <algorithm>

#include "audio/audio_mode.h"
#include "base/frame.h"
#include "core/flash_guard.h"
#include "core/frame.h"
#include "core/options.h"
#include "core/timeline.h"
#include "replayer/replayer.h"

namespace core {

namespace {

constexpr int64_t rate = offline_sample_rate;

int32_t ms_of_sample(int64_t sample) { return static_cast<int32_t>(sample * 1000 / rate); }

// Where a run of presses leads: a frame of the 50 fps run, or nowhere yet.
struct SeekTarget {
    int64_t frame = -1;
};

// Shows a frame computed for a position and time: as it is, or in the reduced-flash mode as the
// flash guard lets it be shown.
void present(Session& s, std::span<const uint8_t> frame, int32_t position, int32_t ms)
{
    if (!s.settings.reduce_flashing) {
        s.host.present(s.host.context, frame, screen_palette());
        return;
    }
    const ShownFrame shown = flash_guard(frame, screen_palette(), position, ms);
    s.host.present(s.host.context, shown.pixels, *shown.palette);
}

void hold_sound(Session& s, bool held)
{
    if (s.host.sound_hold) s.host.sound_hold(s.host.context, held);
}

void forward_sound(void* context, std::span<const int16_t> samples)
{
    Session& s = *static_cast<Session*>(context);
    if (s.host.sound_play) s.host.sound_play(s.host.context, samples);
}

void show_display(Session& s, int64_t now_ms) { s.display_until_ms = now_ms + display_after_key_ms; }

// The seek itself: the frame drawn exactly as the 50 fps run draws it, the sound handed over from
// that frame's moment, the clocks set to it.
void seek_now(Session& s, int64_t frame, int64_t now_ms)
{
    hold_sound(s, true);  // nothing may run the engine while it is put back
    OfflineRun run;
    // The snapshot holds the flash guard's state, and the guard sees the frames drawn from it: the
    // reduced mode shows what a whole reduced run shows there, however the seek came about.
    const ShownFrame shown = seek_to_shown_frame(*s.store, frame, run, s.settings.reduce_flashing);
    if (shown.pixels.empty()) {  // the snapshot did not go back: the demo goes on where it was
        if (!s.paused) hold_sound(s, false);
        return;
    }
    s.live = run;
    s.live.context = &s;
    s.live.audio_out = forward_sound;
    const std::span<const int16_t> staged = offline_rest_of_buffer(run);
    const int64_t first = sample_at_ms(run.elapsed_ms);
    if (s.host.sound_restart) s.host.sound_restart(s.host.context, first, staged);
    s.shown_sample = first;
    s.floor_sample = first;
    s.shown_position = run.position;
    s.shown_ms = run.elapsed_ms;
    s.shown_frame = run.frame;
    s.clock_start_ms = now_ms - run.elapsed_ms;
    s.paused_at_ms = now_ms;
    s.ended = false;
    s.pending_frame = -1;
    s.host.present(s.host.context, shown.pixels, *shown.palette);
    if (!s.paused) hold_sound(s, false);
}

// A seek, or, where the store does not reach the frame yet, one that waits for the pass.
void seek(Session& s, int64_t frame, int64_t now_ms)
{
    if (s.store->positions_complete) frame = std::min(frame, s.store->frames() - 1);
    frame = std::max<int64_t>(frame, 0);
    if (s.store->reaches(frame) || !s.pass) {
        seek_now(s, frame, now_ms);
        return;
    }
    s.pending_frame = frame;
}

// The frame a run of presses starts from: where the last one led, or the frame shown.
int64_t base_frame(const Session& s, const SeekTarget& t)
{
    if (t.frame >= 0) return t.frame;
    if (s.shown_frame >= 0) return s.shown_frame;
    return s.shown_ms / seek_frame_ms;
}

int32_t base_position(const Session& s, const SeekTarget& t)
{
    if (t.frame >= 0 && t.frame < s.store->frames()) return s.store->positions[static_cast<size_t>(t.frame)];
    return s.shown_position;
}

void set_paused(Session& s, bool paused, int64_t now_ms)
{
    if (paused == s.paused) return;
    s.paused = paused;
    if (paused)
        s.paused_at_ms = now_ms;
    else
        s.clock_start_ms += now_ms - s.paused_at_ms;  // the loop's clock did not run meanwhile
    hold_sound(s, paused);
}

void changed_controls(Session& s)
{
    if (s.host.controls_changed) s.host.controls_changed(s.host.context, s.controls);
}

// Acts on the presses since the last frame. Steps add up: five presses of Right are five scenes
// on, and the seek they lead to is made once. True when a seek was asked for.
bool act_on_presses(Session& s, int64_t now_ms)
{
    SeekTarget t;
    if (s.pending_frame >= 0) t.frame = s.pending_frame;
    for (int32_t i = 0; i < s.press_count; ++i) {
        const auto [action, arg] = s.presses[static_cast<size_t>(i)];
        switch (action) {
        case Action::pause: set_paused(s, !s.paused, now_ms); break;
        case Action::previous_scene:
        case Action::next_scene: {
            const int32_t p = neighbour_window(base_position(s, t), action == Action::next_scene ? 1 : -1);
            if (p < 0) break;  // past the last window
            const int64_t k = frame_at_position(*s.store, p);
            if (k >= 0) t.frame = k;
            break;
        }
        case Action::seconds_back:
        case Action::seconds_forward: {
            const int64_t ms = t.frame >= 0 ? t.frame * seek_frame_ms : s.shown_ms;
            const int64_t to = ms + (action == Action::seconds_forward ? seek_step_ms : -seek_step_ms);
            t.frame = std::max<int64_t>(0, to) / seek_frame_ms;
            break;
        }
        case Action::frame_back:
        case Action::frame_forward:
            if (!s.paused) break;
            if (t.frame < 0 && s.shown_frame < 0)  // between two frames of the 50 fps run
                t.frame = action == Action::frame_forward ? s.shown_ms / seek_frame_ms + 1
                                                          : (s.shown_ms + seek_frame_ms - 1) / seek_frame_ms - 1;
            else
                t.frame = base_frame(s, t) + (action == Action::frame_forward ? 1 : -1);
            t.frame = std::max<int64_t>(t.frame, 0);
            break;
        case Action::to_start: t.frame = 0; break;
        case Action::to_frame: t.frame = std::max(arg, 0); break;
        case Action::to_tenth:
            if (s.store->positions_complete) t.frame = s.store->frames() * std::clamp(arg, 0, 9) / 10;
            break;
        case Action::display: s.display_on = !s.display_on; break;
        case Action::reduce_flashing:
            // From the frame shown on, what the other mode's whole run shows: a seek to it.
            s.settings.reduce_flashing = !s.settings.reduce_flashing;
            t.frame = base_frame(s, t);
            break;
        default: break;
        }
    }
    s.press_count = 0;
    if (t.frame >= 0 && t.frame != s.pending_frame) seek(s, t.frame, now_ms);
    return t.frame >= 0;
}

// The sample a live frame is drawn for: the one heard when it is shown, the av offset taken off;
// never before the frame shown (a larger offset holds the picture until the sound catches up) nor
// before the sound's restart.
int64_t frame_sample(const Session& s, int64_t heard_sample)
{
    const int64_t offset = static_cast<int64_t>(s.settings.av_offset_ms) * rate / 1000;
    return std::max({heard_sample - offset, s.floor_sample, s.shown_sample});
}

// After a frame: the end of the demo (or of --to), a loop, or a quit.
void after_frame(Session& s, int64_t now_ms)
{
    const bool past = s.shown_position > last_position || s.shown_position > s.settings.to_position ||
                      s.shown_ms > s.settings.to_ms;
    if (s.controls.quit_requests != 0) {
        s.ended = true;
    } else if (past) {
        if (s.settings.loop)
            seek(s, s.settings.from_frame >= 0 ? s.settings.from_frame : 0, now_ms);
        else
            s.ended = true;
    }
}

}  // namespace

void session_on_pass(Session& s, SnapshotPass& pass, const SessionHost& host, int32_t lead_samples)
{
    s.store = &pass.store;
    s.pass = &pass;
    s.host = host;
    s.settings.drive = SoundDrive::pumped;
    s.settings.lead_samples = lead_samples;
}

void session_start(Session& s, int64_t now_ms)
{
    flash_guard_reset();
    s.started = true;
    s.ended = false;
    s.paused = s.settings.paused;
    s.press_count = 0;
    s.pending_frame = -1;
    s.clock_start_ms = now_ms;
    s.paused_at_ms = now_ms;
    s.live.context = &s;
    s.live.audio_out = forward_sound;
    // The sound rendered ahead here starts as a 50 fps run does; a snapshot of it is the start.
    if (s.settings.from_frame >= 0 || s.settings.drive == SoundDrive::pumped) {
        seek(s, std::max<int64_t>(s.settings.from_frame, 0), now_ms);
    } else {
        s.shown_sample = -1;
        s.floor_sample = 0;
        s.shown_frame = -1;
        if (s.paused) hold_sound(s, true);
    }
    show_display(s, now_ms);
}

void session_press(Session& s, Action action, int32_t arg)
{
    switch (action) {
    case Action::volume_up: session_button(s, button_volume_up); return;
    case Action::volume_down: session_button(s, button_volume_down); return;
    case Action::clock_up: session_button(s, button_clock_up); return;
    case Action::clock_down: session_button(s, button_clock_down); return;
    case Action::quit: session_button(s, button_quit); return;
    // The keys stop at the limits the command line takes.
    case Action::av_offset_down:
        s.settings.av_offset_ms = std::max(s.settings.av_offset_ms - av_offset_step_ms, -max_av_offset_ms);
        return;
    case Action::av_offset_up:
        s.settings.av_offset_ms = std::min(s.settings.av_offset_ms + av_offset_step_ms, max_av_offset_ms);
        return;
    case Action::fullscreen:
    case Action::screenshot:
    case Action::captions:
        if (s.host.host_action) s.host.host_action(s.host.context, action);
        return;
    default: break;
    }
    if (s.press_count < static_cast<int32_t>(s.presses.size())) s.presses[static_cast<size_t>(s.press_count++)] = {action, arg};
}

void session_button(Session& s, int32_t button)
{
    apply_button(s.controls, button);
    changed_controls(s);
}

void session_set_volume(Session& s, int32_t volume)
{
    s.controls.mixer_left = s.controls.mixer_right = std::clamp(volume, 0, 99);
    changed_controls(s);
}

void session_pump(Session& s, int64_t until)
{
    while (offline_rendered(s.live) < until) offline_render_buffer(s.live);
}

bool session_frame(Session& s, int64_t now_ms, int64_t heard_sample)
{
    if (!s.started || s.ended) return false;
    const bool keys = s.press_count > 0;
    const bool sought = act_on_presses(s, now_ms);
    if (keys) show_display(s, now_ms);
    if (s.pending_frame >= 0) {
        // The pass goes on while a seek waits for it; the picture stays meanwhile.
        snapshot_pass_extend(*s.pass, s.pending_frame, s.settings.pending_step, true);
        if (s.store->reaches(s.pending_frame)) seek_now(s, s.pending_frame, now_ms);
        return true;
    }
    const bool quitting = s.controls.quit_requests != 0;
    // A seek has shown its frame of the 50 fps run: the live frames follow from the next one on.
    if ((s.paused || sought) && !quitting) return true;

    int64_t sample;
    int32_t position;
    int32_t ms;
    if (s.settings.in_step) {
        sample = frame_sample(s, heard_sample);
        if (s.settings.drive == SoundDrive::pumped) session_pump(s, sample + s.settings.lead_samples);
        position = audio::position_at_sample(sample);
        ms = ms_of_sample(sample);
    } else {
        // As the demo always drew it: the position the mixer has reached, the loop's clock.
        ms = static_cast<int32_t>((s.paused ? s.paused_at_ms : now_ms) - s.clock_start_ms);
        sample = sample_at_ms(ms);
        if (s.settings.drive == SoundDrive::pumped) session_pump(s, sample + s.settings.lead_samples);
        position = replayer::music_position();
    }
    present(s, frame_compute(position, ms).first(base::frame_bytes), position, ms);
    s.shown_sample = sample;
    s.shown_position = position;
    s.shown_ms = ms;
    s.shown_frame = -1;
    after_frame(s, now_ms);
    return !s.ended;
}

SessionView session_view(const Session& s, int64_t now_ms)
{
    const SceneWindowInfo* w = window_at(s.shown_position);
    return {
        .time_ms = s.shown_ms,
        .total_ms = demo_length_ms(*s.store),
        .position = s.shown_position,
        .scene = w ? w->name : "end",
        .volume = (s.controls.mixer_left + s.controls.mixer_right) / 2,
        .av_offset_ms = s.settings.av_offset_ms,
        .paused = s.paused,
        .reduced_flashing = s.settings.reduce_flashing,
        .display = s.display_on || s.paused || now_ms < s.display_until_ms,
        .frame_sample = s.shown_sample,
    };
}

int32_t demo_length_ms(const SnapshotStore& store)
{
    return store.positions_complete ? static_cast<int32_t>(store.frames() * seek_frame_ms) : 0;
}

}  // namespace core
