// The glow: its kernel, the stamps a sample makes at chosen levels, the edges and the guards.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "scenes/glow.h"

namespace {

constexpr int32_t W = 320;
constexpr int32_t H = 200;

// The kernel worked out by hand: for the cell at offset (c - 3, r - 3), its distance d in pixels
// as trunc((d + 0.25) x 256 / 3) kernel units (85.33 to a pixel), -1 where d > 3.5. The centre is
// trunc(0.25 x 85.33) = 21; the cell (1, 1) away trunc((1.4142 + 0.25) x 85.33) = 142.
constexpr std::array<int32_t, 49> hand_kernel = {
    -1,  -1,  291, 277, 291, -1,  -1,   //
    -1,  262, 212, 192, 212, 262, -1,   //
    291, 212, 142, 106, 142, 212, 291,  //
    277, 192, 106, 21,  106, 192, 277,  //
    291, 212, 142, 106, 142, 212, 291,  //
    -1,  262, 212, 192, 212, 262, -1,   //
    -1,  -1,  291, 277, 291, -1,  -1,
};

// What one stamp of gain g leaves in a black target at kernel value k.
int32_t stamped(int32_t k, int32_t g)
{
    if (k < 0 || g <= 3) return 0;
    if (k < g) return 255;
    if (k < g + 85) return std::min(255, (21760 - 256 * (k - g)) / 85);
    return 0;
}

class Glow : public ::testing::Test {
protected:
    void SetUp() override
    {
        scenes::glow_reset();
        scenes::glow_setup(W, H);
    }
    std::vector<uint8_t> source = std::vector<uint8_t>(W * H, 0);
    std::vector<uint8_t> target = std::vector<uint8_t>(W * H, 0);
    uint8_t& src(int32_t x, int32_t y) { return source[y * W + x]; }
    uint8_t dst(int32_t x, int32_t y) const { return target[y * W + x]; }

