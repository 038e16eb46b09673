// Clear-text CGM import: colours, attributes, elements, ear clipping, rescaling and hostile files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "shapes/cgm.h"
#include "tests/kit/shape_records.h"

namespace {

using shapes::ShapePoint;

// A minimal drawing preamble that defines colours 1 to 3 as black, blue and white. Later tests
// show these become palette entries 1 to 3, with entry 0 kept as 0.
const char* const header =
    "BEGMF \"test\";\nmfversion 1;\nBEGPIC \"p\";\ncolrtable 1 0 0 0, 0 0 255, 255 255 255;\nBEGPICBODY;\n";

// "(x,y)" for one point; appended piece by piece (GCC 12 warns wrongly about chained operator+).
void append_point(std::string& text, long x, long y)
{
    text += '(';
    text += std::to_string(x);
    text += ',';
    text += std::to_string(y);
    text += ')';
}

// Writes every vertex of a shape record as a point list with its terminator, so a record's outline
// can be fed back in as a polygon.
std::string points_text(const std::vector<shape_records::Vertex>& vertices)
{
    std::string text;
    for (const auto& v : vertices) append_point(text, v.x, v.y);
    text += ";\n";
    return text;
}

// Resets the importer, then closes the body with ENDPIC and ENDMF so each test body forms a
// complete drawing.
std::unique_ptr<shapes::Shape> parse(const std::string& body)
{
    shapes::cgm_reset();
    return shapes::shape_parse_cgm(std::string(header) + body + "ENDPIC;\nENDMF;\n");
}

// Twice the signed area with y up; positive when counter-clockwise.
int64_t twice_area(const ShapePoint* t)
{
    // The coordinates are widened to 64 bits before subtracting, so 16.16 differences and their
    // products do not wrap. For example, (0,0), (1,0), (0,1) gives 1 * 1 - 0 * 0 = 1, which is
    // counter-clockwise.
    return (int64_t{t[1].x} - t[0].x) * (int64_t{t[2].y} - t[0].y) - (int64_t{t[2].x} - t[0].x) * (int64_t{t[1].y} - t[0].y);
}

// The test is true only when the last point lies strictly left of the directed line from the first
// point to the second. In the final case the differences are 80000, and 80000 * 80000 = 6.4e9 is
// beyond 32 bits.
TEST(OrientationTest, LeftOfTheDirectionWithYUp)
{
    EXPECT_TRUE(shapes::orientation_test(0, 0, 10, 0, 5, 1));
    EXPECT_FALSE(shapes::orientation_test(0, 0, 10, 0, 5, -1));
    EXPECT_FALSE(shapes::orientation_test(0, 0, 10, 0, 20, 0));  // on the line
    // Far apart points whose 32-bit products would overflow.
    EXPECT_TRUE(shapes::orientation_test(-40000, -40000, 40000, -40000, 0, 40000));
}

TEST(CgmImport, OctagonOutlineGivesTheOctagonRecordsTriangles)
{
    // SOLID with edges hidden gives kind 2, which is fill without outline. Eight outline vertices
    // give 8 - 2 = 6 triangles.
    auto shape = parse("intstyle SOLID;\nedgevis OFF;\npolygon " + points_text(shape_records::octagon[0].vertices));
    ASSERT_TRUE(shape) << shapes::shape_error();
    ASSERT_EQ(shape->primitives.size(), 1u);
    const auto& prim = shape->primitives[0];
    EXPECT_EQ(prim.kind, 2u);
    ASSERT_EQ(prim.triangle_count, 6);
    // The drawing spans -16384..16384 both ways: centre 0, half 16384, so every point becomes x4,
    // exactly the record's 16.16 coordinates.
    const auto& listing = shape_records::octagon[0];
    for (int t = 0; t < 6; ++t)
        for (int i = 0; i < 3; ++i) {
            const auto& v = listing.vertices[listing.triangles[t][i]];
            // Each triangle must match the record's vertex indices in order, so both the order of
            // the clipped ears and the corner order within each triangle are fixed.
            EXPECT_EQ(prim.triangles[3 * t + i], (ShapePoint{v.x * 4, v.y * 4})) << t << "/" << i;
        }
}

TEST(CgmImport, WingedOutlinesGiveTheWingedRecordsTriangles)
{
    // The two polygons become two primitives. They are rescaled by one box that covers the whole
    // drawing, not one box per polygon.
    auto shape = parse("intstyle SOLID;\nedgevis OFF;\npolygon " + points_text(shape_records::winged[0].vertices) +
                       "polygon " + points_text(shape_records::winged[1].vertices));
    ASSERT_TRUE(shape) << shapes::shape_error();
    ASSERT_EQ(shape->primitives.size(), 2u);
    // x spans -9450..9455, y -16384..16384: centre (2, 0), half 16384, so x becomes (x - 2) x 4.
    for (int p = 0; p < 2; ++p) {
        const auto& listing = shape_records::winged[p];
        const auto& prim = shape->primitives[p];
        ASSERT_EQ(prim.triangle_count, static_cast<int32_t>(listing.triangles.size()));
        for (std::size_t t = 0; t < listing.triangles.size(); ++t)
            for (int i = 0; i < 3; ++i) {
                const auto& v = listing.vertices[listing.triangles[t][i]];
                EXPECT_EQ(prim.triangles[3 * t + i], (ShapePoint{(v.x - 2) * 4, v.y * 4})) << p << ":" << t << "/" << i;
            }
    }
}

TEST(CgmImport, ColourTableAndAttributes)
{
    auto shape = parse(
        "colrtable 5 0 0 255;\n"      // already entry 2: shares it
        "colrtable 6 10 20 30;\n"     // new: entry 4
        "colrtable 7 10 20 30;\n"     // same colour again: entry 4
        "backcolr 1 2 3;\n"
        "fillcolr 6;\nlinecolr 5;\nlinewidth 29;\nintstyle EMPTY;\nedgevis ON;\n"
        "polygon (0,0)(200,0)(200,100);\n"
        "fillcolr 7;\nintstyle SOLID;\nedgewidth 14;\n"
        "polygon (0,0)(200,0)(200,100);\n"
        "fillcolr 42;\n"              // never defined: palette entry 0
        "line (0,0)(100,100);\n");
    ASSERT_TRUE(shape) << shapes::shape_error();
    // The count covers entries 1 to 4. Colour 5 reuses entry 2 because its value equals colour 2.
    // Colours 6 and 7 share the new entry 4.
    EXPECT_EQ(shape->palette_count, 4);
    EXPECT_EQ(shape->palette[0], 0u);
    EXPECT_EQ(shape->palette[1], 0x000000u);
    EXPECT_EQ(shape->palette[2], 0x0000ffu);
    EXPECT_EQ(shape->palette[3], 0xffffffu);
    EXPECT_EQ(shape->palette[4], 0x0a141eu);
    EXPECT_EQ(shape->background, 0x010203u);
    ASSERT_EQ(shape->primitives.size(), 3u);
    const auto& hollow = shape->primitives[0];
    EXPECT_EQ(hollow.kind, 1u);  // edges visible, width 29 / 15 = 1, not filled
    EXPECT_EQ(hollow.line_width, 1);
    EXPECT_EQ(hollow.fill_colour, 4u);
    EXPECT_EQ(hollow.line_colour, 2u);
    EXPECT_EQ(hollow.triangle_count, 0);
    const auto& solid = shape->primitives[1];
    EXPECT_EQ(solid.kind, 2u);  // width 14 / 15 = 0: no outline even with edges visible
    EXPECT_EQ(solid.line_width, 0);
    EXPECT_EQ(solid.fill_colour, 4u);
    EXPECT_EQ(solid.triangle_count, 1);
    const auto& line = shape->primitives[2];
    EXPECT_EQ(line.kind, 1u);
    EXPECT_EQ(line.point_count, 2);
    // Bounding box x 0..200, y 0..100: centre (100, 50), half 100; (0, 0) becomes (-65536, -32768).
    EXPECT_EQ(line.points[0], (ShapePoint{-65536, -32768}));
    // (200, 100) becomes ((200 - 100) * 65536 / 100, (100 - 50) * 65536 / 100) = (65536, 32768).
    EXPECT_EQ(solid.points[2], (ShapePoint{65536, 32768}));
}

// The shapes here are a rect, a polygon that repeats its first point, a clockwise polygon, three
// collinear points and a concave outline. All are checked for triangle counts and winding.
TEST(CgmImport, ElementShapes)
{
    auto shape = parse(
        "rect (0,0)(200,100);\n"
        "polygon (0,0)(200,0)(200,100)(0,100)(0,0);\n"                // repeats its first point
        "polygon (0,0)(0,100)(200,100)(200,0);\n"                     // clockwise with y up
        "polygon (0,0)(100,50)(200,100);\n"                           // collinear
        "polygon (0,0)(100,0)(100,100)(50,20)(0,100);\n");            // concave
    ASSERT_TRUE(shape) << shapes::shape_error();
    ASSERT_EQ(shape->primitives.size(), 5u);
    const auto& rect = shape->primitives[0];
    EXPECT_EQ(rect.kind, 3u);
    ASSERT_EQ(rect.point_count, 5);
    // A rect becomes a closed five-point outline whose last point repeats the first. It fills as
    // two triangles.
    EXPECT_EQ(rect.points[0], rect.points[4]);
    EXPECT_EQ(rect.points[1], (ShapePoint{-65536, 32768}));  // (x0, y1)
    EXPECT_EQ(rect.triangle_count, 2);
    const auto& closed = shape->primitives[1];
    EXPECT_EQ(closed.point_count, 5);
    // The repeated closing point adds no vertex, so the fill is still 4 - 2 = 2 triangles.
    EXPECT_EQ(closed.triangle_count, 2);
    // Every triangle of every primitive must be counter-clockwise with y up, whatever the winding
    // of the file.
    for (int p = 0; p < 5; ++p) {
        const auto& prim = shape->primitives[p];
        for (int t = 0; t < prim.triangle_count; ++t) EXPECT_GT(twice_area(&prim.triangles[3 * t]), 0) << p << "/" << t;
    }
    const auto& clockwise = shape->primitives[2];
    EXPECT_EQ(clockwise.triangle_count, 2);
    EXPECT_EQ(clockwise.points[1], (ShapePoint{-65536, 32768}));  // the polyline keeps the file's order
    // Collinear points give no triangles, yet the primitive keeps kind 3.
    EXPECT_EQ(shape->primitives[3].triangle_count, 0);
    EXPECT_EQ(shape->primitives[3].kind, 3u);
    const auto& concave = shape->primitives[4];
    ASSERT_EQ(concave.triangle_count, 3);
    // The notch at (50, 20) stays empty: no triangle covers (50, 60) in drawing units.
    const ShapePoint notch{(50 - 100) * 65536 / 100, (60 - 50) * 65536 / 100};
    for (int t = 0; t < 3; ++t) {
        const ShapePoint* tri = &concave.triangles[3 * t];
        bool inside = true;
        // With counter-clockwise triangles, a point is inside exactly when it lies left of all
        // three edges.
        for (int e = 0; e < 3; ++e)
            inside = inside && shapes::orientation_test(tri[e].x, tri[e].y, tri[(e + 1) % 3].x, tri[(e + 1) % 3].y, notch.x, notch.y);
        EXPECT_FALSE(inside) << t;
    }
}

TEST(CgmImport, EndOfFileEndsTheDrawing)
{
    shapes::cgm_reset();
    // The trailing keyword has neither points nor a terminator. The missing ENDPIC and ENDMF are
    // tolerated.
    const std::string text = std::string(header) + "polygon (0,0)(200,0)(200,100);\npolygon";
    auto shape = shapes::shape_parse_cgm(text);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->primitives.size(), 1u);  // the final "polygon" starts nothing
    // Every cut of a drawing either loads or is rejected with a message; none reads past the end.
    const std::string full = std::string(header) +
                             "fillcolr 2;\nrect (0,0)(200,100);\nline (0,0)(10,10)(20,0);\ncolrtable 9 1 2 3;\nENDMF;\n";
    // Every prefix is tried, from empty to the full text. A prefix may either load or fail, but a
    // failure must leave a non-empty message.
    for (std::size_t n = 0; n <= full.size(); ++n) {
        shapes::cgm_reset();
        auto cut = shapes::shape_parse_cgm(std::string_view(full).substr(0, n));
        if (!cut) {
            EXPECT_STRNE(shapes::shape_error(), "") << n;
        }
    }
    shapes::cgm_reset();
    EXPECT_FALSE(shapes::shape_parse_cgm(""));
    // Lower-case keywords are accepted, and a file with no body also loads.
    EXPECT_TRUE(shapes::shape_parse_cgm("begmf colrtable 1 0 0 0;"));  // keywords in any case
    auto bare = shapes::shape_parse_cgm("BEGMF");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->palette_count, 0);
    EXPECT_TRUE(bare->primitives.empty());
}

