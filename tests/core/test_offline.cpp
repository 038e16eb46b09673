// The exact offline run: frame times, audio rendered up to each frame's moment before the
// position is read, and two runs that give the same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/output_gain.h"
#include "core/engine.h"
#include "core/offline.h"
#include "core/palette_schedule.h"
#include "core/platform.h"
#include "core/video.h"
#include "replayer/replayer.h"

namespace {

TEST(OfflineClock, FrameTimesSamplesAndCallbacks)
{
    struct Case {
        int64_t frame;
        int32_t fps, ms;
    };
    // k x 1000 / fps, truncated: at 30 fps the frames fall at 33, 66, 100 ms.
    const Case frames[] = {{0, 50, 0},   {1, 50, 20},   {149, 50, 2980}, {1, 30, 33},
                           {2, 30, 66},  {3, 30, 100},  {59, 60, 983},   {10662, 50, 213240}};
    for (const Case& c : frames) EXPECT_EQ(core::frame_elapsed_ms(c.frame, c.fps), c.ms) << c.frame << " at " << c.fps;

    // ms x 44100 / 1000 truncated; the callback that holds that sample has run, and at least one.
    EXPECT_EQ(core::sample_at_ms(1), 44);
    EXPECT_EQ(core::sample_at_ms(1000), 44100);
    const std::pair<int32_t, int64_t> needed[] = {{0, 1}, {46, 1}, {47, 2}, {1000, 22}, {2000, 44}};
    for (auto [ms, callbacks] : needed) EXPECT_EQ(core::callbacks_needed(ms), callbacks) << ms << " ms";
}

// Every buffer the run renders, in order.
void collect(void* context, std::span<const int16_t> samples)
{
    auto& sink = *static_cast<std::vector<int16_t>*>(context);
    sink.insert(sink.end(), samples.begin(), samples.end());
}

class OfflineRun : public ::testing::Test {
protected:
    void TearDown() override { core::engine_reset(); }
    std::vector<int16_t> sound;

    core::OfflineRun start(int32_t fps)
    {
        sound.clear();
        core::OfflineRun run;
        run.fps = fps;
        run.context = &sound;
        run.audio_out = collect;
        core::offline_start(run);
        return run;
    }
};

TEST_F(OfflineRun, StartUpWaitsForTheFirstRowWithOneBuffer)
{
    core::OfflineRun run = start(50);
    EXPECT_EQ(run.callbacks, 1);  // the first buffer plays the first tick
    EXPECT_EQ(sound.size(), 2048u);
    EXPECT_EQ(replayer::music_position(), 0);
    EXPECT_EQ(core::screen_palette(), core::PaletteBytes{});
}

TEST_F(OfflineRun, EachFrameReadsThePositionAfterTheAudioUpToItsMoment)
{
    // With 816-sample ticks and 6 ticks a row, c buffers of 2048 samples have started
    // ceil(2048 c / 816) ticks, and the row playing is (ticks - 1) / 6: frame 50 (1000 ms) needs
    // 22 buffers, 56 ticks, row 9; frame 177 (3540 ms) 77 buffers, 194 ticks, row 32.
    struct Case {
        int64_t frame;
        int32_t ms;
        int64_t callbacks;
        int32_t position;
    };
    const Case cases[] = {{0, 0, 1, 0},       {1, 20, 1, 0},       {3, 60, 2, 0},
                          {50, 1000, 22, 9},  {100, 2000, 44, 18}, {177, 3540, 77, 32}};
    core::OfflineRun run = start(50);
    for (const Case& c : cases) {
        while (run.frame < c.frame) core::offline_next_frame(run);
        EXPECT_EQ(run.elapsed_ms, c.ms) << "frame " << c.frame;
        EXPECT_EQ(run.callbacks, c.callbacks) << "frame " << c.frame;
        EXPECT_EQ(sound.size(), static_cast<size_t>(c.callbacks) * 2048) << "frame " << c.frame;
        EXPECT_EQ(run.position, c.position) << "frame " << c.frame;
        EXPECT_EQ(replayer::music_position(), c.position) << "frame " << c.frame;
    }
    // Frame 177 is the first at position 32, where the first fade starts: black at age 0, then
    // grey x 20 / 500 at the next frame (grey's entry 128 is 127: 5).
    EXPECT_EQ(core::palette_schedule()[0].start_ms, 3540);
    EXPECT_EQ(core::screen_palette(), core::PaletteBytes{});
    core::offline_next_frame(run);
    EXPECT_EQ(core::screen_palette()[128 * 3], 5);
    EXPECT_FALSE(core::offline_finished(run));
}

TEST_F(OfflineRun, AtThirtyFramesASecondFrameSevenFallsAt233Ms)
{
    core::OfflineRun run = start(30);
    for (int32_t k = 0; k <= 7; ++k) core::offline_next_frame(run);
    EXPECT_EQ(run.elapsed_ms, 233);          // 7000 / 30
    EXPECT_EQ(run.callbacks, 6);             // sample 10275 lies in buffer 5
    EXPECT_EQ(run.position, 2);              // 6 buffers: 16 ticks, row 2
}

uint64_t fnv1a(std::span<const uint8_t> bytes)
{
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

TEST_F(OfflineRun, TwoRunsGiveTheSameBytesWhateverRanBefore)
{
    // 600 frames: the first fade (position 32) and the first caption (position 100) included.
    auto run_frames = [&](int32_t fps, int32_t count) {
        std::vector<uint64_t> frames;
        core::OfflineRun run = start(fps);
        for (int32_t k = 0; k < count; ++k) frames.push_back(fnv1a(core::offline_next_frame(run)));
        EXPECT_GE(run.position, 100);
        return frames;
    };
    const std::vector<uint64_t> first = run_frames(50, 600);
    const std::vector<int16_t> first_sound = sound;
    run_frames(24, 300);  // another run in between leaves its own schedules, latches and random draws
    const std::vector<uint64_t> second = run_frames(50, 600);
    EXPECT_EQ(second, first);
    EXPECT_TRUE(sound == first_sound);
    EXPECT_EQ(sound.size(), first_sound.size());
}

}  // namespace
