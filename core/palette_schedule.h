// The palette schedule: timed cross-fades between the palettes, started by the music position.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "base/cue.h"
#include "base/state_region.h"

namespace core {

// One timed cross-fade from its cue's start position, over its duration. start_ms: -1 not
// started, >= 0 running since then, -2 finished.
struct PaletteFade : base::Cue {
    const uint8_t* from;  // 768 bytes; null marks the end of the schedule
    const uint8_t* to;
};

constexpr int32_t palette_fade_count = 59;
constexpr int32_t fade_not_started = base::cue_not_started;
constexpr int32_t fade_finished = -2;

// The all-black palette the schedule fades from and to (it is not a stored asset).
extern const std::array<uint8_t, 768> palette_black;

// The working copy: 59 fades and the terminating entry. Tests may rewrite it after a reset.
std::span<PaletteFade, palette_fade_count + 1> palette_schedule();

// The palette a running fade fills before uploading it.
const std::array<uint8_t, 768>& fade_palette();

// Blends two palettes at the given age of a fade of duration d (0 <= age < d): each byte is
// from * (d - age) / d + to * age / d, each quotient truncated on its own.
void blend_palettes(std::span<uint8_t, 768> out, const uint8_t* from, const uint8_t* to, int32_t age, int32_t d);

// Makes the working copy of the schedule (every start time -1).
void palette_schedule_reset();
// The working copy and the fade palette, for snapshots of a run.
base::StateRegion palette_schedule_state_region();

// One step per frame: starts the fades whose position has come and uploads the blended palette.
void palette_step(int32_t music_position, int32_t elapsed_ms);

}  // namespace core
