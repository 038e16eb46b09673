// Places in the demo as a viewer names them: a time, a music position or a scene.
//
// The spelling, the same for the demo, the capture tool and the page's links: a time has a colon,
// a decimal point or a trailing "s" (83.5, 83s, 1:23, 1:23.5, 0:05); a bare whole number is a
// music position, order x 100 + row (1800); anything else is a scene's name, in any case
// (gallery, Film-Loop).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/seek.h"
#include "core/timeline.h"

namespace core {

struct Target {
    enum class Kind { none, time, position, scene };
    Kind kind = Kind::none;
    int64_t ms = 0;                         // time
    int32_t position = 0;                   // position: 0 .. 2999
    const SceneWindowInfo* scene = nullptr;  // scene
};

// A time: "S", "S.F", "Ss", "M:SS", "M:SS.F", "H:MM:SS" (minutes and seconds after a colon below
// 60); false for anything else. Milliseconds, rounded down.
bool parse_time_ms(std::string_view text, int64_t& ms);

// A target by the spelling above; false with `why` (what the text would have to be) otherwise.
bool parse_target(std::string_view text, Target& target, std::string& why);

// The frame of the 50 fps run a target starts at: the frame on screen at a time, the first frame
// at or above a position or a scene's first position. -1 for none, or while unknown.
int64_t target_start_frame(const SnapshotStore& store, const Target& target);

// Where a run that ends at a target ends: after the first frame above `position` or later than
// `ms` (a scene: above its last position). The whole demo for none.
struct TargetEnd {
    int32_t position = last_position;
    int64_t ms = INT64_MAX;
};
TargetEnd target_end(const Target& target);

// How a target reads back, for messages: "1:23.5", "position 1800", "gallery".
std::string target_text(const Target& target);

}  // namespace core
