// Audio mode selection and the clock that drives the replayer.
#pragma once
#include <cstdint>

namespace audio {

// Prints an empty prompt line, reads one word from standard input and installs
// the matching sound driver; 1 when a driver is installed.
int32_t sound_select_mode();

// Starts the replayer's clock at tick_rate ticks per second.
void music_start(int32_t tick_rate);

}  // namespace audio
