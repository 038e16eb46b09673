// The Amiga period table: 16 finetune rows of 85 periods, lowest note first.
#pragma once
#include <cstdint>

namespace replayer {

// period_table[finetune][note]: rows 0..7 are finetunes 0..+7, rows 8..15 are -8..-1 (eighths of
// a semitone). Index 0 is the lowest note, 83 the highest; 84 repeats 83 ("no note").
extern const uint16_t period_table[16][85];

constexpr int32_t period_min = 27;    // the smallest entry of the table
constexpr int32_t period_max = 3628;  // the largest entry of the table
constexpr int32_t no_note = 84;

}  // namespace replayer
