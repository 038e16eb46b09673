// Nanoseconds per frame for each scene window, drawn through the whole frame pipeline
// (palette, scene, captions and grain) at the clock and positions the music gives them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/engine.h"
#include "core/frame.h"
#include "core/timeline.h"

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

// One benchmark per scene window, named "first-last_name", the gallery split where its glow begins.
const bool registered = [] {
    for (const core::SceneWindowInfo& w : core::scene_windows()) {
        const int32_t first = w.range.first, last = w.range.last();
        std::vector<std::pair<int32_t, int32_t>> parts{{first, last}};
        if (w.range.contains(core::glow_first_position))
            parts = {{first, core::glow_first_position - 1}, {core::glow_first_position, last}};
        for (auto [a, b] : parts) {
            std::string name = std::to_string(a) + "-" + std::to_string(b) + "_" + w.name;
            if (a == core::glow_first_position) name += "_glow";
            benchmark::RegisterBenchmark(name.c_str(), [a, b](benchmark::State& state) { window_frames(state, a, b); });
        }
    }
    return true;
}();
