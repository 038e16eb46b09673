// morlavex-capture: the demo recorded frame-exactly, with the two clocks replaced by exact ones.
// The run is here; its command line, ffmpeg, the programs it starts and its timed text have
// files of their own.
#pragma once
#include <cstdint>
#include <string>

#include "core/offline.h"
#include "core/timeline.h"
#include "tools/capture_args.h"
#include "tools/ffmpeg.h"
#include "tools/process.h"
#include "tools/timed_text.h"

namespace capture {

constexpr int32_t sample_rate = core::offline_sample_rate;
constexpr int32_t end_position = core::last_position;  // the demo ends after the frame above this position

// The progress line: a bar, the position, the frames so far and an estimate of the time
// left, from how far the position (or, with a time limit, the clock) has come; end_ms < 0 for no
// time limit.
std::string progress_text(int32_t position, int32_t to, int32_t elapsed_ms, int64_t end_ms,
                          int64_t frames, double wall_seconds);

// The audio that goes with frames first .. last of a run at fps: from the first frame's moment
// to no more than one frame past the end of the last frame, whatever the callbacks rendered
// beyond; so audio and video end within one frame of each other. `rendered` is the number of
// samples the callbacks produced. Returns the sample range [begin, end).
struct SampleRange {
    int64_t begin;
    int64_t end;
};
SampleRange audio_for_frames(int64_t first, int64_t last, int32_t fps, int64_t rendered);

// The whole run; returns the process exit status.
int run(const Options& options);

}  // namespace capture
