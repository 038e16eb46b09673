// The shape rasteriser: quarter-pixel rounding, triangle rows and columns, thick lines, clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "shapes/raster.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;  // (x, y)

class RasterTest : public ::testing::Test {
protected:
    std::vector<uint8_t> target = std::vector<uint8_t>(320 * 200, 0);
    Pixels set_pixels(uint8_t value) const
    {
        Pixels p;
        for (int i = 0; i < 320 * 200; ++i)
            if (target[i] == value) p.insert({i % 320, i / 320});
        return p;
    }
    uint8_t at(int x, int y) const { return target[y * 320 + x]; }
};

TEST_F(RasterTest, PlotRoundsToTheNearestPixelHalvesUp)
{
    struct Case {
        int32_t qx, qy;
        int x, y;  // expected pixel, or x = -1 when dropped
    };
    const Case cases[] = {
        {0, 0, 0, 0},     {1, 1, 0, 0},     {2, 2, 1, 1},       {5, 6, 1, 2},       {-2, -2, 0, 0},
        {-3, 0, -1, 0},   {0, -3, -1, 0},   {1277, 797, 319, 199}, {1278, 0, -1, 0}, {0, 798, -1, 0},
    };
    for (const Case& c : cases) {
        std::fill(target.begin(), target.end(), 0);
        shapes::plot_quarter_pixel(target, c.qx, c.qy, 9);
        const Pixels got = set_pixels(9);
        if (c.x < 0)
            EXPECT_TRUE(got.empty()) << c.qx << "," << c.qy;
        else
            EXPECT_EQ(got, (Pixels{{c.x, c.y}})) << c.qx << "," << c.qy;
    }
}

// Pixel (0,0), (10,0), (0,10): row r covers columns 0 to 10 - r, in either winding.
TEST_F(RasterTest, TriangleRowsAndColumnsEitherWinding)
{
    Pixels expected;
    for (int r = 0; r <= 10; ++r)
        for (int c = 0; c <= 10 - r; ++c) expected.insert({c + 100, r + 50});
    const int32_t ox = 400, oy = 200;  // (100, 50) in quarter pixels
    shapes::fill_triangle(target, ox, oy, ox + 40, oy, ox, oy + 40, 3);
    EXPECT_EQ(set_pixels(3), expected);
    shapes::fill_triangle(target, ox, oy, ox, oy + 40, ox + 40, oy, 4);
    EXPECT_EQ(set_pixels(4), expected);
}

TEST_F(RasterTest, TriangleQuarterPixelRounding)
{
    // Rows: y = 201 rounds to row 50, y = 202 to row 51. Columns: the edge at x = 410 quarter pixels
    // is 102.5 pixels, which rounds down to column 102; 411 (102.75) rounds to 103.
    shapes::fill_triangle(target, 410, 201, 410, 282, 500, 282, 5);  // rows 50..71, left edge x = 102.5
    EXPECT_EQ(at(102, 50), 5);
    EXPECT_EQ(at(101, 50), 0);
    EXPECT_EQ(at(102, 71), 5);
    EXPECT_EQ(at(102, 72), 0);
    EXPECT_EQ(at(102, 49), 0);
    std::fill(target.begin(), target.end(), 0);
    shapes::fill_triangle(target, 411, 202, 411, 282, 500, 282, 5);  // rows 51..71, left edge x = 102.75
    EXPECT_EQ(at(102, 60), 0);
    EXPECT_EQ(at(103, 60), 5);
    EXPECT_EQ(at(103, 50), 0);
    EXPECT_EQ(at(103, 51), 5);
}

TEST_F(RasterTest, TriangleWithinOneRowDrawsNothing)
{
    // y = 398, 400 and 401 all round to row 100.
    shapes::fill_triangle(target, 100, 398, 900, 400, 500, 401, 6);
    EXPECT_TRUE(set_pixels(6).empty());
}

TEST_F(RasterTest, TriangleClippedToTheBuffer)
{
    // Far beyond every edge: the whole buffer is filled and nothing outside it is touched.
    std::vector<uint8_t> guarded(320 * 200 + 64, 0);
    std::span<uint8_t> frame(guarded.data(), 320 * 200);
    shapes::fill_triangle(frame, -4000, -4000, 20000, -4000, -4000, 20000, 8);
    EXPECT_TRUE(std::all_of(guarded.begin(), guarded.begin() + 64000, [](uint8_t v) { return v == 8; }));
    EXPECT_TRUE(std::all_of(guarded.begin() + 64000, guarded.end(), [](uint8_t v) { return v == 0; }));
    // Reaching past the left side only: columns start at 0.
    std::fill(target.begin(), target.end(), 0);
    shapes::fill_triangle(target, -400, 400, 40, 400, 40, 440, 2);  // (-100,100) (10,100) (10,110)
    EXPECT_EQ(at(0, 100), 2);
    EXPECT_EQ(at(10, 100), 2);
    EXPECT_EQ(at(11, 100), 0);
    EXPECT_EQ(at(0, 105), 2);
    EXPECT_EQ(at(0, 110), 0);
    EXPECT_EQ(at(10, 110), 2);
}

