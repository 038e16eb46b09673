// The image sequence's sprite blitter and its stages.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scenes/image_sequence.h"

namespace {

// Frames are 320 pixels wide, so pixel (x, y) sits at index y * W + x.
constexpr int32_t W = 320;

// The sprite is 196 by 120 and is added to the frame with a cap at 255: 200 + 100 = 300 becomes
// 255, 200 + 40 = 240, and 0 leaves 255 alone. The last sprite pixel (195, 119) at place (0, 60)
// lands on row 179, where 100 + 1 = 101. Comparing against want shows that no pixel outside the
// sprite changed.
TEST(SpriteAdd, SaturatingAddInsideTheSpriteOnly)
{
    std::vector<uint8_t> sprite(196 * 120, 0);
    sprite[0] = 200;                   // over 100: 255
    sprite[1] = 200;                   // over 40: 240
    sprite[2] = 0;                     // leaves 255 as it is
    sprite[119 * 196 + 195] = 1;       // the last sprite pixel
    std::vector<uint8_t> frame(64000, 100);
    frame[60 * W + 1] = 40;
    frame[60 * W + 2] = 255;
    scenes::sprite_add_pixels(frame, sprite.data(), 0, 60);
    EXPECT_EQ(frame[60 * W + 0], 255);
    EXPECT_EQ(frame[60 * W + 1], 240);
    EXPECT_EQ(frame[60 * W + 2], 255);
    EXPECT_EQ(frame[179 * W + 195], 101);
    std::vector<uint8_t> want(64000, 100);
    want[60 * W + 0] = 255;
    want[60 * W + 1] = 240;
    want[60 * W + 2] = 255;
    want[179 * W + 195] = 101;
    EXPECT_EQ(frame, want);
}

TEST(SpriteAdd, CoversRowsAndColumnsOfItsPlace)
{
    std::vector<uint8_t> sprite(196 * 120, 3);
    std::vector<uint8_t> frame(64000, 0);
    // The place touches the frame's right and bottom edges exactly, since 124 + 196 = 320 and 80 +
    // 120 = 200.
    scenes::sprite_add_pixels(frame, sprite.data(), 124, 80);  // the right edge: 124 + 196 = 320
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < W; ++x) {
            const bool inside = y >= 80 && y < 200 && x >= 124;
            ASSERT_EQ(frame[y * W + x], inside ? 3 : 0) << x << ", " << y;
        }
}

// Places that would leave the 320 by 200 frame are skipped whole rather than clipped: 125 + 196 =
// 321 and 81 + 120 = 201. Negative places are skipped too. Indices outside the stages 0 to 2 draw
// nothing.
TEST(SpriteAdd, PlacesThatDoNotFitAndUnknownIndicesDrawNothing)
{
    std::vector<uint8_t> sprite(196 * 120, 9);
    struct Place {
        int32_t x, y;
    };
    for (Place p : {Place{125, 0}, Place{-1, 0}, Place{0, -1}, Place{0, 81}}) {
        std::vector<uint8_t> frame(64000, 1);
        scenes::sprite_add_pixels(frame, sprite.data(), p.x, p.y);
        EXPECT_EQ(std::count(frame.begin(), frame.end(), 1), 64000) << p.x << ", " << p.y;
    }
    for (int32_t index : {-1, 3, 100}) {
        std::vector<uint8_t> frame(64000, 1);
        scenes::sprite_add(frame, index, 0, 60);
        EXPECT_EQ(std::count(frame.begin(), frame.end(), 1), 64000) << "index " << index;
    }
}

TEST(ImageSequence, Stages)
{
    // The stage boundaries are 2242 and 2320, so stage 0 runs from 2200 to 2241, stage 1 from 2242
    // to 2319 and stage 2 from 2320 to 2399.
    const std::pair<int32_t, int32_t> cases[] = {{2200, 0}, {2241, 0}, {2242, 1}, {2319, 1}, {2320, 2}, {2399, 2}};
    for (auto [p, stage] : cases) EXPECT_EQ(scenes::image_sequence_stage(p), stage) << "position " << p;
}

}  // namespace
