// Shape records: palette, primitives, coordinate scaling, and records that are cut short or too big.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "assets/catalog.h"
#include "shapes/shape.h"
#include "tests/kit/shape_records.h"

namespace {

// Checks a loaded shape against a kit listing: exactly 32 colours in entries 1 to 32, with entries
// 0 and 33 left zero, and each primitive of kind 2 with no points and no line width. Each
// triangle's three corners must equal the listing vertices its index triple picks, scaled by four.
void expect_matches_listing(const shapes::Shape& shape, const std::vector<shape_records::Primitive>& listing)
{
    // ASSERT rather than EXPECT, because the loop below compares entries 1 to 32 and only means
    // something once the count matches.
    ASSERT_EQ(shape.palette_count, 32);
    EXPECT_EQ(shape.palette[0], 0u);
    for (int k = 1; k <= 32; ++k) {
        const auto& c = shape_records::palette[k - 1];
        // Each colour triple packs as red, green, blue into 0xRRGGBB. For example, the triple
        // 0x12, 0x34, 0x56 gives 0x123456, as SmallRecords also expects.
        EXPECT_EQ(shape.palette[k], (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2]) << k;
    }
    EXPECT_EQ(shape.palette[33], 0u);
    EXPECT_EQ(shape.background, 0u);
    // Fatal on a size mismatch, because the loop indexes shape.primitives with the listing's
    // indices.
    ASSERT_EQ(shape.primitives.size(), listing.size());
    for (std::size_t p = 0; p < listing.size(); ++p) {
        const shapes::ShapePrimitive& prim = shape.primitives[p];
        EXPECT_EQ(prim.kind, 2u);
        EXPECT_EQ(prim.fill_colour, listing[p].colour);
        EXPECT_EQ(prim.point_count, 0);
        EXPECT_EQ(prim.line_width, 0);
        // The triangles are a flat run of corners, three per triangle, so corner i of triangle t
        // sits at 3 * t + i. The fatal check keeps that index inside the array.
        ASSERT_EQ(prim.triangle_count, static_cast<int32_t>(listing[p].triangles.size()));
        for (std::size_t t = 0; t < listing[p].triangles.size(); ++t)
            for (int i = 0; i < 3; ++i) {
                const auto& v = listing[p].vertices[listing[p].triangles[t][i]];
                // Listing vertices are in record units and the loaded points in 16.16. Four times
                // a record value is its 16.16 form, so one record unit is 1/16384.
                EXPECT_EQ(prim.triangles[3 * t + i], (shapes::ShapePoint{v.x * 4, v.y * 4})) << p << "/" << t;
            }
    }
}

// The two test-kit records have fixed lengths of 172 and 222 bytes. Both must load and match their
// listings exactly.
TEST(ShapeLoad, TheTwoShapeRecords)
{
    const auto octagon = shape_records::octagon_record();
    const auto winged = shape_records::winged_record();
    EXPECT_EQ(octagon.size(), 172u);
    EXPECT_EQ(winged.size(), 222u);
    auto a = shapes::shape_load(octagon);
    auto b = shapes::shape_load(winged);
    ASSERT_TRUE(a && b);
    expect_matches_listing(*a, shape_records::octagon);
    expect_matches_listing(*b, shape_records::winged);
    // After two successful loads the error text is empty.
    EXPECT_STREQ(shapes::shape_error(), "");
}

TEST(ShapeLoad, CompiledInShapeAssets)
{
    // These are the figures linked in from the asset catalog, passed as a pointer and size rather
    // than the kit's copies.
    auto octagon = shapes::shape_load({assets::octagon_shape, assets::octagon_shape_size});
    auto winged = shapes::shape_load({assets::winged_shape, assets::winged_shape_size});
    // On failure the loader's error text is streamed into the message.
    ASSERT_TRUE(octagon && winged) << shapes::shape_error();
    EXPECT_EQ(octagon->palette_count, 32);
    EXPECT_EQ(winged->palette_count, 32);
    ASSERT_EQ(octagon->primitives.size(), 1u);
    ASSERT_EQ(winged->primitives.size(), 2u);
    EXPECT_EQ(octagon->primitives[0].triangle_count, 6);
    EXPECT_EQ(winged->primitives[0].triangle_count, 4);
    EXPECT_EQ(winged->primitives[1].triangle_count, 6);
    // The octagon's first corner is stored at byte 99 as 2C 23 D1 A7: 11299 and -11865 record
    // units, which the loader turns into 45196 and -47460 in 16.16.
    EXPECT_EQ(octagon->primitives[0].triangles[0], (shapes::ShapePoint{45196, -47460}));
    // The winged figure's cross-piece reaches y = +1.0 and -1.0: 65536 in 16.16.
    int32_t top = 0, bottom = 0;
    // Scans every corner of the second primitive for its highest and lowest y. Both start at 0, so
    // only a figure that crosses the axis can reach both +65536 and -65536.
    for (const shapes::ShapePoint& p : winged->primitives[1].triangles) {
        top = std::max(top, p.y);
        bottom = std::min(bottom, p.y);
    }
    EXPECT_EQ(top, 65536);
    EXPECT_EQ(bottom, -65536);
}

// Hand-built records, small enough to trace byte by byte against the values expected below.
TEST(ShapeLoad, SmallRecords)
{
    // 0, 255: no palette, no primitives.
    auto empty = shapes::shape_load(std::vector<uint8_t>{0, 255});
    // Fatal, because the lines below dereference the result.
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->palette_count, 0);
    EXPECT_TRUE(empty->primitives.empty());

