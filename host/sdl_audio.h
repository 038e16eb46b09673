// The SDL side of the audio output: the SDL driver's device, the mode selection that opens it,
// and the clocks SDL runs. Everything else of the audio output works without SDL (audio/).
#pragma once
#include <cstdint>
#include <span>

#include "core/output_clock.h"

namespace host {

// Opens the SDL audio device (paused) at rate: signed 16-bit mono at 44100 and above, unsigned
// 8-bit mono below, 2048-sample buffers, the audio callback as callback. 1 on success; on failure
// nothing is installed and the driver's error text is set.
int32_t sdl_driver_open(int32_t rate);

// Installs the driver of a mode: 0 the null driver with the timer clock, 1 SDL at 22050 Hz unsigned
// 8-bit, 2 SDL at 44100 Hz signed 16-bit (the demo's). Returns 1 when that driver was installed.
// For any other mode, or when the device does not open, returns 0 after falling back to the null
// driver and mode 0, so that the music (and with it the demo's timeline) still runs, silently.
int32_t select_mode(int32_t mode);

// Starts the replayer's clock: sets the tick rate, then unpauses the audio device (modes 1, 2)
// or starts an SDL timer calling the replayer every 1000 / tick_rate ms (mode 0).
void music_start(int32_t tick_rate);

// Stops (true) or restarts (false) what runs the replayer: the SDL device's callbacks in modes 1
// and 2, the timer in mode 0. Once it returns true, nothing runs the replayer or the mixer until
// the restart, so the main thread may change them (seeking); a restart resumes from where they are,
// and the device report waits for the device to take its next buffer.
void music_hold(bool held);

// After a seek, while the music is held: the device plays `staged` (the rest of a buffer rendered
// before the seek) before anything the callback renders next, and counts the samples it is handed
// from `first` on (the sound's numbering of the first staged sample).
void restart_output(int64_t first, std::span<const uint8_t> staged);

// What the device has been handed and when it last took a buffer (any thread).
core::DeviceReport device_report();

}  // namespace host
