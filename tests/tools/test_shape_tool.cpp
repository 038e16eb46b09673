// morlavex-shape: its command-line cases on the drawings and records in tests/data/shapes and on
// files a user meets (upper-case drawings, NUL bytes, endless inputs, drawings with nothing to draw).
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "shapes/cgm.h"
#include "tests/tools/tool_run.h"

namespace {

const std::string data = MORLAVEX_SHAPE_DATA;
const std::string tool = tooltest::tool_path("morlavex-shape");

std::string text_of(const std::string& path)
{
    const std::vector<unsigned char> b = tooltest::read_file(path);
    return std::string(b.begin(), b.end());
}

std::string upper(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void expect_same_shape(const shapes::Shape& a, const shapes::Shape& b)
{
    EXPECT_EQ(a.palette_count, b.palette_count);
    EXPECT_EQ(a.palette, b.palette);
    EXPECT_EQ(a.background, b.background);
    ASSERT_EQ(a.primitives.size(), b.primitives.size());
    for (std::size_t i = 0; i < a.primitives.size(); ++i) {
        const shapes::ShapePrimitive& p = a.primitives[i];
        const shapes::ShapePrimitive& q = b.primitives[i];
        EXPECT_EQ(p.kind, q.kind) << i;
        EXPECT_EQ(p.fill_colour, q.fill_colour) << i;
        EXPECT_EQ(p.line_colour, q.line_colour) << i;
        EXPECT_EQ(p.line_width, q.line_width) << i;
        EXPECT_EQ(p.points, q.points) << i;
        EXPECT_EQ(p.triangles, q.triangles) << i;
    }
}

TEST(ShapeTool, UpperCaseDrawingsReadAsTheLowerCaseOnes)
{
    // Most writers put keywords and values in upper case; the demo's own drawings use lower case
    // keywords with upper-case values. Both read alike.
    for (const char* name : {"octagon.cgm", "winged.cgm", "frame.cgm"}) {
        const std::string text = text_of(data + "/" + name);
        auto as_is = shapes::shape_parse_cgm(text);
        auto shouted = shapes::shape_parse_cgm(upper(text));
        ASSERT_TRUE(as_is && shouted) << name;
        expect_same_shape(*as_is, *shouted);
    }
    // Enumerated values in lower case: "empty" leaves the rectangle unfilled, "off" drops its edges.
    const std::string base = "BEGMF \"x\";\ncolrtable 1 0 0 0, 9 9 9;\n";
    auto hollow = shapes::shape_parse_cgm(base + "intstyle empty;\nedgevis on;\nrect (0,0)(10,10);\n");
    auto bare = shapes::shape_parse_cgm(base + "intstyle solid;\nedgevis off;\nrect (0,0)(10,10);\n");
    ASSERT_TRUE(hollow && bare);
    EXPECT_EQ(hollow->primitives[0].kind, shapes::kind_polyline);
    EXPECT_EQ(bare->primitives[0].kind, shapes::kind_filled);
}

TEST(ShapeTool, VerboseListsWhatWasNotRead)
{
    const std::string dir = tooltest::fresh_dir("shape-verbose");
    tooltest::write_file(dir + "/d.cgm",
                         [] {
                             const std::string t =
                                 "BEGMF \"d\";\nMFVERSION 1;\nCOLRTABLE 1 0 0 0, 255 0 0;\nCIRCLE (0,0) 5;\n"
                                 "POLYGON (0,0)(10,0)(5,8);\nRECT (1,1);\nLINE (0,0)";
                             return std::vector<unsigned char>(t.begin(), t.end());
                         }());
    const tooltest::Result r = tooltest::run(tool, {dir + "/d.cgm", "--verbose"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("skipped line 2: MFVERSION: not an element this reader reads"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("skipped line 4: CIRCLE: not an element this reader reads"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("skipped line 6: RECT: a rectangle needs two corners"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("skipped line 7: LINE: cut off by the end of the file"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("CGM drawing, 2 colours, 1 primitive, 1 triangle"), std::string::npos) << r.out;
    // Without --verbose the list stays out.
    EXPECT_EQ(tooltest::run(tool, {dir + "/d.cgm"}).out.find("skipped"), std::string::npos);
}

TEST(ShapeTool, EndlessInputEndsWithinASecond)
{
    const auto started = std::chrono::steady_clock::now();
    const tooltest::Result r = tooltest::run(tool, {"/dev/zero"});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("/dev/zero is larger than 16 MiB"), std::string::npos) << r.err;
}

TEST(ShapeTool, CommandLineCases)
{
    const std::string dir = tooltest::fresh_dir("shape-cases");
    auto write_text = [&](const std::string& name, const std::string& text) {
        tooltest::write_file(dir + "/" + name, std::vector<unsigned char>(text.begin(), text.end()));
        return dir + "/" + name;
    };
    const std::string upper_frame = write_text("FRAME.CGM", upper(text_of(data + "/frame.cgm")));
    const std::string nul = write_text("nul.bin", std::string(1000, '\0'));
    const std::string nul_begmf = write_text("nul-begmf.cgm", std::string(5, '\0') + "BEGMF \"x\";\n");
    const std::string no_table = write_text("no-table.cgm", "BEGMF \"x\";\nrect (0,0)(10,10);\n");
    const std::string late_table =
        write_text("late-table.cgm", "BEGMF \"x\";\npolygon (0,0)(10,0)(5,8);\ncolrtable 1 0 0 0;\nrect (0,0)(9,9);\n");
    const std::string nothing = write_text("nothing.cgm", "BEGMF \"x\";\ncolrtable 1 0 0 0;\nCIRCLE (0,0) 5;\nENDMF;\n");
    const std::string empty_record = write_text("empty.shape", std::string("\0\xff", 2));
    tooltest::check_cases(
        tool,
        {
            {{"--help"}, 0, "Usage: morlavex-shape FILE"},
            {{"--version"}, 0, "morlavex-shape " MORLAVEX_VERSION},
            {{}, 2, "morlavex-shape: no shape file given"},
            {{data + "/octagon.cgm", "--bogus"}, 2, "unknown option --bogus"},
            {{data + "/octagon.cgm", "--png"}, 2, "--png needs a value"},
            {{data + "/octagon.cgm", data + "/winged.cgm"}, 2, "more than one file"},
            {{data + "/octagon.shape", "--png", dir + "/o.png"}, 0, "shape record, 32 colours, 1 primitive, 6 triangles"},
            {{data + "/winged.shape"}, 0, "shape record, 32 colours, 2 primitives, 10 triangles"},
            {{data + "/octagon.cgm"}, 0, "CGM drawing, 32 colours, 1 primitive, 6 triangles"},
            {{data + "/winged.cgm", "--png", dir + "/w.png"}, 0, "CGM drawing, 32 colours, 2 primitives, 10 triangles"},
            {{data + "/frame.cgm"}, 0,
             "primitive 1: filled with outline, fill colour 4, 2 triangles, line colour 3, line width 3, 5 points"},
            {{upper_frame}, 0,
             "primitive 1: filled with outline, fill colour 4, 2 triangles, line colour 3, line width 3, 5 points"},
            {{data + "/truncated.shape"}, 2, "rejected: the shape record ends"},
            {{data + "/too_many_points.cgm"}, 2, "rejected: an element has more than 500 points"},
            {{nul}, 2, "rejected: the shape record"},
            {{nul_begmf}, 2, "rejected: the shape record"},
            {{no_table}, 2, "rejected: the drawing has no colour table (colrtable)"},
            {{late_table}, 2, "rejected: 1 element(s) come before the colour table (colrtable)"},
            {{nothing}, 2, "rejected: it holds no primitive (nothing to draw)"},
            {{empty_record}, 2, "rejected: it holds no primitive (nothing to draw)"},
            {{dir + "/missing.cgm"}, 1, "cannot read " + dir + "/missing.cgm: No such file or directory"},
            {{dir}, 1, "cannot read " + dir + ": Is a directory"},
            {{data + "/octagon.cgm", "--png", "/dev/full"}, 1, "cannot write /dev/full: No space left on device"},
            {{data + "/octagon.cgm", "--png", dir + "/none/o.png"}, 1,
             "cannot write " + dir + "/none/o.png: No such file or directory"},
        });
    const std::vector<unsigned char> png = tooltest::read_file(dir + "/o.png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
}

}  // namespace