TEST(CgmImport, HostileFilesAreRejected)
{
    std::string many = "polygon ";
    for (int i = 0; i < 501; ++i) append_point(many, i, i % 7);
    many += ";\n";
    std::string five_hundred = "line ";
    for (int i = 0; i < 500; ++i) append_point(five_hundred, i, i % 7);
    five_hundred += ";\n";
    // Exactly 500 points still loads, so the 501-point polygon below exceeds an inclusive limit of
    // 500.
    ASSERT_TRUE(parse(five_hundred)) << shapes::shape_error();

    std::string colours;
    // Every redefinition of colour 9 has a different red value, so each one needs a new palette
    // entry. With the three header colours this passes 199 entries.
    for (int i = 0; i < 200; ++i) {
        colours += "colrtable 9 ";
        colours += std::to_string(i);
        colours += " 1 1;\n";
    }
    struct Case {
        const char* name;
        std::string body;
    };
    // Colour numbers 100 and -1 are rejected for use and for definition. A zero or one-unit extent
    // has nothing to scale. For 0 to 70000 the centre is 35000, which leaves a half of 35000,
    // above 32767. For 0 to 65534 the half is exactly 32767, which is accepted.
    const Case cases[] = {
        {"more than 500 points", many},
        {"colour number 100", "fillcolr 100;\n"},
        {"colour number -1", "linecolr -1;\n"},
        {"colour definition number 100", "colrtable 100 1 2 3;\n"},
        {"more than 199 colours", colours},
        {"no extent", "polygon (5,5)(5,5)(5,5);\n"},
        {"extent of one unit", "line (5,5)(6,5);\n"},
        {"too far from the centre", "line (0,0)(70000,0);\n"},
        {"coordinate beyond 32 bits", "line (0,0)(99999999999,0);\n"},
        {"malformed point", "polygon (a,b);\n"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(parse(c.body)) << c.name;
        EXPECT_STRNE(shapes::shape_error(), "") << c.name;
    }
    // The largest distance that still fits: 32767 from the centre.
    EXPECT_TRUE(parse("line (0,0)(65534,0);\n")) << shapes::shape_error();
}

TEST(CgmImport, MangledDrawingsLoadOrAreRejected)
{
    // Deterministic byte mutations of a small drawing: each one loads or is rejected with a
    // message, and whatever loads keeps its counts consistent with its arrays.
    std::string base = std::string(header) +
                       "fillcolr 2;\nlinewidth 30;\nrect (0,0)(200,100);\nedgevis OFF;\n"
                       "polygon (0,0)(100,0)(100,100)(50,20)(0,100);\nline (5,5)(60,70)(90,10);\ncolrtable 9 1 2 3;\nENDMF;\n";
    // Digits, punctuation, whitespace and letters from the keywords make mutations likely to form
    // near-valid tokens rather than plain noise.
    const char alphabet[] = "0123456789-+(),; \n\tEFNSabcdelgnoprtwy";
    uint32_t seed = 12345;
    // A fixed linear congruential generator that keeps bits 16 to 30, so every run mutates the
    // same way and a failing text can be reproduced.
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string text = base;
        const int edits = 1 + static_cast<int>(next() % 4);
        for (int e = 0; e < edits; ++e) {
            // At most four edits each erase 8 bytes at most, so the text never empties and the
            // modulo never divides by zero.
            const std::size_t at = next() % text.size();
            switch (next() % 3) {
            // Taking sizeof minus one keeps the terminating NUL out of the choices.
            case 0: text[at] = alphabet[next() % (sizeof alphabet - 1)]; break;
            case 1: text.erase(at, 1 + next() % 8); break;
            default: text.insert(at, 1, alphabet[next() % (sizeof alphabet - 1)]); break;
            }
        }
        shapes::cgm_reset();
        auto shape = shapes::shape_parse_cgm(text);
        if (!shape) {
            ASSERT_STRNE(shapes::shape_error(), "") << text;
            continue;
        }
        // Whatever loads must stay within the limits checked above. That means at most 199 palette
        // entries, at most 500 points, three triangle corners per counted triangle, and
        // coordinates within 32767 units of the centre at 16.16 scale.
        ASSERT_LE(shape->palette_count, 199);
        for (const auto& p : shape->primitives) {
            ASSERT_EQ(p.points.size(), static_cast<std::size_t>(p.point_count));
            ASSERT_LE(p.point_count, 500);
            ASSERT_EQ(p.triangles.size(), static_cast<std::size_t>(p.triangle_count) * 3);
            for (const auto& v : p.points) {
                ASSERT_LE(std::abs(v.x), 65536 * 32767);
                ASSERT_LE(std::abs(v.y), 65536 * 32767);
            }
        }
    }
}

