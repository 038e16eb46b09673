// Nanoseconds per frame of the flash analysis and of the reduced-flash stage, on the demo's own
// frames where it flashes most (the end of the lookup-map scene: pulses, blackouts and a white
// flash) and on a full-screen strobe, where the stage eases nearly every other frame; and, once
// over the whole demo, the largest frame-to-frame change of mean luminance in each mode.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <memory>
#include <vector>

#include "base/frame.h"
#include "core/engine.h"
#include "core/flash_analysis.h"
#include "core/flash_guard.h"
#include "core/offline.h"
#include "core/video.h"

namespace {

struct Recorded {
    std::vector<uint8_t> pixels;
    core::PaletteBytes palette;
    int32_t position;
};

// Frames of positions 560 to 719 at 50 frames a second, as the capture draws them.
const std::vector<Recorded>& demo_frames()
{
    static const std::vector<Recorded> frames = [] {
        std::vector<Recorded> out;
        core::OfflineRun run;
        core::offline_start(run);
        while (run.position < 720 && !core::offline_finished(run)) {
            const std::span<const uint8_t> pixels = core::offline_next_frame(run);
            if (run.position >= 560)
                out.push_back({{pixels.begin(), pixels.end()}, core::screen_palette(), run.position});
        }
        core::engine_reset();
        return out;
    }();
    return frames;
}

// Black and white swapped every 125 ms over the whole frame: 8 transitions a second.
const std::vector<Recorded>& strobe_frames()
{
    static const std::vector<Recorded> frames = [] {
        std::vector<Recorded> out;
        for (int32_t k = 0; k < 100; ++k) {
            Recorded r{std::vector<uint8_t>(base::frame_bytes, 1), {}, k};
            const uint8_t v = (k * 20 / 125) % 2 ? 255 : 0;
            r.palette[3] = r.palette[4] = r.palette[5] = v;
            out.push_back(std::move(r));
        }
        return out;
    }();
    return frames;
}

void analysis(benchmark::State& state, const std::vector<Recorded>& frames)
{
    auto a = std::make_unique<core::FlashAnalysis>();
    auto cells = std::make_unique<core::FlashCells>();
    core::flash_analysis_reset(*a);
    int32_t ms = 0;
    size_t i = 0;
    for (auto _ : state) {
        const Recorded& f = frames[i];
        core::flash_measure_frame(*cells, f.pixels, f.palette);
        benchmark::DoNotOptimize(core::flash_add(*a, *cells, ms));
        ms += 20;
        i = (i + 1) % frames.size();
    }
    state.counters["analysis_bytes"] = static_cast<double>(sizeof(core::FlashAnalysis) + sizeof(core::FlashCells));
}

void guard(benchmark::State& state, const std::vector<Recorded>& frames)
{
    core::flash_guard_reset();
    int32_t ms = 0;
    int64_t done = 0;
    size_t i = 0;
    for (auto _ : state) {
        const Recorded& f = frames[i];
        // Positions and times keep rising across the repeats, as in one long run.
        benchmark::DoNotOptimize(core::flash_guard(f.pixels, f.palette, ms / 20, ms).pixels.data());
        ms += 20;
        ++done;
        i = (i + 1) % frames.size();
    }
    state.counters["eased_share"] = static_cast<double>(core::flash_guard_eased_frames()) / static_cast<double>(done);
}

// The whole demo at 50 frames a second in both modes, once: the largest change of the screen's
// mean relative luminance from one frame to the next (of 1.0), where the reduced mode's is largest
// and the default run's largest within the second up to that frame.
void mean_luminance_steps(benchmark::State& state)
{
    int32_t largest_default = 0, largest_reduced = 0, reduced_at_ms = 0, default_there = 0;
    for (auto _ : state) {
        core::OfflineRun run;
        core::offline_start(run);
        std::vector<std::pair<int32_t, int32_t>> steps;  // (ms, the default run's change)
        int32_t last_default = -1, last_reduced = -1;
        do {
            const std::span<const uint8_t> pixels = core::offline_next_frame(run);
            const int32_t plain = core::frame_mean_luminance(pixels, core::screen_palette());
            const core::ShownFrame shown = core::flash_guard(pixels, core::screen_palette(), run.position, run.elapsed_ms);
            const int32_t reduced = core::frame_mean_luminance(shown.pixels, *shown.palette);
            if (last_default >= 0) {
                const int32_t d = std::abs(plain - last_default), r = std::abs(reduced - last_reduced);
                steps.emplace_back(run.elapsed_ms, d);
                largest_default = std::max(largest_default, d);
                if (r > largest_reduced) {
                    largest_reduced = r;
                    reduced_at_ms = run.elapsed_ms;
                    default_there = 0;
                    for (const auto& [ms, step] : steps)
                        if (run.elapsed_ms - ms < 1000) default_there = std::max(default_there, step);
                }
            }
            last_default = plain;
            last_reduced = reduced;
        } while (!core::offline_finished(run));
        core::engine_reset();
    }
    state.counters["largest_default"] = largest_default / 1e6;
    state.counters["largest_reduced"] = largest_reduced / 1e6;
    state.counters["reduced_at_s"] = reduced_at_ms / 1e3;
    state.counters["default_there"] = default_there / 1e6;
}

}  // namespace

BENCHMARK(mean_luminance_steps)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(analysis, demo_560_719, demo_frames());
BENCHMARK_CAPTURE(analysis, strobe, strobe_frames());
BENCHMARK_CAPTURE(guard, demo_560_719, demo_frames());
BENCHMARK_CAPTURE(guard, strobe, strobe_frames());
