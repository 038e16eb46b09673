// The viewing session, one for every live host (the window, the page): starting, pausing, seeking,
// the scene and second steps, looping, the volume and the picture's offset against the sound, and
// which moment each frame is drawn for. The hosts deliver the viewer's keys, say which sample of
// the sound is being heard, show the frames and play the sound; everything else is here.
//
// Each frame is drawn for the sample the listener hears when the frame reaches the screen: its
// music position is the one the tick holding that sample left (audio::position_at_sample) and its
// elapsed_ms is that sample's time, so the picture shows what is heard however much sound is
// queued ahead. A seek restores the nearest snapshot of the 50 fps run and runs to its frame, so
// that the frame and the sound from there on are those of a recording of the whole demo.
#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <span>

#include "core/controls.h"
#include "core/keys.h"
#include "core/offline.h"
#include "core/seek.h"
#include "core/video.h"

namespace core {

// Who renders the sound.
enum class SoundDrive {
    device,  // the sound device's own thread runs the audio callback (the window with sound)
    pumped,  // the session renders it ahead on its own thread and hands it to the host (the page,
             // and a run without sound, whose sound nobody plays)
};

struct SessionHost {
    void* context = nullptr;
    // Shows a 320x200 frame with its palette.
    void (*present)(void* context, std::span<const uint8_t> frame, const PaletteBytes& palette) = nullptr;
    // The sound stops at once where it is (true), or goes on (false).
    void (*sound_hold)(void* context, bool held) = nullptr;
    // After a seek, before the sound goes on: what was queued is dropped, and the sound goes on
    // from sample `first`, `staged` first (the rest of the buffer that holds the frame's moment).
    void (*sound_restart)(void* context, int64_t first, std::span<const int16_t> staged) = nullptr;
    // Pumped sound: the next buffer the callback rendered, to be played after what is queued.
    void (*sound_play)(void* context, std::span<const int16_t> samples) = nullptr;
    // The volume, the CPU clock and the quit count changed (a key or a button).
    void (*controls_changed)(void* context, const ControlState& controls) = nullptr;
    // An action the host carries out itself (fullscreen, a screenshot, the captions' text).
    void (*host_action)(void* context, Action action) = nullptr;
};

struct SessionSettings {
    SoundDrive drive = SoundDrive::pumped;
    // true: each frame drawn for the sample heard when it is shown. false (the handheld's default):
    // for the music position the mixer has reached and the loop's clock, as the demo always drew it.
    bool in_step = true;
    int64_t from_frame = -1;        // -1: the plain start-up; else start at this frame
    int32_t to_position = 2999;     // end (or loop) after the first frame above it,
    int64_t to_ms = std::numeric_limits<int64_t>::max();      // or later than this
    bool loop = false;
    bool paused = false;            // start paused
    int32_t av_offset_ms = 0;       // the sound arrives this much later than it is handed over
    int32_t lead_samples = 4096;    // pumped sound: how far ahead of what is heard it is rendered
    bool reduce_flashing = false;   // frames shown through the flash guard
    int32_t pending_step = 2 * snapshot_interval;  // frames of the pass per frame while a seek waits
};

// How long the on-screen display stays after a key.
constexpr int32_t display_after_key_ms = 2000;

struct Session {
    SessionSettings settings;
    SessionHost host;
    const SnapshotStore* store = nullptr;  // the compiled-in store, or the pass's
    SnapshotPass* pass = nullptr;          // builds the store where none is compiled in (the page)

    ControlState controls;
    OfflineRun live;       // the live sound's counters: buffers rendered, the last buffer
    bool started = false;
    bool paused = false;
    bool ended = false;
    bool display_on = false;       // the on-screen display held on by its key
    int64_t display_until_ms = 0;  // ... or shown until then after a key

    // The frame shown: the sample it was drawn for (-1 before the first), its position and time;
    // and its frame of the 50 fps run when it is one (after a seek or a frame step), else -1.
    int64_t shown_sample = -1;
    int32_t shown_position = 0;
    int32_t shown_ms = 0;
    int64_t shown_frame = -1;
    int64_t floor_sample = 0;      // frames are never drawn for an earlier sample than this

    // The loop's clock for in_step false: milliseconds since the loop started, stopped while paused.
    int64_t clock_start_ms = 0;
    int64_t paused_at_ms = 0;

    // Keys pressed since the last frame, in order: every one counts.
    struct Press {
        Action action;
        int32_t arg;
    };
    std::array<Press, 64> presses{};
    int32_t press_count = 0;

    // A seek that waits for the pass to reach its frame (the page), and where it goes.
    int64_t pending_frame = -1;
};

// A session on a snapshot pass (the page, the handheld): the store the pass makes, the host's
// operations, the sound pumped lead_samples ahead of what is heard. The rest is left as it is.
void session_on_pass(Session& s, SnapshotPass& pass, const SessionHost& host, int32_t lead_samples);

// Starts the session: the plain start-up (engine_start, done by the host before) or a seek to
// settings.from_frame. now_ms: the host's clock.
void session_start(Session& s, int64_t now_ms);

// A key or button: queued, acted on at the next frame. Volume and clock act at once.
void session_press(Session& s, Action action, int32_t arg = 0);

// One of the handheld's buttons (joystick button index): its effect on the controls, after which
// the volume and clock are written again whatever the button (controls_changed).
void session_button(Session& s, int32_t button);

// One display frame: the presses acted on (a run of scene or second steps is one seek to where
// they all lead), the sound topped up (pumped), and unless paused the frame drawn for
// heard_sample (the sample the listener hears when this frame reaches the screen, before the
// av offset) and presented. Returns false once the session has ended (the demo's end or a quit).
bool session_frame(Session& s, int64_t now_ms, int64_t heard_sample);

// Sets the volume, 0 to 99 (the page's slider); acts at once, like the volume keys.
void session_set_volume(Session& s, int32_t volume);

// Renders pumped sound until it reaches `until` samples (the sound's numbering).
void session_pump(Session& s, int64_t until);

// What the on-screen display and the page show.
struct SessionView {
    int32_t time_ms;        // of the frame shown
    int32_t total_ms;       // the demo's length (0 while unknown)
    int32_t position;
    const char* scene;      // its window's name, or "end"
    int32_t volume;         // 0 .. 99
    int32_t av_offset_ms;
    bool paused;
    bool reduced_flashing;  // the reduced-flash mode is on
    bool display;           // the on-screen display is to be shown now
    int64_t frame_sample;   // the sample the frame shown was drawn for
};
SessionView session_view(const Session& s, int64_t now_ms);

// The demo's length in milliseconds: its last frame's time at 50 frames a second plus that frame.
int32_t demo_length_ms(const SnapshotStore& store);

}  // namespace core
