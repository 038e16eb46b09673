// The glyph gallery: contour table, glyph placement, glow level, latches, overlay and the first
// glow frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "assets/catalog.h"
#include "core/engine.h"
#include "render3d/matrix.h"
#include "scenes/gallery.h"
#include "scenes/latches.h"

namespace {

TEST(Gallery, ContourShadeTable)
{
    std::array<uint8_t, 256> shade;
    shade.fill(7);
    scenes::gallery_shade_table(shade);
    for (int32_t k = 0; k < 256; ++k) {
        const bool line = k % 64 < 4;  // 0-3, 64-67, 128-131, 192-195
        ASSERT_EQ(shade[k], line ? 240 : 0) << "entry " << k;
    }
    // A face exactly 13 units away falls on slice (13 x 65536 >> 10) & 255 = 64: a contour.
    EXPECT_EQ(shade[((13 * 65536) >> 10) & 255], 240);
}

TEST(Gallery, GlyphPlacement)
{
    // t = 0, e = 0: glyph 0 at (-2.2, 140/30 - 0.1, -13), unturned.
    scenes::gallery_place_glyph(0, 0, 0);
    render3d::FixedMatrix want{};
    want[0] = want[5] = want[10] = want[15] = 4096;
    want[3] = -9011;   // -2.2 x 4096
    want[7] = 18705;   // 4.5666... x 4096
    want[11] = -53248; // -13 x 4096
    EXPECT_EQ(render3d::current_matrix(), want);
    // Glyph 4 a third of a radian further on: 140 cos(4/3) / 30 - 0.1 = 0.9977...
    scenes::gallery_place_glyph(4, 0, 320);
    EXPECT_EQ(render3d::current_matrix()[3], 10649);  // 2.6 x 4096
    EXPECT_EQ(render3d::current_matrix()[7], 4086);
    EXPECT_EQ(render3d::current_matrix()[0], 4096);   // spin lag 320 ms: no turn at e = 320
    // By t = 30 s the swing has settled to a few hundredths of a unit: y = -0.0309 units.
    scenes::gallery_place_glyph(0, 30000, 0);
    EXPECT_EQ(render3d::current_matrix()[7], -126);
}

TEST(Gallery, GlowLevel)
{
    struct Case {
        int32_t p, g, level;
    };
    const Case cases[] = {
        {2000, 0, 0},     {2000, 79, 0},   {2000, 80, 1},    {2001, 800, 10},  {2015, 0, 0},
        {2016, 0, 80},    {2032, 0, 160},  {2048, 0, 240},   {2063, 160, 242},
        {2100, 0, 320},   {2115, 0, 320},  {2116, 0, 400},   {2163, 8000, 660},
    };
    for (const Case& c : cases) EXPECT_EQ(scenes::gallery_glow_level(c.p, c.g), c.level) << c.p << ", " << c.g;
}

TEST(Gallery, OverlayReplacesAllButTransparent)
{
    std::vector<uint8_t> overlay(64000, 255), out(64000, 50);
    overlay[0] = 0;
    overlay[1] = 17;
    overlay[2] = 254;
    scenes::gallery_overlay_pass(out, overlay.data());
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 17);
    EXPECT_EQ(out[2], 254);
    EXPECT_EQ(std::count(out.begin(), out.end(), 50), 64000 - 3);
}

class GalleryFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::engine_reset();
        core::engine_prepare();
    }
    void TearDown() override { core::engine_reset(); }
    std::vector<uint8_t> work = std::vector<uint8_t>(64000);
    std::vector<uint8_t> scratch = std::vector<uint8_t>(76800);
};

TEST_F(GalleryFrame, Latches)
{
    scenes::gallery_frame(work, scratch, 1850, 5000);  // 1800 skipped
    EXPECT_EQ(scenes::latches().gallery_start_ms, 5000);
    EXPECT_EQ(scenes::latches().glow_start_ms, -1);
    scenes::gallery_frame(work, scratch, 1999, 6000);
    EXPECT_EQ(scenes::latches().gallery_start_ms, 5000);
    EXPECT_EQ(scenes::latches().glow_start_ms, -1);
    scenes::gallery_frame(work, scratch, 2001, 7000);
    EXPECT_EQ(scenes::latches().glow_start_ms, 7000);
    scenes::gallery_frame(work, scratch, 2002, 7100);
    EXPECT_EQ(scenes::latches().glow_start_ms, 7000);
    EXPECT_EQ(scenes::latches().gallery_start_ms, 5000);
}

TEST_F(GalleryFrame, FirstGlowFrameLooksLikeTheFrameBefore)
{
    scenes::gallery_frame(work, scratch, 1999, 40000);
    const std::vector<uint8_t> before = work;
    // The overlay lies over the result, which is the work buffer below 2000.
    for (int32_t p = 0; p < 64000; ++p)
        if (assets::gallery_overlay[p] != 255) {
            ASSERT_EQ(before[p], assets::gallery_overlay[p]);
        }
    scenes::gallery_frame(work, scratch, 2000, 40000);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), scratch.begin()));
}

TEST_F(GalleryFrame, GlowBrightensButNeverDarkens)
{
    scenes::gallery_frame(work, scratch, 2000, 40000);
    const std::vector<uint8_t> first(scratch.begin(), scratch.begin() + 64000);
    scenes::gallery_frame(work, scratch, 2150, 40000);  // glow age 0, level 80 x (114 / 16) = 560
    for (int32_t p = 0; p < 64000; ++p) ASSERT_GE(scratch[p], first[p]) << "pixel " << p;
}

}  // namespace

namespace {

TEST_F(GalleryFrame, GlyphsAreBlackWithContourLines)
{
    // Below 2000 every pixel is the backdrop, the overlay, or a glyph pixel of colour 0 or 240.
    scenes::gallery_frame(work, scratch, 1900, 60000);
    int32_t glyph = 0, contour = 0;
    for (int32_t p = 0; p < 64000; ++p) {
        if (assets::gallery_overlay[p] != 255) continue;
        if (work[p] == assets::gallery_backdrop[p]) continue;
        ASSERT_TRUE(work[p] == 0 || work[p] == 240) << "pixel " << p << " = " << int(work[p]);
        ++glyph;
        contour += work[p] == 240;
    }
    EXPECT_GT(glyph, 1000);
    EXPECT_GT(contour, 0);
    EXPECT_LT(contour * 4, glyph);  // thin lines, 1/16 of each unit of depth
}

}  // namespace