    // The first colour triple lands in entry 1; a primitive of zero triangles stays in the list;
    // -32768 becomes -2.0 and 32767 becomes 32767 x 4; nothing after the terminator is read.
    const std::vector<uint8_t> record = {1, 0x12, 0x34, 0x56, 9, 0, 7, 1, 0x80, 0x00, 0x7f, 0xff, 0, 0, 0, 0,
                                         0xff, 0xff, 0x40, 0x00, 255, 0xaa, 0xbb};
    auto shape = shapes::shape_load(record);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->palette_count, 1);
    EXPECT_EQ(shape->palette[0], 0u);
    EXPECT_EQ(shape->palette[1], 0x123456u);
    ASSERT_EQ(shape->primitives.size(), 2u);
    EXPECT_EQ(shape->primitives[0].fill_colour, 9u);
    EXPECT_EQ(shape->primitives[0].triangle_count, 0);
    EXPECT_EQ(shape->primitives[1].fill_colour, 7u);
    ASSERT_EQ(shape->primitives[1].triangle_count, 1);
    // Coordinates scale by four into 16.16. So -32768 becomes -131072 (-2.0) and 32767 becomes
    // 131068, just under 2.0.
    EXPECT_EQ(shape->primitives[1].triangles[0], (shapes::ShapePoint{-131072, 131068}));
    EXPECT_EQ(shape->primitives[1].triangles[1], (shapes::ShapePoint{0, 0}));
    // Traced the same way, -1 becomes -4 and 16384 becomes 65536 (1.0).
    EXPECT_EQ(shape->primitives[1].triangles[2], (shapes::ShapePoint{-4, 65536}));
}

// Each bad record must give no shape and leave a non-empty error.
TEST(ShapeLoad, RejectedRecordsGiveNoShape)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Built like the accepted 199-colour record below, with a count byte, that many zero triples
    // and the end marker. The only difference is the count, so its refusal pins the limit between
    // 199 and 200.
    std::vector<uint8_t> too_many(1 + 3 * 200, 0);
    too_many[0] = 200;
    too_many.push_back(255);
    std::vector<uint8_t> most(1 + 3 * 199, 0);
    most[0] = 199;
    most.push_back(255);
    ASSERT_TRUE(shapes::shape_load(most));  // 199 colours is the most a Shape holds
    const Case cases[] = {
        {"empty", {}},
        {"more than 199 colours", too_many},
        {"more colours declared than held", {3, 1, 2, 3, 4, 5, 6}},
        {"no terminator", {0, 1, 0}},
        {"cut inside a triangle", {0, 1, 1, 0, 0, 0, 0, 0, 0}},
        {"cut before the triangle count", {0, 1}},
        {"all zero bytes", std::vector<uint8_t>(172, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(shapes::shape_load(c.bytes)) << c.name;
        EXPECT_STRNE(shapes::shape_error(), "") << c.name;
    }
}

// Every proper prefix of the winged record is refused, from zero bytes up to one short of the
// whole. A record cut inside any field fails rather than yielding a shorter shape.
TEST(ShapeLoad, EveryCutOfARecordIsRejected)
{
    const auto winged = shape_records::winged_record();
    for (std::size_t n = 0; n < winged.size(); ++n)
        EXPECT_FALSE(shapes::shape_load(std::span<const uint8_t>(winged.data(), n))) << n;
}

TEST(ShapeLoadFile, ReadsUpToTheTerminator)
{
    // The directory name carries the process id, so runs in separate processes write to separate
    // places.
    const auto dir = std::filesystem::temp_directory_path() / ("morlavex-shape-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // Writes the bytes in binary mode, so nothing is translated, and returns the path for
    // shape_load_file.
    auto write = [&](const char* name, std::vector<uint8_t> bytes) {
        const auto path = dir / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path.string();
    };
    auto octagon = shape_records::octagon_record();
    octagon.push_back(17);  // trailing bytes after the terminator are ignored
    auto shape = shapes::shape_load_file(write("octagon.shape", octagon).c_str());
    ASSERT_TRUE(shape);
    expect_matches_listing(*shape, shape_records::octagon);

    // At 100 bytes the 172-byte record loses its end. The file is refused just as the cut spans
    // are in memory.
    octagon.resize(100);
    EXPECT_FALSE(shapes::shape_load_file(write("cut.shape", octagon).c_str()));
    // A file that does not exist also fails, and sets the error text.
    EXPECT_FALSE(shapes::shape_load_file((dir / "missing.shape").c_str()));
    EXPECT_STRNE(shapes::shape_error(), "");
    std::filesystem::remove_all(dir);
}

}  // namespace
