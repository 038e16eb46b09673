// The module replayer: the tick engine, its effects and the song position.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "base/state_region.h"

namespace replayer {

struct ChannelState {
    int32_t period;
    int32_t target_period;
    int32_t portamento_speed;
    int32_t glissando;
    int32_t note;
    int32_t finetune;
    int32_t sample;
    int32_t volume;
    int32_t panning;
    int32_t vibrato_position, vibrato_depth, vibrato_speed;
    int32_t tremolo_position, tremolo_depth, tremolo_speed;
    int32_t pattern_delay;
    int32_t loop_row, loop_count;
};

struct ReplayerState {
    int32_t speed;
    int32_t tick;
    // The two words behind music_position: written only by the thread that ticks the replayer,
    // read by the main thread once per frame without a lock.
    std::atomic<int32_t> row;
    std::atomic<int32_t> order_position;
    int32_t break_row;
    int32_t current_pattern;
    int32_t playing_order;  // the order the current row was read from (B does not change it)
    int32_t playing_row;    // the row being played (D, B and E6 do not change it)
    int32_t song_wraps;     // times play passed the song's end and went on at the restart position
    const uint8_t* current_row;
    const int16_t* vibrato_waveform;
    const int16_t* tremolo_waveform;
    int16_t ramp_wave[64];
    int16_t random_wave[64];
    uint8_t default_panning[32];
    ChannelState channels[32];
};

extern const int16_t sine_wave[64];
extern const int16_t square_wave[64];

ReplayerState& replayer_state();
// The same, for snapshots of a run.
base::StateRegion replayer_state_region();

// Loads the module image of size bytes (decoded in place, so loaded once) and resets the
// replayer; 1 on success, 0 on failure (see module.h for last_error). The position becomes 0.
int32_t music_load(uint8_t* image, std::size_t size);

// The same for an image that music_load has loaded before in this process (its patterns are
// already decoded in place): the header is read, the samples registered and the replayer reset.
int32_t music_load_module(uint8_t* image, std::size_t size, bool patterns_decoded);

// order x 100 + row; -37 after a load until the first tick, 0 when no module is loaded.
// Safe to call from any thread.
int32_t music_position();

// Resets the replayer to play the loaded module from its start (order -1, row 63, speed 6).
void pt_init();

// Plays one tick: advances tick and row and sends the row's notes and effects to the driver.
void pt_tick();

// Returns the replayer and the module to their state before any load (for tests and tools).
void replayer_reset();

}  // namespace replayer
