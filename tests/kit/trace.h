// Per-tick traces of this replayer and of libxmp on the same module image, for comparisons.
#pragma once
#include <cstdint>
#include <vector>

namespace modtest {

struct TraceStep {
    int order;
    int row;
    bool operator==(const TraceStep&) const = default;
};

// This replayer on a copy of image, null driver: the (order, row) being played on each of ticks
// ticks, taken when the row's first tick begins processing (so before its own B, D or E6 act).
std::vector<TraceStep> engine_played_trace(const std::vector<uint8_t>& image, int ticks);
// music_position after each of ticks ticks, split into (position / 100, position % 100).
std::vector<int> engine_position_trace(const std::vector<uint8_t>& image, int ticks);

// libxmp in ProTracker mode, one xmp_play_frame per tick: (pos, row) of each frame played.
std::vector<TraceStep> xmp_trace(const std::vector<uint8_t>& image, int ticks);

// libopenmpt, repeating the song for ever, read a millisecond at a time for ms milliseconds:
// (order, row) each time the row changes (rows last at least 9.8 ms, so none is missed).
std::vector<TraceStep> openmpt_rows(const std::vector<uint8_t>& image, int ms);

}  // namespace modtest

namespace modtest {

// What channel 0 does on each tick: the period in force (rounded), the volume in force and
// whether a note (re)started from its offset on that tick.
struct VoiceTick {
    int period;
    int volume;
    bool started;
    bool period_sent = false;  // this replayer only: whether the tick sent a period
    bool volume_sent = false;  // and a volume
};

std::vector<VoiceTick> engine_voice_trace(const std::vector<uint8_t>& image, int ticks);
// libxmp: period / 4096 rounded, the channel volume, and a start where the sample position went
// back (or sits at 0 on the first tick, or lands on restart_offset).
std::vector<VoiceTick> xmp_voice_trace(const std::vector<uint8_t>& image, int ticks, unsigned restart_offset);

}  // namespace modtest
