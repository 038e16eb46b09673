// Nanoseconds per frame for each scene window, drawn through the whole frame pipeline
// (palette, scene, captions and grain) at the clock and positions the music gives them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "core/engine.h"
#include "core/frame.h"

namespace {

// The music runs 9 rows per second, 64 rows to an order: elapsed_ms for a position and back.
int32_t ms_at(int32_t position) { return ((position / 100) * 64 + position % 100) * 1000 / 9; }
int32_t position_at(int32_t ms)
{
    const int32_t rows = ms * 9 / 1000;
    return (rows / 64) * 100 + rows % 64;
}

// Frames every 20 ms across the window, over and over. The schedules and latches keep the
// start times of their first pass, so every pass draws the same captions at the same ages.
void window_frames(benchmark::State& state, int32_t first, int32_t last)
{
    core::engine_reset();
    core::engine_prepare();
    const int32_t begin_ms = ms_at(first);
    const int32_t end_ms = ms_at(last + 1);
    int32_t e = begin_ms;
    for (auto _ : state) {
        const int32_t p = std::min(std::max(position_at(e), first), last);
        benchmark::DoNotOptimize(core::frame_compute(p, e).data());
        benchmark::ClobberMemory();
        e += 20;
        if (e >= end_ms) e = begin_ms;
    }
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(window_frames, 0-231_band, 0, 231);
BENCHMARK_CAPTURE(window_frames, 232-299_still, 232, 299);
BENCHMARK_CAPTURE(window_frames, 300-699_lookup, 300, 699);
BENCHMARK_CAPTURE(window_frames, 700-1099_panorama, 700, 1099);
BENCHMARK_CAPTURE(window_frames, 1100-1299_shapes, 1100, 1299);
BENCHMARK_CAPTURE(window_frames, 1300-1799_two_layer, 1300, 1799);
BENCHMARK_CAPTURE(window_frames, 1800-1999_gallery, 1800, 1999);
BENCHMARK_CAPTURE(window_frames, 2000-2199_gallery_glow, 2000, 2199);
BENCHMARK_CAPTURE(window_frames, 2200-2399_sequence, 2200, 2399);
BENCHMARK_CAPTURE(window_frames, 2400-2799_film_loop, 2400, 2799);
BENCHMARK_CAPTURE(window_frames, 2800-2999_closing_band, 2800, 2999);
