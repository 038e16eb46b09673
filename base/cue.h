// A timed cue of a schedule: started by the music position, then timed by the clock.
#pragma once
#include <cstdint>

namespace base {

constexpr int32_t cue_not_started = -1;

// start_ms: -1 until the music reaches start_position, then the elapsed_ms of that frame.
// A schedule may give it other negative values of its own (a finished palette fade is -2).
struct Cue {
    int32_t start_position;
    int32_t duration_ms;
    int32_t start_ms;
};

// One frame of a cue: starts it when the position has come; true while it has started and its
// schedule has not marked it finished, with its age (elapsed_ms - start_ms) in age. A cue stays
// started once it is: a later frame at a lower position does not stop it.
inline bool cue_started(Cue& cue, int32_t music_position, int32_t elapsed_ms, int32_t& age)
{
    if (music_position >= cue.start_position && cue.start_ms == cue_not_started) cue.start_ms = elapsed_ms;
    if (cue.start_ms < 0) return false;
    age = elapsed_ms - cue.start_ms;
    return true;
}

}  // namespace base
