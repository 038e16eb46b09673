// The panorama: wide-image offsets, the mask, the shade table by position, the balls' placement
// and the frame's black last row.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "assets/catalog.h"
#include "core/engine.h"
#include "render3d/matrix.h"
#include "scenes/panorama.h"

namespace {

constexpr int32_t W = 320;

uint8_t wide_pixel(int32_t column, int32_t row) { return static_cast<uint8_t>(column * 3 + row * 11); }

std::vector<uint8_t> wide_fixture()
{
    std::vector<uint8_t> image(800 * 200);
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t c = 0; c < 800; ++c) image[y * 800 + c] = wide_pixel(c, y);
    return image;
}

TEST(Panorama, CopyIsAStraightRunPerRow)
{
    const std::vector<uint8_t> image = wide_fixture();
    std::vector<uint8_t> work(64000, 9);
    scenes::panorama_copy(work, image.data(), 480);  // e = 9600
    for (int32_t y = 0; y < 199; ++y)
        for (int32_t x = 0; x < W; ++x) ASSERT_EQ(work[y * W + x], wide_pixel(480 + x, y)) << x << ", " << y;
    EXPECT_EQ(std::count(work.begin() + 199 * W, work.end(), 9), W);  // row 199 is not copied
    scenes::panorama_copy(work, image.data(), 481);  // e = 9620
    for (int32_t y = 0; y < 199; ++y) {
        EXPECT_EQ(work[y * W + 318], wide_pixel(799, y));
        EXPECT_EQ(work[y * W + 319], wide_pixel(0, y + 1)) << "row " << y;
    }
}

TEST(Panorama, MaskPass)
{
    std::vector<uint8_t> mask(800 * 200, 255);
    const std::pair<uint8_t, uint8_t> cases[] = {{255, 200}, {0, 0}, {128, 100}, {1, 0}, {254, 198}};
    for (int32_t i = 0; i < 5; ++i) mask[3 * 800 + 490 + i] = cases[i].first;
    mask[4 * 800 + 0] = 0;  // with offset 490 the run of row 3 reaches it at column 310
    std::vector<uint8_t> work(64000, 200);
    scenes::panorama_mask_pass(work, mask.data(), 490);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(work[3 * W + i], cases[i].second) << "mask " << int(cases[i].first);
    EXPECT_EQ(work[3 * W + 310], 0);
    EXPECT_EQ(std::count(work.begin(), work.end(), 200), 64000 - 5);
}

TEST(Panorama, ShadeTableByPosition)
{
    struct Case {
        int32_t p, e;
        std::vector<std::pair<int32_t, int32_t>> white;  // inclusive runs of 255
    };
    const Case cases[] = {
        {700, 5000, {}},
        {899, 0, {}},
        {900, 0, {{0, 255}}},
        {999, 777, {{0, 255}}},
        {1000, 0, {{128, 139}}},
        {1000, 9, {{128, 139}}},
        {1000, 10, {{129, 140}}},
        {1050, 120, {{140, 151}}},
        {1099, 1000, {{36, 47}, {228, 239}}},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, 256> shade;
        shade.fill(7);
        scenes::panorama_shade_table(shade, c.p, c.e);
        for (int32_t j = 0; j < 256; ++j) {
            bool white = false;
            for (auto [a, b] : c.white) white |= j >= a && j <= b;
            ASSERT_EQ(shade[j], white ? 255 : 0) << "p " << c.p << " e " << c.e << " entry " << j;
        }
    }
}

TEST(Panorama, BallsAtTimeZero)
{
    render3d::FixedMatrix want{};
    want[0] = want[5] = want[10] = want[15] = 4096;
    // First ball at (0, 0, -19), unrotated.
    scenes::panorama_place_first_ball(0);
    want[11] = -19 * 4096;
    EXPECT_EQ(render3d::current_matrix(), want);
    // Second ball at (2 sin 0.3, 0, -18.5) = (0.591..., 0, -18.5).
    scenes::panorama_place_second_ball(0);
    want[3] = 2420;
    want[11] = -75776;
    EXPECT_EQ(render3d::current_matrix(), want);
}

TEST(Panorama, BallsSwingAndSpin)
{
    // e = 1500: the first ball turned by 1 radian about y (and e / 2013 about x) at 3 sin 0.75.
    scenes::panorama_place_first_ball(1500);
    EXPECT_EQ(render3d::current_matrix()[3], 8375);  // trunc((float)(3 sin 0.75) x 4096)
    EXPECT_EQ(render3d::current_matrix()[0], 2213);  // cos 1 x 4096, unchanged by the x turn
    EXPECT_EQ(render3d::current_matrix()[8], -3446); // -sin 1 x 4096
}

class PanoramaFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::engine_reset();
        core::engine_prepare();
    }
    void TearDown() override { core::engine_reset(); }
    std::vector<uint8_t> frame(int32_t p, int32_t e)
    {
        std::vector<uint8_t> work(64000, 99), scratch(76800, 0);
        scenes::panorama_frame(work, scratch, p, e);
        return work;
    }
};

TEST_F(PanoramaFrame, LastRowIsBlack)
{
    for (auto [p, e] : {std::pair{700, 0}, std::pair{950, 9620}, std::pair{1099, 123456}}) {
        const std::vector<uint8_t> f = frame(p, e);
        EXPECT_EQ(std::count(f.begin() + 199 * W, f.end(), 0), W) << "p " << p;
    }
}

TEST_F(PanoramaFrame, BlackThenWhiteSilhouettesUnderTheMask)
{
    // Same clock at 899 and 900: the pictures differ only under the balls, black before the
    // mask at 899 and white at 900; elsewhere both show panorama times mask.
    const int32_t e = 9620;
    const std::vector<uint8_t> black = frame(899, e), white = frame(900, e);
    int32_t ball_pixels = 0;
    for (int32_t y = 0; y < 199; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            const int32_t m = assets::panorama_mask[y * 800 + 962 - 800 + x];
            const int32_t pic = assets::panorama_image[y * 800 + 481 + x];
            const auto masked = [m](int32_t v) { return m == 255 ? v : (v * m) >> 8; };
            const size_t i = y * W + x;
            if (black[i] == white[i]) {
                ASSERT_EQ(black[i], masked(pic)) << x << ", " << y;
            } else {
                ++ball_pixels;
                ASSERT_EQ(black[i], 0) << x << ", " << y;
                ASSERT_EQ(white[i], masked(255)) << x << ", " << y;
            }
        }
    }
    // The balls show through the mask.
    EXPECT_GT(ball_pixels, 100);
}

}  // namespace
