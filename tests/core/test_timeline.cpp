// The timeline: window boundaries, the presented buffer, the latches and what the opening draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "assets/catalog.h"
#include "core/engine.h"
#include "core/frame.h"
#include "core/timeline.h"
#include "scenes/latches.h"

namespace {

using core::Window;

// Every scene is ready to draw: the windows of the gallery, the image sequence and the shapes
// need the engine's preparation (glow, border runs, shapes).
class Timeline : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::engine_reset();
        core::engine_prepare();
    }
    void TearDown() override { core::engine_reset(); }
};

TEST_F(Timeline, WindowBoundaries)
{
    struct Case {
        int32_t position;
        Window window;
    };
    const Case cases[] = {
        {0, Window::opening_band},  {231, Window::opening_band}, {232, Window::still_image},
        {299, Window::still_image}, {300, Window::lookup},        {699, Window::lookup},
        {700, Window::panorama},    {1099, Window::panorama},     {1100, Window::shapes},
        {1299, Window::shapes},     {1300, Window::two_layer},    {1799, Window::two_layer},
        {1800, Window::gallery},    {2199, Window::gallery},      {2200, Window::sequence},
        {2399, Window::sequence},   {2400, Window::film_loop},    {2799, Window::film_loop},
        {2800, Window::closing_band}, {2999, Window::closing_band}, {3000, Window::none},
        {3100, Window::none},
    };
    for (const Case& c : cases) EXPECT_EQ(core::window_at(c.position), c.window) << "position " << c.position;
}

TEST_F(Timeline, PresentedBufferIsTheScratchBufferOnlyAt2000To2199)
{
    struct Case {
        int32_t position;
        bool scratch;
    };
    const Case cases[] = {{1800, false}, {1999, false}, {2000, true}, {2199, true}, {2200, false}, {2999, false}};
    for (const Case& c : cases) {
        std::span<uint8_t> presented = core::timeline_step(c.position, 5000);
        const uint8_t* expected = c.scratch ? core::scratch_buffer().data() : core::work_buffer().data();
        EXPECT_EQ(presented.data(), expected) << "position " << c.position;
        EXPECT_EQ(presented.size(), 64000u);
    }
}

TEST_F(Timeline, RevealLatchIsSetInTheFirstFrameOfItsWindowEvenIfPosition300WasSkipped)
{
    core::timeline_step(299, 900);
    EXPECT_EQ(scenes::latches().reveal_start_ms, -1);
    core::timeline_step(350, 1234);
    EXPECT_EQ(scenes::latches().reveal_start_ms, 1234);
    core::timeline_step(360, 2000);
    EXPECT_EQ(scenes::latches().reveal_start_ms, 1234);
    core::timeline_reset();
    EXPECT_EQ(scenes::latches().reveal_start_ms, -1);
}

TEST_F(Timeline, OpeningBandClearsAroundTheBandAndStillImageCoversTheFrame)
{
    std::span<uint8_t> work = core::work_buffer();
    std::fill(work.begin(), work.end(), 0x5a);
    core::timeline_step(231, 0);
    for (int32_t y : {0, 79, 160, 199}) EXPECT_EQ(work[y * 320 + 17], 0) << "row " << y;
    for (int32_t k = 0; k < 80; ++k)
        ASSERT_EQ(std::memcmp(work.data() + (80 + k) * 320, assets::band_texture_1 + k * 512, 320), 0) << "row " << k;

    std::fill(work.begin(), work.end(), 0x5a);
    core::timeline_step(232, 0);
    EXPECT_EQ(std::memcmp(work.data(), assets::still_image, 64000), 0);
}

TEST_F(Timeline, PastTheEndNothingDrawsAndThePictureStays)
{
    std::span<uint8_t> work = core::work_buffer();
    std::fill(work.begin(), work.end(), 0x77);
    std::span<uint8_t> presented = core::timeline_step(3000, 200000);
    EXPECT_EQ(presented.data(), work.data());
    EXPECT_TRUE(std::all_of(work.begin(), work.end(), [](uint8_t v) { return v == 0x77; }));
}

TEST_F(Timeline, GrainGoesOnThePresentedBufferAfterTheScene)
{
    // t = 60 / 20 = 3: the blotch (mask 2, 3 mod 3 = 0) at offset 1187, row 3, column 227.
    const std::pair<int, int> blotch[] = {{3, 228}, {4, 228}, {4, 229}, {5, 227}, {5, 228},
                                          {5, 229}, {5, 230}, {6, 228}, {6, 229}};
    std::span<uint8_t> shown = core::frame_compute(250, 60);
    ASSERT_EQ(shown.data(), core::work_buffer().data());
    for (auto [y, x] : blotch) EXPECT_EQ(shown[y * 320 + x], 0) << y << "," << x;
    EXPECT_EQ(shown[3 * 320 + 227], assets::still_image[3 * 320 + 227]);
    EXPECT_EQ(shown[100 * 320 + 3], assets::still_image[100 * 320 + 3]);

    // At 2000-2199 the glow's output is shown: t = 2040 / 20 = 102, blotch at row 35, column 109.
    shown = core::frame_compute(2050, 2040);
    ASSERT_EQ(shown.data(), core::scratch_buffer().data());
    for (auto [y, x] : blotch) EXPECT_EQ(shown[(y - 3 + 35) * 320 + (x - 227 + 109)], 0);
}

}  // namespace
