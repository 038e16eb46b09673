// Shape animation: arcs, the closed path, trail offsets, vertex mapping and the two swarms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "assets/catalog.h"
#include "base/random.h"
#include "shapes/shape_anim.h"
#include "tests/kit/shape_records.h"

using shapes::shape_anim;

namespace {

class ShapeAnimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shapes::shape_anim_reset();
        shapes::shape_anim_init(shape_records::octagon_record(), shape_records::winged_record());
    }
    void TearDown() override { shapes::shape_anim_reset(); }
    std::vector<uint8_t> target = std::vector<uint8_t>(320 * 200, 0);
};

TEST_F(ShapeAnimTest, ArcStepsStartAtZeroAndTurnBothWays)
{
    for (int arc = 0; arc < 8; ++arc) {
        EXPECT_EQ(shape_anim.arc_steps[arc][0].dx, 0.0) << arc;
        EXPECT_EQ(shape_anim.arc_steps[arc][0].dy, 0.0) << arc;
    }
    // Arc 0 starts at angle 0 going counter-clockwise (+y), arc 4 clockwise (-y).
    EXPECT_NEAR(shape_anim.arc_steps[0][1].dx, std::cos(M_PI / 56) - 1, 1e-15);
    EXPECT_NEAR(shape_anim.arc_steps[0][1].dy, std::sin(M_PI / 56), 1e-15);
    EXPECT_NEAR(shape_anim.arc_steps[4][1].dy, -std::sin(M_PI / 56), 1e-15);
    // Arc 1 starts at a quarter turn: its first real step goes towards -x.
    EXPECT_LT(shape_anim.arc_steps[1][1].dx, -0.05);
}

TEST_F(ShapeAnimTest, PathRepeatsEachArcStartAndClosesOnItself)
{
    const auto& path = shape_anim.shape_path;
    EXPECT_EQ(path[0], (shapes::PathPoint{0, 0}));
    for (int k = 0; k < 20; ++k) EXPECT_EQ(path[28 * k], path[28 * k + 1]) << k;
    // Point 2 is one step of pi/56 on a circle of 100: (-0.157, 5.607) truncated.
    EXPECT_EQ(path[2], (shapes::PathPoint{0, 5}));
    // After arc 0: (cos(27pi/56) - 1, sin(27pi/56)) x 100 = (-94.39, 99.84).
    EXPECT_EQ(path[28], (shapes::PathPoint{-94, 99}));
    // The 560 steps add up to (0, 0): the path's last point is one step short of the first.
    double x = 0, y = 0;
    for (int i = 0; i < 560; ++i) {
        const auto& step = shape_anim.arc_steps[shapes::arc_sequence[i / 28]][i % 28];
        x += step.dx;
        y += step.dy;
    }
    EXPECT_NEAR(x, 0.0, 1e-9);
    EXPECT_NEAR(y, 0.0, 1e-9);
    // Neighbouring points are never more than one step (about 5.6 quarter pixels, plus truncation) apart, across the wrap too.
    for (int i = 0; i < 560; ++i) {
        const auto& a = path[i];
        const auto& b = path[(i + 1) % 560];
        EXPECT_LE((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y), 49) << i;
    }
}

