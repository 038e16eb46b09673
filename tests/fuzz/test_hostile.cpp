// Hostile inputs the fuzzers cannot reach in their small inputs: files whose cost grows far faster
// than their size. Each must be refused with a clear message, while fair files of the same kind load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "shapes/cgm.h"
#include "shapes/shape.h"

namespace {

// A filled 500-point outline that winds as a narrow spiral band: ear clipping finds its few ears
// only after testing many candidates against most points, millions of point tests.
std::string spiral_polygon()
{
    std::string text = "polygon ";
    auto point = [&](int i, int inset) {
        const double a = i * 0.12;
        const double r = 100 + i * 30 - inset;
        char xy[32];
        std::snprintf(xy, sizeof xy, "(%d,%d)", static_cast<int>(r * std::cos(a)), static_cast<int>(r * std::sin(a)));
        text += xy;
    };
    for (int i = 0; i < 250; ++i) point(i, 0);
    for (int i = 249; i >= 0; --i) point(i, 20);
    return text + ";\n";
}

std::string drawing_of_spirals(int count)
{
    std::string text = "BEGMF \"spirals\";\ncolrtable 0 0 0 0, 255 255 255;\nintstyle SOLID;\n";
    const std::string spiral = spiral_polygon();
    for (int i = 0; i < count; ++i) text += spiral;
    return text;
}

TEST(HostileCgm, ThreeSpiralsAreFilled)
{
    shapes::cgm_reset();
    auto shape = shapes::shape_parse_cgm(drawing_of_spirals(3));
    ASSERT_NE(shape, nullptr) << shapes::shape_error();
    ASSERT_EQ(shape->primitives.size(), 3u);
    for (const auto& p : shape->primitives) EXPECT_EQ(p.triangle_count, 498);
}

TEST(HostileCgm, ManySpiralsAreRefusedInsteadOfTakingMinutes)
{
    // 16 MiB of these (3800 spirals) would keep the reader busy for minutes.
    shapes::cgm_reset();
    auto shape = shapes::shape_parse_cgm(drawing_of_spirals(40));
    EXPECT_EQ(shape, nullptr);
    EXPECT_STREQ(shapes::shape_error(), "the drawing's outlines are too costly to fill");
}

TEST(HostileCgm, ElementCountIsCapped)
{
    // A one-point line costs about 100 bytes of memory for 11 bytes of drawing.
    auto drawing = [](int lines) {
        std::string text = "BEGMF \"lines\";\ncolrtable 0 0 0 0, 255 255 255;\n";
        for (int i = 0; i < lines - 1; ++i) text += "line (0,0);";
        return text + "line (0,0)(100,100);\n";
    };
    shapes::cgm_reset();
    auto fair = shapes::shape_parse_cgm(drawing(4096));
    ASSERT_NE(fair, nullptr) << shapes::shape_error();
    EXPECT_EQ(fair->primitives.size(), 4096u);

    EXPECT_EQ(shapes::shape_parse_cgm(drawing(4097)), nullptr);
    EXPECT_STREQ(shapes::shape_error(), "the drawing has more than 4096 elements");
}

// P = 0, then count empty primitives (colour 1, 0 triangles), then the terminator.
std::vector<uint8_t> record_of_empty_primitives(int count)
{
    std::vector<uint8_t> record = {0};
    for (int i = 0; i < count; ++i) record.insert(record.end(), {1, 0});
    record.push_back(255);
    return record;
}

TEST(HostileShapeRecord, PrimitiveCountIsCapped)
{
    // An empty primitive costs about 70 bytes of memory for 2 bytes of record.
    auto fair = shapes::shape_load(record_of_empty_primitives(4096));
    ASSERT_NE(fair, nullptr) << shapes::shape_error();
    EXPECT_EQ(fair->primitives.size(), 4096u);

    EXPECT_EQ(shapes::shape_load(record_of_empty_primitives(4097)), nullptr);
    EXPECT_STREQ(shapes::shape_error(), "the shape record has more than 4096 primitives");
}

}  // namespace
