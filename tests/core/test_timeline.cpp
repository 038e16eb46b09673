// The timeline: window boundaries, the presented buffer, the latches and what the opening draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "assets/catalog.h"
#include "base/frame.h"
#include "core/engine.h"
#include "core/frame.h"
#include "core/timeline.h"
#include "scenes/latches.h"

namespace {

// Each call builds the pair from the engine's work and scratch buffers, so `timeline_step` draws
// into the same buffers that the assertions read afterwards.
core::SceneBuffers buffers() { return {core::work_buffer(), core::scratch_buffer()}; }

// Every scene is ready to draw: the windows of the gallery, the image sequence and the shapes
// need the engine's preparation (glow, border runs, shapes).
class Timeline : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resetting before preparing clears state that an earlier test may have left behind, such
        // as the reveal latch, which `engine_reset` returns to -1.
        core::engine_reset();
        core::engine_prepare();
    }
    // Resetting again keeps latches set by this test from reaching the next one.
    void TearDown() override { core::engine_reset(); }
};

TEST_F(Timeline, WindowBoundaries)
{
    struct Case {
        int32_t position;
        const char* window;  // null: none
    };
    // Each window appears with its first and last position, so an off-by-one at any boundary
    // fails. Negative positions still count as the opening, and from 3000 on there is no window.
    const Case cases[] = {
        {-37, "opening"},     {0, "opening"},     {231, "opening"},    {232, "still"},       {299, "still"},
        {300, "lookup"},      {699, "lookup"},    {700, "panorama"},   {1099, "panorama"},   {1100, "shapes"},
        {1299, "shapes"},     {1300, "two-layer"}, {1799, "two-layer"}, {1800, "gallery"},   {2199, "gallery"},
        {2200, "sequence"},   {2399, "sequence"}, {2400, "film-loop"}, {2799, "film-loop"}, {2800, "closing"},
        {2999, "closing"},    {3000, nullptr},    {3100, nullptr},
    };
    for (const Case& c : cases) {
        const core::SceneWindowInfo* w = core::window_at(c.position);
        // `EXPECT_STREQ` treats two null pointers as equal, so a missing window matches a null
        // expectation.
        EXPECT_STREQ(w ? w->name : nullptr, c.window) << "position " << c.position;
    }
}

TEST_F(Timeline, WindowsByNameInAnyCaseAndTheirNeighbours)
{
    // Lookup ignores case ("Gallery", "GALLERY") but needs the whole name: "galler" and "" find
    // nothing.
    ASSERT_NE(core::window_named("Gallery"), nullptr);
    EXPECT_EQ(core::window_named("GALLERY")->range.first, 1800);
    // `range.last()` is inclusive: 2799 sits one below the closing window's first position, 2800.
    EXPECT_EQ(core::window_named("film-loop")->range.last(), 2799);
    EXPECT_EQ(core::window_named("galler"), nullptr);
    EXPECT_EQ(core::window_named(""), nullptr);
    struct Case {
        int32_t position, step, target;
    };
    // The result is the first position of the neighbouring window, or -1 past the last one. Going
    // back from the opening stays at 0. For example, 1850 lies in the gallery (1800-2199), so -1
    // gives 1300 and +1 gives 2200.
    const Case cases[] = {{0, -1, 0},       {150, 1, 232},   {1850, -1, 1300}, {1850, 1, 2200},
                          {2850, 1, -1},    {2850, -1, 2400}, {3000, -1, 2400}};  // past the end counts as the last window
    for (const Case& c : cases)
        EXPECT_EQ(core::neighbour_window(c.position, c.step), c.target) << c.position << " " << c.step;
}

TEST_F(Timeline, PresentedBufferIsTheScratchBufferOnlyAt2000To2199)
{
    struct Case {
        int32_t position;
        bool scratch;
    };
    const Case cases[] = {{1800, false}, {1999, false}, {2000, true}, {2199, true}, {2200, false}, {2999, false}};
    for (const Case& c : cases) {
        std::span<uint8_t> presented = core::timeline_step(buffers(), c.position, 5000);
        const uint8_t* expected = c.scratch ? core::scratch_buffer().data() : core::work_buffer().data();
        EXPECT_EQ(presented.data(), expected) << "position " << c.position;
        // 64000 bytes is 320 x 200 at one byte per pixel, whichever buffer is presented.
        EXPECT_EQ(presented.size(), 64000u);
    }
}

