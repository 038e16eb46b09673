// The whole demo run offline at 50 frames a second, as the capture draws it: what the default run
// flashes, that the reduced-flash mode keeps every second to three flashes of either kind, changes
// frames only near the seconds that would hold more, lets held changes out no faster than the
// default run changes there, and leaves the engine's frames alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/engine.h"
#include "core/flash_analysis.h"
#include "core/flash_guard.h"
#include "core/offline.h"
#include "core/video.h"

namespace {

struct FrameFlashes {
    int32_t ms;
    core::FlashCount computed;  // the default run's second up to this frame
    core::FlashCount shown;     // the reduced mode's
    bool eased;
    int32_t computed_mean;      // mean luminance, millionths
    int32_t shown_mean;
};

// Every frame of the whole demo in both modes, worked out once for the tests below.
const std::vector<FrameFlashes>& whole_run()
{
    static const std::vector<FrameFlashes> frames = [] {
        auto computed = std::make_unique<core::FlashAnalysis>();
        auto shown = std::make_unique<core::FlashAnalysis>();
        auto cells = std::make_unique<core::FlashCells>();
        core::flash_analysis_reset(*computed);
        core::flash_analysis_reset(*shown);
        core::OfflineRun run;
        run.fps = 50;
        core::offline_start(run);
        std::vector<FrameFlashes> out;
        int64_t eased = 0;
        do {
            const std::span<const uint8_t> pixels = core::offline_next_frame(run);
            const core::PaletteBytes& palette = core::screen_palette();
            FrameFlashes f{run.elapsed_ms, {}, {}, false, 0, 0};
            core::flash_measure_frame(*cells, pixels, palette);
            f.computed = core::flash_add(*computed, *cells, run.elapsed_ms);
            f.computed_mean = core::frame_mean_luminance(pixels, palette);
            const core::ShownFrame out_frame = core::flash_guard(pixels, palette, run.position, run.elapsed_ms);
            core::flash_measure_frame(*cells, out_frame.pixels, *out_frame.palette);
            f.shown = core::flash_add(*shown, *cells, run.elapsed_ms);
            f.shown_mean = core::frame_mean_luminance(out_frame.pixels, *out_frame.palette);
            f.eased = core::flash_guard_eased_frames() > eased;
            eased = core::flash_guard_eased_frames();
            out.push_back(f);
        } while (!core::offline_finished(run));
        core::flash_guard_reset();
        core::engine_reset();
        return out;
    }();
    return frames;
}

class WholeDemo : public ::testing::Test {
protected:
    void TearDown() override
    {
        core::flash_guard_reset();
        core::engine_reset();
    }
};

int32_t most(const core::FlashCount& c) { return std::max(c.general, c.red); }

TEST_F(WholeDemo, ReducedFlashingKeepsEverySecondToThreeFlashes)
{
    const std::vector<FrameFlashes>& frames = whole_run();
    ASSERT_EQ(frames.size(), 10657u);

    // The default run holds more than three flashes in some seconds of the lookup-map scene's
    // stretch from 27 to 50 s and around 126 s, the two-layer scene's blackouts.
    const auto over_between = [&](int32_t from_ms, int32_t to_ms) {
        return std::any_of(frames.begin(), frames.end(), [&](const FrameFlashes& f) {
            return f.ms >= from_ms && f.ms < to_ms && most(f.computed) > core::flash_limit;
        });
    };
    EXPECT_TRUE(over_between(27000, 50000));
    EXPECT_TRUE(over_between(126000, 129000));

    // The reduced mode: no second over three flashes of either kind.
    for (const FrameFlashes& f : frames) {
        EXPECT_LE(f.shown.general, core::flash_limit) << f.ms << " ms";
        EXPECT_LE(f.shown.red, core::flash_limit) << f.ms << " ms";
    }

    // It eases frames only within a second of a moment where the default run's second is over.
    std::vector<int32_t> over_ms;
    for (const FrameFlashes& f : frames)
        if (most(f.computed) > core::flash_limit) over_ms.push_back(f.ms);
    for (const FrameFlashes& f : frames) {
        if (!f.eased) continue;
        const auto near = std::lower_bound(over_ms.begin(), over_ms.end(), f.ms - 1000);
        EXPECT_TRUE(near != over_ms.end() && *near <= f.ms + 1000) << "eased at " << f.ms << " ms";
    }
    const auto eased = std::count_if(frames.begin(), frames.end(), [](const FrameFlashes& f) { return f.eased; });
    EXPECT_GT(eased, 0);
    RecordProperty("eased_frames", static_cast<int>(eased));
}

TEST_F(WholeDemo, ReducedFlashingReleasesHeldChangesAsRamps)
{
    // Each frame's change of mean luminance in the reduced mode is at most the largest change the
    // default run makes within the second up to that frame (or the ramp's smallest step): a
    // change held back comes out no faster than the demo itself moves there.
    const std::vector<FrameFlashes>& frames = whole_run();
    ASSERT_EQ(frames.size(), 10657u);
    int32_t largest_default = 0, largest_reduced = 0, largest_held = 0;
    size_t window = 1;  // the first frame within the second up to frame k
    for (size_t k = 1; k < frames.size(); ++k) {
        while (frames[k].ms - frames[window].ms >= 1000) ++window;
        int32_t here = core::flash_guard_min_step;
        for (size_t j = window; j <= k; ++j)
            here = std::max(here, std::abs(frames[j].computed_mean - frames[j - 1].computed_mean));
        const int32_t computed = std::abs(frames[k].computed_mean - frames[k - 1].computed_mean);
        const int32_t shown = std::abs(frames[k].shown_mean - frames[k - 1].shown_mean);
        EXPECT_LE(shown, here) << frames[k].ms << " ms";
        largest_default = std::max(largest_default, computed);
        largest_reduced = std::max(largest_reduced, shown);
        if (frames[k].eased || frames[k - 1].eased) largest_held = std::max(largest_held, shown);
    }
    EXPECT_LE(largest_reduced, largest_default);
    RecordProperty("largest_step_default", largest_default);
    RecordProperty("largest_step_reduced", largest_reduced);
    RecordProperty("largest_step_while_easing", largest_held);
}

TEST_F(WholeDemo, TheGuardLeavesTheEnginesFramesAlone)
{
    // Through the blackouts and the white flash at the end of the lookup-map scene: the frames
    // and palettes the engine computes are the same whether the guard sees them or not.
    std::vector<std::vector<uint8_t>> runs[2];
    for (int32_t guarded = 0; guarded < 2; ++guarded) {
        core::OfflineRun run;
        core::offline_start(run);
        core::flash_guard_reset();
        while (run.position < 720 && !core::offline_finished(run)) {
            const std::span<const uint8_t> pixels = core::offline_next_frame(run);
            const core::PaletteBytes& palette = core::screen_palette();
            if (guarded) core::flash_guard(pixels, palette, run.position, run.elapsed_ms);
            if (run.position < 640) continue;
            std::vector<uint8_t> frame(pixels.begin(), pixels.end());
            frame.insert(frame.end(), palette.begin(), palette.end());
            runs[guarded].push_back(std::move(frame));
        }
        if (guarded) {
            EXPECT_GT(core::flash_guard_eased_frames(), 0);
        }
    }
    ASSERT_GT(runs[0].size(), 100u);
    EXPECT_TRUE(runs[0] == runs[1]);
}

}  // namespace
