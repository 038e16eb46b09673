// The demo run with exact clocks and no devices: what the window would show and play, frame by
// frame, for the capture tool, the tests and seeking.
//
// Start-up runs as in the demo, with the sound driver of mode 2 (44100 Hz, signed 16-bit mono)
// installed without a device. The audio callback then renders 2048-sample buffers in sequence,
// as SDL's audio thread would ask for them, and frame k is drawn at k x 1000 / fps milliseconds
// after the audio has been rendered up to that moment. Two runs give the same bytes.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/controls.h"
#include "core/engine.h"

namespace core {

constexpr int32_t offline_sample_rate = tick_sample_rate;
constexpr int32_t offline_buffer_samples = 2048;  // one callback, as SDL asks for it

// elapsed_ms of frame k at fps frames per second: k x 1000 / fps, truncated.
int32_t frame_elapsed_ms(int64_t frame, int32_t fps);

// The index of the sample that plays at elapsed_ms: ms x 44100 / 1000, truncated.
int64_t sample_at_ms(int64_t ms);

// How many callbacks have run once the audio is rendered up to elapsed_ms: the callback holding
// that moment's sample has run, and at least one has (the start-up wait for the first row needs one).
int64_t callbacks_needed(int32_t elapsed_ms);

// The start-up steps of a run whose sound no device takes (the offline run, the window without
// sound): the driver of mode 2 installed without a device, the replayer's clock set to tick_rate
// with nothing running it, and one buffer rendered as a device would ask for it (what start-up
// waits with until the first row plays).
void deviceless_select_audio();
void deviceless_start_clock();
void deviceless_render(std::span<int16_t, offline_buffer_samples> block);

struct OfflineRun {
    int32_t fps = 50;
    // Receives every rendered buffer, in order (may be null).
    void* context = nullptr;
    void (*audio_out)(void* context, std::span<const int16_t> samples) = nullptr;

    // After each frame: its number (from 0), time and position.
    int64_t frame = -1;
    int32_t elapsed_ms = 0;
    int32_t position = 0;
    int64_t callbacks = 0;  // buffers rendered so far; sample n of the run is in buffer n / 2048
    ControlState controls;
    std::array<int16_t, offline_buffer_samples> block{};
};

// Resets the engine and runs the demo's start-up for an offline run (fps and the audio sink set
// by the caller). Every earlier run's state is gone afterwards.
void offline_start(OfflineRun& run);

// Renders the audio up to the next frame's moment, then draws that frame exactly as the main loop
// does. Returns the presented 320x200 frame; run.frame, elapsed_ms and position describe it.
std::span<const uint8_t> offline_next_frame(OfflineRun& run);

// Draws frames until the first at or above target_position (or the demo's last frame); returns it.
std::span<const uint8_t> offline_run_to(OfflineRun& run, int32_t target_position);

// Seeking runs the engine as the capture tool does by default, at 50 frames a second, so that a
// run started anywhere shows what a recording of the whole demo shows there.
constexpr int32_t seek_fps = 50;
constexpr int32_t seek_frame_ms = 1000 / seek_fps;  // exact: frame k shows from k x 20 ms

// The samples of the buffer rendered last, from the moment of the frame drawn last on: what a
// device that takes over at that frame plays first, before the buffers the callback renders next.
std::span<const int16_t> offline_rest_of_buffer(const OfflineRun& run);

// Where the sound of a recording of frames up to last_frame ends, in samples from the run's
// first: frame last_frame is shown until the next frame's moment, and the sound may run on at
// most one frame past that, never past what was rendered.
int64_t offline_sound_end(int64_t last_frame, int32_t fps, int64_t rendered);

// A recording that stops after last_frame: renders buffers until the sound covers that frame's
// time on screen, and returns offline_sound_end for what was rendered then.
int64_t offline_finish_sound(OfflineRun& run, int64_t last_frame);

// The samples rendered so far.
inline int64_t offline_rendered(const OfflineRun& run) { return run.callbacks * offline_buffer_samples; }

// Renders one more audio buffer.
void offline_render_buffer(OfflineRun& run);

// Whether the demo ends after the frame last drawn (its position is above 2999).
bool offline_finished(const OfflineRun& run);

}  // namespace core