// The box runs from 20000 to 20400 in x and 5000 to 5200 in y. The centre is (20200, 5100) and the
// larger half is 200. So the ends map to ±65536 in x and ±32768 in y, because 100 / 200 * 65536 =
// 32768.
TEST(CgmImport, DrawingAwayFromTheOriginIsCentredOnItsBox)
{
    // Entirely beyond x = 10000: still centred on its own box.
    auto shape = parse("line (20000,5000)(20400,5200);\n");
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->primitives[0].points[0], (ShapePoint{-65536, -32768}));
    EXPECT_EQ(shape->primitives[0].points[1], (ShapePoint{65536, 32768}));
}

TEST(CgmImport, ColourMapStartsEmptyForEachDrawing)
{
    ASSERT_TRUE(shapes::shape_parse_cgm(std::string(header) + "colrtable 8 9 9 9;\n"));
    // A second drawing that uses colour 8 without defining it gets palette entry 0, not what the
    // first drawing made of colour 8.
    auto second = shapes::shape_parse_cgm(std::string(header) + "fillcolr 8;\npolygon (0,0)(10,0)(0,10);\n");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->primitives[0].fill_colour, 0u);
}

TEST(CgmImport, SampleDrawingsMatchTheShapeRecords)
{
    // tests/data/shapes holds the octagon as a CGM drawing with the records' 32-colour table.
    const std::string dir = std::string(MORLAVEX_SOURCE_DIR) + "/tests/data/shapes/";
    shapes::cgm_reset();
    auto drawn = shapes::shape_load_cgm((dir + "octagon.cgm").c_str());
    auto stored = shapes::shape_load_file((dir + "octagon.shape").c_str());
    // The drawn octagon must reproduce the stored shape's full 32-colour palette, fill colour and
    // triangle list exactly.
    ASSERT_TRUE(drawn && stored) << shapes::shape_error();
    EXPECT_EQ(drawn->palette_count, 32);
    EXPECT_EQ(drawn->palette, stored->palette);
    ASSERT_EQ(drawn->primitives.size(), 1u);
    EXPECT_EQ(drawn->primitives[0].fill_colour, stored->primitives[0].fill_colour);
    EXPECT_EQ(drawn->primitives[0].triangles, stored->primitives[0].triangles);
    auto winged = shapes::shape_load_cgm((dir + "winged.cgm").c_str());
    ASSERT_TRUE(winged);
    ASSERT_EQ(winged->primitives.size(), 2u);
    EXPECT_EQ(winged->primitives[0].triangle_count, 4);
    EXPECT_EQ(winged->primitives[1].triangle_count, 6);
}

TEST(CgmImport, LoadsFromAFile)
{
    // The process id in the name keeps concurrent test runs apart.
    const auto path = std::filesystem::temp_directory_path() / ("morlavex-cgm-test-" + std::to_string(getpid()) + ".cgm");
    std::ofstream(path) << header << "polygon " << points_text(shape_records::octagon[0].vertices) << "ENDMF;\n";
    shapes::cgm_reset();
    auto shape = shapes::shape_load_cgm(path.c_str());
    // The file is removed right after loading, so the final load of the same path must fail.
    std::filesystem::remove(path);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->primitives[0].triangle_count, 6);
    // Without intstyle or edgevis the polygon gets kind 3, which both fills and outlines. It keeps
    // all 8 outline points and has 6 triangles.
    EXPECT_EQ(shape->primitives[0].kind, 3u);
    EXPECT_EQ(shape->primitives[0].point_count, 8);
    EXPECT_FALSE(shapes::shape_load_cgm(path.c_str()));
}

}  // namespace
