// The texture band: the scroll offset, the wrap and the black rows around the band.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "scenes/texture_band.h"

namespace {

class TextureBand : public ::testing::Test {
protected:
    std::vector<uint8_t> band = std::vector<uint8_t>(512 * 80);
    std::vector<uint8_t> frame = std::vector<uint8_t>(64000, 0x5a);
    void SetUp() override
    {
        std::mt19937 rng(3);
        for (auto& v : band) v = static_cast<uint8_t>(rng() | 1);  // never 0, so black rows show
    }
    // Whether frame column x shows band column u in every band row.
    bool shows(int32_t x, int32_t u) const
    {
        for (int32_t k = 0; k < 80; ++k)
            if (frame[(80 + k) * 320 + x] != band[k * 512 + u]) return false;
        return true;
    }
};

TEST_F(TextureBand, OffsetFollowsTheClockAndWraps)
{
    for (int32_t e : {0, 39}) {
        scenes::draw_texture_band(frame, band.data(), e);
        for (int32_t x = 0; x < 320; ++x) ASSERT_TRUE(shows(x, x)) << "e " << e << " x " << x;
    }
    scenes::draw_texture_band(frame, band.data(), 40);
    EXPECT_TRUE(shows(0, 1));
    EXPECT_TRUE(shows(319, 320));

    scenes::draw_texture_band(frame, band.data(), 20000);  // offset 500
    for (int32_t x = 0; x < 12; ++x) EXPECT_TRUE(shows(x, 500 + x)) << x;
    EXPECT_TRUE(shows(12, 0));
    EXPECT_TRUE(shows(319, 307));

    std::vector<uint8_t> at_zero(64000);
    scenes::draw_texture_band(at_zero, band.data(), 0);
    scenes::draw_texture_band(frame, band.data(), 20480);
    EXPECT_EQ(frame, at_zero);
}

TEST_F(TextureBand, RowsOutsideTheBandAreBlack)
{
    scenes::draw_texture_band(frame, band.data(), 12345);
    for (int32_t y : {0, 40, 79, 160, 199})
        for (int32_t x : {0, 160, 319}) EXPECT_EQ(frame[y * 320 + x], 0) << y << "," << x;
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0), 120 * 320);
}

}  // namespace
