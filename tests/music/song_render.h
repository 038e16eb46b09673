// The whole song rendered through the demo's own audio path (offline, 44100 Hz, 54 ticks per second).
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace music_test {

struct RenderedSong {
    std::vector<int16_t> samples;        // mono, 44100 Hz, up to the first tick at position 3000
    std::map<int32_t, std::size_t> row_start;  // music position -> sample index where that row starts
    int32_t end_position = 0;             // the position that ended the render
};

// Renders from the start until music_position() exceeds 2999 (as the demo ends), or `max_seconds`.
// With MORLAVEX_MUSIC_WAV set in the environment, also writes the render to that WAV file.
const RenderedSong& rendered_song();

}  // namespace music_test
