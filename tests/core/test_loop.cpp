// The main loop's end rules and presentation into rows 20 to 219.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "base/frame.h"
#include "core/frame.h"
#include "core/loop.h"

namespace {

// A scripted run: presses arrive before the frame with the given number (1-based).
struct ScriptedLoop {
    // Each pair is a 1-based frame number and a button code; several presses may share one frame,
    // and all of them are delivered in vector order.
    std::vector<std::pair<int64_t, int32_t>> presses;
    int32_t position = 100;
    // Counts present calls; drain_events compares a press's frame with frames + 1, so a press at
    // frame 5 reaches the controls just before the fifth present.
    int64_t frames = 0;

    core::LoopIo io()
    {
        core::LoopIo io;
        // The lambdas capture nothing and reach the ScriptedLoop only through context, so the run
        // must outlive every use of the returned io.
        io.context = this;
        io.drain_events = [](void* context, core::ControlState& c) {
            const ScriptedLoop& run = *static_cast<ScriptedLoop*>(context);
            for (auto [frame, button] : run.presses)
                if (frame == run.frames + 1) core::on_button_down(c, button);
        };
        io.ticks = [](void*) { return 1000u; };
        io.music_position = [](void* context) { return static_cast<ScriptedLoop*>(context)->position; };
        io.present = [](void* context, std::span<const uint8_t>) { ++static_cast<ScriptedLoop*>(context)->frames; };
        return io;
    }
};

TEST(MainLoop, QuitPressEndsAfterOneMoreFrame)
{
    core::frame_reset();
    ScriptedLoop run;
    run.presses = {{5, core::button_quit}};
    core::ControlState c;
    // The press arrives before frame 5, that frame is still presented, and then the loop returns
    // 5, the same count as the presents.
    EXPECT_EQ(core::run_main_loop(c, 0, run.io()), 5);
    EXPECT_EQ(run.frames, 5);
}

TEST(MainLoop, TwoQuitPressesEndItOnce)
{
    core::frame_reset();
    ScriptedLoop run;
    run.presses = {{3, core::button_quit}, {3, core::button_quit_alt}};
    core::ControlState c;
    // Both quit buttons are counted, so quit_requests is 2, yet the loop ends only once, at frame
    // 3.
    EXPECT_EQ(core::run_main_loop(c, 0, run.io()), 3);
    EXPECT_EQ(c.quit_requests, 2);
}

TEST(MainLoop, PositionAbove2999EndsAfterThatFrame)
{
    core::frame_reset();
    for (int32_t position : {2999, 3000}) {
        ScriptedLoop run;
        run.position = position;
        run.presses = {{7, core::button_quit}};
        core::ControlState c;
        // At 2999 the loop runs on until the quit press at frame 7; at 3000 it stops after the
        // first presented frame, so it returns 1.
        EXPECT_EQ(core::run_main_loop(c, 0, run.io()), position > 2999 ? 1 : 7) << position;
    }
}

TEST(Presentation, OnlyRows20To219AreWritten)
{
    std::array<uint8_t, base::screen_bytes> screen;
    screen.fill(7);
    std::vector<uint8_t> frame(base::frame_bytes);
    // Each byte holds its row index, i / 320, so frame row r has value r and must land on screen
    // row r + 20.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i / 320);
    core::present_rows(screen, frame);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; x += 53) {
            // Rows outside 20 to 219 keep the fill value 7; columns are sampled every 53 pixels:
            // 0, 53, and so on up to 318.
            uint8_t want = (y < 20 || y >= 220) ? 7 : static_cast<uint8_t>(y - 20);
            ASSERT_EQ(screen[y * 320 + x], want) << "row " << y << " column " << x;
        }
}

}  // namespace