TEST_F(RasterTest, SharedEdgeBelongsToBothTrianglesLaterWins)
{
    shapes::fill_triangle(target, 400, 200, 400, 600, 800, 600, 1);
    const Pixels first = set_pixels(1);
    std::fill(target.begin(), target.end(), 0);
    shapes::fill_triangle(target, 400, 200, 800, 600, 800, 200, 2);
    const Pixels second = set_pixels(2);
    Pixels shared;
    std::set_intersection(first.begin(), first.end(), second.begin(), second.end(), std::inserter(shared, shared.end()));
    EXPECT_GE(shared.size(), 100u);  // the diagonal from (100,50) to (200,150)
    std::fill(target.begin(), target.end(), 0);
    shapes::fill_triangle(target, 400, 200, 400, 600, 800, 600, 1);
    shapes::fill_triangle(target, 400, 200, 800, 600, 800, 200, 2);
    for (const auto& p : shared) ASSERT_EQ(at(p.first, p.second), 2);
}

TEST_F(RasterTest, LineWidths)
{
    struct Case {
        int32_t width;
        std::vector<int> rows;  // rows of a horizontal line on row 10, columns 0..10
    };
    const Case cases[] = {{1, {10}}, {2, {9, 10}}, {3, {9, 10, 11}}, {4, {8, 9, 10, 11}}, {0, {}}, {-2, {}}};
    for (const Case& c : cases) {
        std::fill(target.begin(), target.end(), 0);
        shapes::draw_thick_line(target, 0, 40, 40, 40, c.width, 7);
        Pixels expected;
        for (int row : c.rows)
            for (int x = 0; x <= 10; ++x) expected.insert({x, row});
        EXPECT_EQ(set_pixels(7), expected) << "width " << c.width;
        // The same line vertical, on column 10: strokes spread horizontally.
        std::fill(target.begin(), target.end(), 0);
        shapes::draw_thick_line(target, 40, 40, 40, 0, c.width, 7);
        Pixels expected_v;
        for (int col : c.rows)
            for (int y = 0; y <= 10; ++y) expected_v.insert({col, y});
        EXPECT_EQ(set_pixels(7), expected_v) << "vertical width " << c.width;
    }
}

TEST_F(RasterTest, ZeroLengthLineSetsOnePixelWhateverTheWidth)
{
    for (int32_t width : {0, 1, 2, 5, -1}) {
        std::fill(target.begin(), target.end(), 0);
        shapes::draw_thick_line(target, 402, 197, 402, 197, width, 4);
        EXPECT_EQ(set_pixels(4), (Pixels{{101, 49}})) << width;
    }
}

TEST_F(RasterTest, DiagonalLineIsYMajor)
{
    // |dx| = |dy|: width 2 spreads horizontally, so (4, 5) is set and (5, 4) is not.
    shapes::draw_thick_line(target, 0, 0, 40, 40, 2, 1);
    EXPECT_EQ(at(4, 5), 1);
    EXPECT_EQ(at(5, 5), 1);
    EXPECT_EQ(at(5, 4), 0);
    EXPECT_EQ(at(6, 5), 0);
}

TEST_F(RasterTest, LineCrossingTheEdgeIsDrawnUpToIt)
{
    shapes::draw_thick_line(target, -4000, 400, 9000, 400, 1, 3);
    Pixels expected;
    for (int x = 0; x < 320; ++x) expected.insert({x, 100});
    EXPECT_EQ(set_pixels(3), expected);
    // A very wide line stays within the buffer too: a band of rows around the centre line.
    std::fill(target.begin(), target.end(), 0);
    shapes::draw_thick_line(target, -4000, 400, 9000, 400, 1000000, 3);
    EXPECT_EQ(set_pixels(3).size(), 64000u);
}

TEST_F(RasterTest, ClearBufferFillsLengthBytes)
{
    shapes::clear_buffer(target, 9, 100);
    EXPECT_EQ(std::count(target.begin(), target.end(), 9), 100);
    EXPECT_EQ(target[99], 9);
    EXPECT_EQ(target[100], 0);
    shapes::clear_buffer(target, 5, 1 << 30);  // never past the buffer
    EXPECT_EQ(std::count(target.begin(), target.end(), 5), 64000);
}

void map_identity(const void*, int32_t x, int32_t y, int32_t& sx, int32_t& sy)
{
    // 1.0 model unit = 10 pixels, centred.
    sx = 640 + x / 1638;
    sy = 400 - y / 1638;
}

TEST_F(RasterTest, ShapeDrawFollowsKindsAndOrder)
{
    shapes::Shape shape;
    shapes::ShapePrimitive filled;
    filled.kind = shapes::kind_filled;
    filled.fill_colour = 0x105;  // low byte 5
    filled.triangle_count = 1;
    filled.triangles = {{0, 0}, {65536, 0}, {0, 65536}};
    shapes::ShapePrimitive empty = filled;
    empty.triangle_count = 0;
    empty.fill_colour = 9;
    shapes::ShapePrimitive outline;
    outline.kind = shapes::kind_polyline | shapes::kind_filled;
    outline.triangle_count = 0;
    outline.line_width = 1;
    outline.line_colour = 6;
    outline.point_count = 2;
    outline.points = {{0, 0}, {65536, 0}};
    shapes::ShapePrimitive single = outline;
    single.point_count = 1;
    single.points = {{0, 65536 * 5}};
    single.line_colour = 8;
    shape.primitives = {filled, empty, outline, single};
    shapes::shape_draw(shape, target, map_identity, nullptr);
    EXPECT_EQ(at(162, 98), 5);   // inside the triangle
    EXPECT_EQ(at(165, 100), 6);  // the polyline drawn over the triangle's lower edge
    EXPECT_EQ(at(160, 100), 6);
    EXPECT_TRUE(set_pixels(9).empty());  // zero triangles draw nothing
    EXPECT_TRUE(set_pixels(8).empty());  // a single point draws no line
}

}  // namespace
