// Nanoseconds per frame of the flash analysis and of the reduced-flash stage, on the demo's own
// frames where it flashes most (the end of the lookup-map scene: pulses, blackouts and a white
// flash) and on a full-screen strobe, where the stage eases nearly every other frame.
#include <benchmark/benchmark.h>

#include <cstdint>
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

}  // namespace

BENCHMARK_CAPTURE(analysis, demo_560_719, demo_frames());
BENCHMARK_CAPTURE(analysis, strobe, strobe_frames());
BENCHMARK_CAPTURE(guard, demo_560_719, demo_frames());
BENCHMARK_CAPTURE(guard, strobe, strobe_frames());