TEST_F(ShapeAnimTest, TrailOffsetsDrawXBeforeY)
{
    // From the start of the shared sequence (glibc's unseeded rand(): 1804289383, 846930886,
    // 1681692777, 1714636915, ...): trail 0 takes 1804289383 mod 200 = 183 for x and
    // 846930886 mod 200 = 86 for y; trail 1 takes 177 + 540 for x and 115 + 150 for y.
    base::random_reset();
    shapes::shape_anim_init(shape_records::octagon_record(), shape_records::winged_record());
    EXPECT_EQ(shape_anim.trail_offset_x[0], 183 - 300);
    EXPECT_EQ(shape_anim.trail_offset_y[0], 86 - 300);
    EXPECT_EQ(shape_anim.trail_offset_x[1], 717 - 300);
    EXPECT_EQ(shape_anim.trail_offset_y[1], 265 - 300);
    // Seeded otherwise, every offset still lies in -300 .. 499 quarter pixels.
    for (uint32_t seed : {2u, 12345u, 0xffffffffu}) {
        base::random_seed(seed);
        shapes::shape_anim_init(shape_records::octagon_record(), shape_records::winged_record());
        for (int i = 0; i < 16; ++i) {
            EXPECT_GE(shape_anim.trail_offset_x[i], -300) << i;
            EXPECT_LE(shape_anim.trail_offset_x[i], 499) << i;
            EXPECT_GE(shape_anim.trail_offset_y[i], -300) << i;
            EXPECT_LE(shape_anim.trail_offset_y[i], 499) << i;
        }
    }
    base::random_reset();
}

TEST_F(ShapeAnimTest, MapShapeVertex)
{
    struct Case {
        shapes::ShapeTransform tr;
        int32_t x, y;
        int32_t sx, sy;
    };
    const Case cases[] = {
        {{4096, 0, 0, 4096, 4, 0, 0}, 65536, 0, 656, 400},     // one unit = 4 pixels = 16 quarter pixels
        {{4096, 0, 0, 4096, 4, 0, 0}, 0, 65536, 640, 384},     // model y points up the screen
        {{4096, 0, 0, 4096, 7, -100, 30}, -65536, -65536, 512, 458},
        {{0, 4096, -4096, 0, 4, 0, 0}, 65536, 0, 640, 416},    // a quarter turn
        {{4480, 0, 0, 4480, 11, 0, 0}, 65536, 0, 688, 400},    // 160 x 28: (11 x 71680 >> 14) = 48
    };
    for (const Case& c : cases) {
        int32_t sx = 0, sy = 0;
        shapes::map_shape_vertex(&c.tr, c.x, c.y, sx, sy);
        EXPECT_EQ(sx, c.sx);
        EXPECT_EQ(sy, c.sy);
    }
}

// The pixel nearest a point of the path plus a trail's offset, or (-1, -1) off the buffer.
std::pair<int, int> copy_centre(int trail, int position)
{
    const int qx = shape_anim.trail_offset_x[trail] + shape_anim.shape_path[position].x + 640;
    const int qy = shape_anim.trail_offset_y[trail] + shape_anim.shape_path[position].y + 400;
    const int x = (qx + 2) >> 2, y = (qy + 2) >> 2;
    if (x < 0 || x >= 320 || y < 0 || y >= 200) return {-1, -1};
    return {x, y};
}

TEST_F(ShapeAnimTest, TrailZeroAtTimeZeroDrawsOctagonsAtEveryFourthPoint)
{
    shapes::draw_shape_trails(target, 0, 1);
    int on_screen = 0;
    for (int j = 0; j < 25; ++j) {
        const auto [x, y] = copy_centre(0, 4 * (j + 1));
        if (x < 0) continue;
        ++on_screen;
        EXPECT_EQ(target[y * 320 + x], 1) << "copy " << j;
    }
    EXPECT_GT(on_screen, 0);
    // Every pixel drawn lies within an octagon (radius at most 7 pixels) of one of the copies.
    for (int i = 0; i < 64000; ++i) {
        if (target[i] == 0) continue;
        EXPECT_EQ(target[i], 1);
        bool near = false;
        for (int j = 0; j < 25 && !near; ++j) {
            const int qx = shape_anim.trail_offset_x[0] + shape_anim.shape_path[4 * (j + 1)].x + 640;
            const int qy = shape_anim.trail_offset_y[0] + shape_anim.shape_path[4 * (j + 1)].y + 400;
            near = std::abs(i % 320 - qx / 4) <= 9 && std::abs(i / 320 - qy / 4) <= 9;
        }
        ASSERT_TRUE(near) << i % 320 << "," << i / 320;
    }
    // The last copy, 24: scale 4 again, at point 100.
    const shapes::ShapeTransform tr = shapes::trail_copy_placement(0, 100, 24);
    EXPECT_EQ(tr.scale, 4);
    EXPECT_EQ(tr.offset_x, shape_anim.trail_offset_x[0] + shape_anim.shape_path[100].x);
    EXPECT_EQ(tr.offset_y, shape_anim.trail_offset_y[0] + shape_anim.shape_path[100].y);
}

