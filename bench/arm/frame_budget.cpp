// Frames of the whole demo, one getpid() marker after each, for counting instructions per frame.
// Prints "window position" per frame on stdout; the instruction counter logs one line per marker.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/demo.h"
#include "core/frame.h"

namespace {

// The scene windows by first position, as the timeline evaluates them.
const char* window_name(int32_t p)
{
    if (p < 232) return "0-231_band";
    if (p < 300) return "232-299_still";
    if (p < 700) return "300-699_lookup";
    if (p < 1100) return "700-1099_panorama";
    if (p < 1300) return "1100-1299_shapes";
    if (p < 1800) return "1300-1799_two_layer";
    if (p < 2000) return "1800-1999_gallery";
    if (p < 2200) return "2000-2199_gallery_glow";
    if (p < 2400) return "2200-2399_sequence";
    if (p < 2800) return "2400-2799_film_loop";
    return "2800-2999_closing_band";
}

}  // namespace

int main(int argc, char** argv)
{
    // Frame k is drawn at k * step_ms; the position follows the music at 54 ticks per
    // second and 6 ticks per row, 64 rows to an order.
    int32_t step_ms = argc > 1 ? std::atoi(argv[1]) : 20;
    int32_t last_position = argc > 2 ? std::atoi(argv[2]) : 2999;
    if (step_ms <= 0) step_ms = 20;

    core::frame_reset();
    core::engine_prepare();
    getpid();  // start-up is counted apart from the frames

    for (int64_t k = 0;; ++k) {
        int64_t elapsed = k * step_ms;
        int64_t rows = elapsed * 9 / 1000;
        int32_t position = static_cast<int32_t>((rows / 64) * 100 + rows % 64);
        if (position > last_position) break;
        core::frame_compute(position, static_cast<int32_t>(elapsed));
        std::printf("%s %d\n", window_name(position), position);
        getpid();
    }
    return 0;
}