    // Expects target to hold exactly one stamp of gain g centred on (cx, cy), clipped to the buffer.
    void expect_single_stamp(int32_t cx, int32_t cy, int32_t g)
    {
        for (int32_t y = 0; y < H; ++y) {
            for (int32_t x = 0; x < W; ++x) {
                const int32_t r = y - cy + 3, c = x - cx + 3;
                const bool inside = r >= 0 && r < 7 && c >= 0 && c < 7;
                const int32_t want = inside ? stamped(hand_kernel[r * 7 + c], g) : 0;
                ASSERT_EQ(dst(x, y), want) << "pixel (" << x << ", " << y << ")";
            }
        }
    }
};

TEST_F(Glow, KernelIsTheDistanceTableWorkedOutByHand)
{
    EXPECT_EQ(scenes::glow_state().kernel, hand_kernel);
    EXPECT_EQ(scenes::glow_state().width, W);
    EXPECT_EQ(scenes::glow_state().height, H);
}

TEST_F(Glow, LevelZeroChangesNothing)
{
    std::mt19937 rng(7);
    for (auto& v : source) v = static_cast<uint8_t>(rng());
    for (auto& v : target) v = static_cast<uint8_t>(rng());
    const std::vector<uint8_t> before = target;
    scenes::glow_apply(target, source, 0);
    EXPECT_EQ(target, before);
}

TEST_F(Glow, BlackSourceChangesNothingAtAnyLevel)
{
    for (int32_t level : {1, 255, 5000, 65280, 1000000}) {
        scenes::glow_apply(target, source, level);
        EXPECT_EQ(std::count(target.begin(), target.end(), 0), W * H) << "level " << level;
    }
}

// The sample at (12, 7) averages pixels (9, 7), (12, 7), (9, 10), (12, 10), which no other
// sample reads, and stamps around (12, 10).
TEST_F(Glow, WhiteSampleAtFullLevelWhitensInnerCellsAndFadesRim)
{
    src(9, 7) = src(12, 7) = src(9, 10) = src(12, 10) = 255;
    scenes::glow_apply(target, source, 255);
    // The 21 inner cells (K = 21, 106, 142, 192, 212) become white...
    int32_t white = 0;
    for (int32_t y = 7; y < 14; ++y)
        for (int32_t x = 9; x < 16; ++x) white += dst(x, y) == 255;
    EXPECT_EQ(white, 21);
    // ...and the rim gains fade[7] = 234 at K = 262, fade[22] = 189 at 277, fade[36] = 147 at 291.
    EXPECT_EQ(dst(10, 8), 234);   // (r, c) = (1, 1)
    EXPECT_EQ(dst(12, 7), 189);   // (0, 3)
    EXPECT_EQ(dst(11, 7), 147);   // (0, 2)
    EXPECT_EQ(dst(9, 7), 0);      // (0, 0): outside the disc
    expect_single_stamp(12, 10, 255);
}

TEST_F(Glow, GainThresholdAndWeakStamps)
{
    // A white sample at level L <= 255 has gain L.
    struct Case {
        int32_t level;
        int32_t centre;  // K = 21
        int32_t next;    // K = 106
    };
    const Case cases[] = {
        {3, 0, 0},      // a gain of 3 stamps nothing
        {4, 204, 0},    // only the centre glows: fade[17] = 204
        {21, 255, 0},   // K = 21 is not below 21: fade[0] = 256, capped at 255
        {22, 255, 3},   // centre white; K = 106 gains fade[84] = 3
        {106, 255, 255},
    };
    for (const Case& c : cases) {
        std::fill(target.begin(), target.end(), 0);
        src(9, 7) = src(12, 7) = src(9, 10) = src(12, 10) = 255;
        scenes::glow_apply(target, source, c.level);
        EXPECT_EQ(dst(12, 10), c.centre) << "level " << c.level;
        EXPECT_EQ(dst(13, 10), c.next) << "level " << c.level;
        expect_single_stamp(12, 10, c.level);
    }
}

TEST_F(Glow, TopLeftSampleReadsOnlyPixelZeroAndStampsClipped)
{
    src(0, 0) = 255;
    scenes::glow_apply(target, source, 255);
    expect_single_stamp(0, 0, 255);
    EXPECT_EQ(dst(0, 0), 255);
    EXPECT_EQ(dst(3, 0), 189);  // K = 277
    EXPECT_EQ(dst(0, 3), 189);
    EXPECT_EQ(dst(4, 0), 0);
}

TEST_F(Glow, LastSampleRowIs192WithPhase3)
{
    // Sample (3, 192) averages (0, 192), (3, 192), (0, 195), (3, 195): one white pixel of four.
    src(3, 195) = 255;
    scenes::glow_apply(target, source, 255);
    // Average 255 / 4 = 63, gain 63.
    expect_single_stamp(3, 195, 63);
    EXPECT_EQ(dst(3, 195), 255);
    EXPECT_EQ(dst(4, 195), 126);  // K = 106: fade[43]
}

TEST_F(Glow, LevelAboveCapMakesFaintestSampleStampLikeWhite)
{
    src(9, 7) = src(12, 7) = src(9, 10) = src(12, 10) = 1;
    scenes::glow_apply(target, source, 65280);
    expect_single_stamp(12, 10, 255);
    std::fill(target.begin(), target.end(), 0);
    scenes::glow_apply(target, source, 65279);  // 1 x 65279 / 255 = 255 as well, by division
    expect_single_stamp(12, 10, 255);
    std::fill(target.begin(), target.end(), 0);
    scenes::glow_apply(target, source, 65024);  // 1 x 65024 / 255 = 254
    expect_single_stamp(12, 10, 254);
}

TEST_F(Glow, TargetNeverDarkens)
{
    std::mt19937 rng(11);
    for (auto& v : source) v = static_cast<uint8_t>(rng());
    for (auto& v : target) v = static_cast<uint8_t>(rng());
    const std::vector<uint8_t> before = target;
    scenes::glow_apply(target, source, 300);
    int32_t changed = 0;
    for (size_t i = 0; i < target.size(); ++i) {
        ASSERT_GE(target[i], before[i]) << "pixel " << i;
        changed += target[i] != before[i];
    }
    EXPECT_GT(changed, 1000);
}

TEST_F(Glow, SmallSizesAndShortBuffersAreSafe)
{
    // Heights under four rows still sample row 0 and never divide by zero.
    for (int32_t h : {1, 2, 3, 4}) {
        scenes::glow_setup(W, h);
        std::vector<uint8_t> s(W * h, 255), t(W * h, 0);
        scenes::glow_apply(t, s, 255);
        EXPECT_EQ(t[0], 255) << "height " << h;
    }
    for (int32_t h : {0, -5}) {
        scenes::glow_setup(W, h);
        scenes::glow_apply(target, source, 255);
        EXPECT_EQ(std::count(target.begin(), target.end(), 0), W * H);
    }
    // Buffers shorter than the size set up are left alone.
    scenes::glow_setup(W, H);
    std::vector<uint8_t> s(1000, 255), t(1000, 0);
    scenes::glow_apply(t, s, 255);
    EXPECT_EQ(std::count(t.begin(), t.end(), 0), 1000);
}

}  // namespace