TEST_F(Timeline, RevealLatchIsSetInTheFirstFrameOfItsWindowEvenIfPosition300WasSkipped)
{
    // At 299 the still window is showing, so the reveal latch keeps its unset value of -1.
    core::timeline_step(buffers(), 299, 900);
    EXPECT_EQ(scenes::latches().reveal_start_ms, -1);
    // Position 350 is the first frame stepped inside the lookup window, and the latch takes that
    // frame's time of 1234 ms, although 300 itself never ran.
    core::timeline_step(buffers(), 350, 1234);
    EXPECT_EQ(scenes::latches().reveal_start_ms, 1234);
    // Later frames in the same window leave the latch at its first value.
    core::timeline_step(buffers(), 360, 2000);
    EXPECT_EQ(scenes::latches().reveal_start_ms, 1234);
    core::engine_reset();
    EXPECT_EQ(scenes::latches().reveal_start_ms, -1);
}

TEST_F(Timeline, OpeningBandClearsAroundTheBandAndStillImageCoversTheFrame)
{
    std::span<uint8_t> work = core::work_buffer();
    // Filling with 0x5a first means any pixel the scene clears shows up as 0.
    std::fill(work.begin(), work.end(), 0x5a);
    core::timeline_step(buffers(), 231, 0);
    // Rows 0-79 and 160-199 lie outside the band and must be cleared; one column is sampled.
    for (int32_t y : {0, 79, 160, 199}) EXPECT_EQ(work[y * 320 + 17], 0) << "row " << y;
    // Band rows 80-159 copy the first 320 bytes of each 512-byte row of the texture.
    for (int32_t k = 0; k < 80; ++k)
        ASSERT_EQ(std::memcmp(work.data() + (80 + k) * 320, assets::band_texture_1 + k * 512, 320), 0) << "row " << k;

    std::fill(work.begin(), work.end(), 0x5a);
    // At 232, the still window's first position, the image replaces all 64000 bytes, so none of
    // the 0x5a fill remains.
    core::timeline_step(buffers(), 232, 0);
    EXPECT_EQ(std::memcmp(work.data(), assets::still_image, 64000), 0);
}

TEST_F(Timeline, PastTheEndNothingDrawsAndThePictureStays)
{
    std::span<uint8_t> work = core::work_buffer();
    std::fill(work.begin(), work.end(), 0x77);
    // Position 3000 has no window: the work buffer is presented untouched, keeping its 0x77 fill.
    std::span<uint8_t> presented = core::timeline_step(buffers(), 3000, 200000);
    EXPECT_EQ(presented.data(), work.data());
    EXPECT_TRUE(std::all_of(work.begin(), work.end(), [](uint8_t v) { return v == 0x77; }));
}

TEST_F(Timeline, GrainGoesOnThePresentedBufferAfterTheScene)
{
    // t = 60 / 20 = 3: the blotch (mask 2, 3 mod 3 = 0) at offset 1187, row 3, column 227.
    const std::pair<int, int> blotch[] = {{3, 228}, {4, 228}, {4, 229}, {5, 227}, {5, 228},
                                          {5, 229}, {5, 230}, {6, 228}, {6, 229}};
    // Unlike `timeline_step`, `frame_compute` also lays grain over the presented buffer. The
    // offset 1187 equals 3 x 320 + 227.
    std::span<uint8_t> shown = core::frame_compute(250, 60);
    ASSERT_EQ(shown.data(), core::work_buffer().data());
    for (auto [y, x] : blotch) EXPECT_EQ(shown[y * 320 + x], 0) << y << "," << x;
    // The blotch's own anchor pixel keeps the still image, and a far pixel at row 100 is also
    // untouched.
    EXPECT_EQ(shown[3 * 320 + 227], assets::still_image[3 * 320 + 227]);
    EXPECT_EQ(shown[100 * 320 + 3], assets::still_image[100 * 320 + 3]);

    // At 2000-2199 the glow's output is shown: t = 2040 / 20 = 102, blotch at row 35, column 109.
    shown = core::frame_compute(2050, 2040);
    ASSERT_EQ(shown.data(), core::scratch_buffer().data());
    // The same nine-pixel shape reappears shifted so that its anchor is at row 35, column 109, now
    // drawn into the scratch buffer.
    for (auto [y, x] : blotch) EXPECT_EQ(shown[(y - 3 + 35) * 320 + (x - 227 + 109)], 0);
}

TEST(Presentation, OnlyRows20To219AreWritten)
{
    std::array<uint8_t, base::screen_bytes> screen;
    screen.fill(7);
    std::vector<uint8_t> frame(base::frame_bytes);
    // Each byte holds its row number, so each written screen row shows which frame row it came
    // from.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i / 320);
    core::present_rows(screen, frame);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; x += 53) {
            // Frame row y - 20 lands on screen row y. Screen rows 0-19 and 220-239 keep the fill
            // value 7.
            uint8_t want = (y < 20 || y >= 220) ? 7 : static_cast<uint8_t>(y - 20);
            ASSERT_EQ(screen[y * 320 + x], want) << "row " << y << " column " << x;
        }
}

}  // namespace
