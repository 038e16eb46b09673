// The demo's one sequence of pseudo-random numbers: the C library's rand() as glibc gives it,
// never seeded (the same as seeded with 1), computed here so that every build and platform
// draws the same numbers.
//
// Who draws, in the order of a run (all on the main thread):
//   - the replayer, when it is reset to play (pt_init, from music_load): 64 numbers for the
//     random vibrato and tremolo waveform;
//   - the shape animation's set-up: 32 numbers, x then y for each of the 16 trails;
//   - the lookup-map scenes' blackouts: one number whenever more than 30 ms have passed since
//     the last draw, from position 648 and from position 1748 on.
// Every frame and every sample therefore depends on this order; a tool that runs the engine
// again from the start resets the sequence first.
#pragma once
#include <array>
#include <cstdint>

#include "base/state_region.h"

namespace base {

// glibc's additive feedback generator (its default TYPE_3): r[i] = r[i - 3] + r[i - 31] modulo
// 2^32, returning r[i] >> 1, after 310 numbers discarded from a state filled from the seed. The 31
// words are a ring: `front` is the word that receives the sum, `rear` the one added to it.
struct RandomState {
    std::array<uint32_t, 31> words{};
    int32_t front = 3;
    int32_t rear = 0;
};

// The next number, 0 .. 2147483647, as rand() returns it.
int32_t random_next();

// Back to the start of the sequence, as if the program had just begun (seed 1).
void random_reset();

// Starts the sequence from another seed, as srand() does (for tests).
void random_seed(uint32_t seed);

// Where the sequence stands, for snapshots of a run.
StateRegion random_state_region();

}  // namespace base
