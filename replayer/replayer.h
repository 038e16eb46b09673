// The module replayer: loading, the tick engine and the song position.
#pragma once
#include <cstdint>

namespace replayer {

// Parses the module image in place and resets the replayer; 1 on success, 0 on failure.
int32_t music_load(uint8_t* image);

// order x 100 + row; -37 before the first tick, 0 when no module is loaded.
// Safe to call from any thread.
int32_t music_position();

// Returns the replayer to its state before any load (for tests).
void replayer_reset();

}  // namespace replayer