TEST_F(ShapeAnimTest, OrientedShapesFollowTheChord)
{
    shapes::draw_oriented_shapes(target, 0, 1);
    // Trail 0 at t = 0 draws at points 5, 10, ..., 125; the last copy is turned along 120 -> 125.
    const auto& path = shape_anim.shape_path;
    const shapes::ShapeTransform tr = shapes::oriented_copy_placement(0, 120, 125);
    const int dx = path[125].x - path[120].x;
    const int dy = path[125].y - path[120].y;
    EXPECT_EQ(tr.matrix_xx, 160 * dx);
    EXPECT_EQ(tr.matrix_yy, 160 * dx);
    EXPECT_EQ(tr.matrix_xy, 160 * dy);
    EXPECT_EQ(tr.matrix_yx, -160 * dy);
    EXPECT_EQ(tr.scale, 11);
    EXPECT_EQ(tr.offset_x, shape_anim.trail_offset_x[0] + path[125].x);
    int on_screen = 0;
    for (int j = 1; j <= 25; ++j) {
        const auto [x, y] = copy_centre(0, 5 * j);
        if (x < 0) continue;
        ++on_screen;
        // The body's middle lies near its centre; look for the figure in a 3x3 neighbourhood.
        bool found = false;
        for (int oy = -1; oy <= 1; ++oy)
            for (int ox = -1; ox <= 1; ++ox) {
                const int px = x + ox, py = y + oy;
                if (px >= 0 && px < 320 && py >= 0 && py < 200 && target[py * 320 + px] == 1) found = true;
            }
        EXPECT_TRUE(found) << "copy at point " << 5 * j;
    }
    EXPECT_GT(on_screen, 0);
}

TEST_F(ShapeAnimTest, SixteenTrailsDrawOnlyColourOne)
{
    shapes::draw_shape_trails(target, 123456, 16);
    const auto ones = std::count(target.begin(), target.end(), 1);
    EXPECT_GT(ones, 2000);
    EXPECT_EQ(ones + std::count(target.begin(), target.end(), 0), 64000);
    // More trails than the offset tables hold are limited to 16.
    std::vector<uint8_t> more(64000, 0);
    shapes::draw_shape_trails(more, 123456, 40);
    EXPECT_EQ(more, target);
}

TEST(ShapeAnimRecords, RecordsThatDoNotLoadDrawNothing)
{
    // Records of zero bytes have no terminator: the loader refuses them.
    shapes::shape_anim_reset();
    const std::vector<uint8_t> octagon(172, 0), winged(222, 0);
    shapes::shape_anim_init(octagon, winged);
    EXPECT_FALSE(shape_anim.octagon);
    EXPECT_FALSE(shape_anim.winged);
    std::vector<uint8_t> target(64000, 0);
    shapes::draw_shape_trails(target, 5000, 16);
    shapes::draw_oriented_shapes(target, 5000, 8);
    EXPECT_TRUE(std::all_of(target.begin(), target.end(), [](uint8_t v) { return v == 0; }));
    // The path is built even so.
    EXPECT_EQ(shape_anim.shape_path[28], (shapes::PathPoint{-94, 99}));
    // A later set-up with the stored figures loads both.
    shapes::shape_anim_init({assets::octagon_shape, assets::octagon_shape_size},
                            {assets::winged_shape, assets::winged_shape_size});
    EXPECT_TRUE(shape_anim.octagon);
    EXPECT_TRUE(shape_anim.winged);
    shapes::shape_anim_reset();
}

}  // namespace
