// Which sample of the sound the listener hears at a given moment, from what a sound device tells:
// how many samples it has been handed, and when it last took a buffer. Samples are counted as in
// a recording of the whole demo (the first sample of the music is 0).
#pragma once
#include <cstdint>

namespace core {

// What the sound device's thread records each time it takes a buffer.
struct DeviceReport {
    int64_t handed = 0;  // samples handed over so far, the buffer just taken included
    int64_t at_us = 0;   // when it took that buffer (a steady clock, microseconds)
    bool taken = false;  // it has taken a buffer since the sound (re)started
};

// The device plays the buffer it just took after the one it holds, which starts to be heard as
// it takes the new one; from then on the sound runs at `rate`. What it does not tell (the sound
// system's own latency beyond that buffer) is the av offset the session takes off.
struct OutputClock {
    int32_t rate = 44100;
    int32_t buffer = 2048;  // the device's buffer, in samples
    int64_t start = 0;      // where the sound (re)started: no sample before it is heard
};

// The sample heard at now_us: the start of the buffer before the one just taken, plus the time
// since it was taken, never beyond the start of the buffer just taken (a device that has not asked
// for more has not played more) nor before `start`. Before the device has taken a buffer: start.
int64_t heard_sample(const OutputClock& clock, const DeviceReport& report, int64_t now_us);

// A clock without a device (no sound): the sample heard at now_us when `sample` was heard at
// `at_us` and the sound has run at `rate` since.
int64_t wall_sample(int32_t rate, int64_t sample, int64_t at_us, int64_t now_us);

// How long a frame takes to reach the screen: one display refresh, estimated from the time
// between the frames shown. Each interval, held to 5 to 50 ms, moves the estimate an eighth of the
// way towards it (integer division, towards zero). After a pause, `last_us` is set to 0: the
// pause is no refresh interval.
struct RefreshEstimate {
    int64_t refresh_us = 1000000 / 60;
    int64_t last_us = 0;  // when the last frame was shown; 0 for none
};
void refresh_frame_shown(RefreshEstimate& estimate, int64_t now_us);

}  // namespace core
