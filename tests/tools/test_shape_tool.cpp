// morlavex-shape: its command-line cases on the drawings and records in tests/data/shapes and on
// files a user meets (upper-case drawings, NUL bytes, endless inputs, drawings with nothing to draw),
// and what it finds wrong in files the readers accept (other files, junk after a record, values the
// CGM reader takes in part, colours not defined, widths, point lists, polygons left unfilled).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "shapes/cgm.h"
#include "tests/kit/tool_run.h"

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
    EXPECT_NE(r.out.find("skipped line 2: MFVERSION: not an element this reader reads"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("skipped line 4: CIRCLE: not an element this reader reads"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("skipped line 6: RECT: a rectangle needs two corners"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("skipped line 7: LINE: cut off by the end of the file"), std::string::npos) << r.out;
    // The rectangle with one corner and the line cut off are problems too: said, with status 1.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "morlavex-shape: " + dir + "/d.cgm: line 6: RECT has one corner, so it is not drawn\n" +
                         "morlavex-shape: " + dir + "/d.cgm: line 7: LINE is cut off by the end of the file\n");
    // Without them the figure is listed after what was skipped.
    tooltest::write_file(dir + "/e.cgm", [] {
        const std::string t = "BEGMF \"d\";\nMFVERSION 1;\nCOLRTABLE 1 0 0 0, 255 0 0;\nCIRCLE (0,0) 5;\n"
                              "POLYGON (0,0)(10,0)(5,8);\n";
        return std::vector<unsigned char>(t.begin(), t.end());
    }());
    const tooltest::Result e = tooltest::run(tool, {dir + "/e.cgm", "--verbose"});
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_NE(e.out.find("skipped line 4: CIRCLE: not an element this reader reads\n"), std::string::npos) << e.out;
    EXPECT_NE(e.out.find("CGM drawing, 2 colours, 1 primitive, 1 triangle"), std::string::npos) << e.out;
    // Without --verbose the list stays out.
    EXPECT_EQ(tooltest::run(tool, {dir + "/e.cgm"}).out.find("skipped"), std::string::npos);
}

// An endless input is refused once it passes the limit, not read for ever: well within ten seconds
// even on a loaded machine (reading the 16 MiB takes milliseconds).
TEST(ShapeTool, EndlessInputIsRefusedAtTheLimit)
{
    const auto started = std::chrono::steady_clock::now();
    const tooltest::Result r = tooltest::run(tool, {"/dev/zero"});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(r.status, 1);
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
            {{data + "/truncated.shape"}, 1, "rejected: the shape record ends"},
            {{data + "/too_many_points.cgm"}, 1, "rejected: an element has more than 500 points"},
            {{nul}, 1, "rejected: the shape record"},
            {{nul_begmf}, 1, "rejected: the shape record"},
            {{no_table}, 1, "rejected: the drawing has no colour table (colrtable)"},
            {{late_table}, 1, "rejected: 1 element(s) come before the colour table (colrtable)"},
            {{nothing}, 1, "rejected: it holds no primitive (nothing to draw)"},
            {{empty_record}, 1, "rejected: it holds no primitive (nothing to draw)"},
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

// What is wrong with a file is said one line each, "morlavex-shape: FILE: PROBLEM", with status 1;
// nothing goes to standard output and no PNG is written.
struct ProblemCase {
    const char* name;
    std::vector<unsigned char> bytes;
    std::vector<std::string> problems;  // in order; an entry ending in "..." is a prefix
};

std::vector<unsigned char> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// A drawing with one colour (1), then the given statements.
std::vector<unsigned char> drawing(const std::string& body)
{
    return bytes_of("BEGMF \"t\";\ncolrtable 1 255 0 0;\n" + body);
}

void expect_problems(const std::string& dir, const ProblemCase& c)
{
    const std::string path = dir + "/" + c.name;
    tooltest::write_file(path, c.bytes);
    const tooltest::Result r = tooltest::run(tool, {path, "--png", dir + "/out.png"});
    EXPECT_EQ(r.status, 1) << c.name << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.name;
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = r.err.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(r.err.substr(at, end - at));
    ASSERT_EQ(lines.size(), c.problems.size()) << c.name << "\n" << r.err;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string want = "morlavex-shape: " + path + ": " + c.problems[i];
        if (want.ends_with("..."))
            EXPECT_EQ(lines[i].substr(0, want.size() - 3), want.substr(0, want.size() - 3)) << c.name;
        else
            EXPECT_EQ(lines[i], want) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.png")) << c.name;
}

TEST(ShapeTool, WhatIsNotAShapeRecordIsSaid)
{
    const std::string dir = tooltest::fresh_dir("shape-not-records");
    std::vector<unsigned char> junk = tooltest::read_file(data + "/octagon.shape");
    ASSERT_EQ(junk.size(), 172u);
    junk.resize(172 + 3'000'000, 'A');
    // Two colours; one primitive of colour 5 and one of colour 0, each with one triangle.
    std::vector<unsigned char> off_palette = {2, 9, 9, 9, 8, 8, 8};
    for (unsigned char colour : {5, 0}) {
        off_palette.push_back(colour);
        off_palette.push_back(1);
        off_palette.insert(off_palette.end(), {0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0x40, 0});
    }
    off_palette.push_back(255);
    // No colours at all, and 25 primitives: the first 20 problems are shown, then their count.
    std::vector<unsigned char> many = {0};
    std::vector<std::string> many_lines;
    for (int k = 1; k <= 25; ++k) {
        many.insert(many.end(), {1, 0});
        if (k <= 20) many_lines.push_back("primitive " + std::to_string(k) + ": colour 1 is not in the palette (the record has no colours)");
    }
    many.push_back(255);
    many_lines.push_back("and 5 more problems");
    const std::vector<ProblemCase> cases = {
        {"junk-after", junk,
         {"the record ends with its terminator at byte 172, but 3000000 more bytes follow: not a shape record, or "
          "one with something appended"}},
        {"off-palette", off_palette,
         {"primitive 1: colour 5 is not in the palette (its palette has colours 1 to 2)",
          "primitive 2: colour 0 is not in the palette (its palette has colours 1 to 2)"}},
        {"many", many, many_lines},
    };
    for (const ProblemCase& c : cases) expect_problems(dir, c);
    // The demo's MOD file reads as a record that ends early, with hundreds of primitives in colours
    // the palette does not hold: the first line, then the count of the rest.
    const std::string module = std::string(MORLAVEX_BINARY_DIR) + "/assets/gen/module_data.bin";
    const tooltest::Result r = tooltest::run(tool, {module});
    EXPECT_EQ(r.status, 1) << module;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.find("morlavex-shape: " + module + ": the record ends with its terminator at byte "), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 21) << r.err;
    EXPECT_NE(r.err.find("more problems\n"), std::string::npos) << r.err;
    // The demo's own program is refused too; what it is found to be depends on the build's bytes
    // (a sanitizer build's program reads as a record of too many primitives).
    const std::string program = tooltest::tool_path("morlavex");
    const tooltest::Result p = tooltest::run(tool, {program});
    EXPECT_EQ(p.status, 1) << p.err;
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err.find("morlavex-shape: " + program), 0u) << p.err;
}

TEST(ShapeTool, WhatTheDrawingReaderWouldMisreadIsSaid)
{
    const std::string dir = tooltest::fresh_dir("shape-drawing-problems");
    const std::string triangle = "polygon (0,0)(100,0)(50,80);\n";
    const std::vector<ProblemCase> cases = {
        {"exponent", drawing("linewidth 1e9;\n" + triangle), {"line 3: linewidth 1e9: not a whole number (read as 1)"}},
        {"fraction", drawing("edgewidth 22.5;\n" + triangle), {"line 3: edgewidth 22.5: not a whole number (read as 22)"}},
        {"undefined", drawing("fillcolr 7;\n" + triangle),
         {"line 3: fillcolr 7: colour 7 is not defined at this point, so it is drawn as colour 0"}},
        // A colour is taken when the attribute is read: one defined later is too late.
        {"defined-late", drawing("linecolr 5;\ncolrtable 5 1 2 3;\n" + triangle),
         {"line 3: linecolr 5: colour 5 is not defined at this point, so it is drawn as colour 0"}},
        {"negative", drawing("linewidth -30;\n" + triangle), {"line 3: linewidth -30: a negative width, so no line is drawn"}},
        // Widths are fifteenths of a pixel: 4814 is 320 pixels, 4815 is 321.
        {"huge", drawing("linewidth 4814;\nlinewidth 4815;\n" + triangle),
         {"line 4: linewidth 4815: 321 pixels wide, wider than the 320-pixel picture"}},
        {"huger", drawing("linewidth 99999999999;\n" + triangle),
         {"line 3: linewidth 99999999999: 6666666666 pixels wide, wider than the 320-pixel picture"}},
        {"components", drawing("colrtable 2 300 0 -1;\nbackcolr 0 0 3e4;\n" + triangle),
         {"line 3: colrtable 300: a colour component outside 0 to 255",
          "line 3: colrtable -1: a colour component outside 0 to 255", "line 4: backcolr 3e4: not a whole number (read as 3)"}},
        {"table", bytes_of("BEGMF \"t\";\ncolrtable 0 0 0 0, 256 0 0;\n" + triangle),
         {"line 2: colrtable 256: a colour component outside 0 to 255"}},
        {"styles", drawing("intstyle HOLLOW;\nedgevis maybe;\n" + triangle),
         {"line 3: intstyle HOLLOW: not read (only EMPTY and SOLID are); the fill stays as it was",
          "line 4: edgevis maybe: not read (only ON and OFF are); the edges stay as they were"}},
        {"coordinate", drawing("polygon (1e9,5)(3,4)(7,7);\n"), {"line 3: polygon: \"1e9\" is not a whole number (read as 1)"}},
        {"semicolon", drawing("polygon (0,0)(9,0)(5,5) ;\n" + triangle),
         {"line 3: polygon: the \";\" must follow the last \")\" directly, or the reader goes on into the next element"}},
        // "line" inside a description is read as an element, and the reader looks for its points.
        {"quoted-keyword", drawing("mfdesc \"a line drawing\";\n" + triangle),
         {"line 3: line: a point \"(x,y)\" is wanted at \"drawing\";\""}},
        {"no-parentheses", drawing("polygon 0,0 10,0 5,5;\n" + triangle),
         {"line 3: polygon: a point \"(x,y)\" is wanted at \"0,0 10,0 5,5\""}},
        {"rects", drawing("rect (0,0);\nrect (0,0)(9,9)(5,5);\n"),
         {"line 3: rect has one corner, so it is not drawn",
          "line 4: rect takes two corners, not 3: those after the second are not read"}},
        // Filled polygons the reader leaves unfilled, and why.
        {"crossing", drawing("polygon (0,0)(10,0)(0,10)(10,10);\n"),
         {"line 3: primitive 1 is not filled: its outline crosses or touches itself (sides 2 and 4)"}},
        {"flat", drawing(triangle + "polygon (0,0)(10,10)(20,20);\n"),
         {"line 4: primitive 2 is not filled: its corners lie on one line"}},
        {"two-corners", drawing("polygon (0,0)(10,10);\n"),
         {"line 3: primitive 1 is not filled: a filled polygon needs three corners, it has 2"}},
        // An outline need not be fillable.
        {"several", drawing("fillcolr 3;\nlinewidth 1.5;\nintstyle EMPTY;\npolygon (0,0)(10,0)(0,10)(10,10);\n"),
         {"line 3: fillcolr 3: colour 3 is not defined at this point, so it is drawn as colour 0",
          "line 4: linewidth 1.5: not a whole number (read as 1)"}},
    };
    for (const ProblemCase& c : cases) expect_problems(dir, c);

    // Drawings as they should be: nothing said.
    for (const std::string& body :
         {triangle, "colrtable 5 1 2 3;\nfillcolr 5;\nlinewidth 4814;\n" + triangle,
          "intstyle empty;\nedgevis off;\nfillcolr 1;\nrect (0,0)(9,9);\nline (0,0)(5, 5)(7,\n8);\n" + triangle}) {
        tooltest::write_file(dir + "/good.cgm", drawing(body));
        const tooltest::Result r = tooltest::run(tool, {dir + "/good.cgm"});
        EXPECT_EQ(r.status, 0) << body << "\n" << r.err;
        EXPECT_EQ(r.err, "") << body;
    }
}

TEST(ShapeTool, VerboseStillListsWhatWasNotReadWhenThereAreProblems)
{
    const std::string dir = tooltest::fresh_dir("shape-verbose-problems");
    tooltest::write_file(dir + "/v.cgm", drawing("CIRCLE (0,0) 5;\nlinewidth 1e9;\npolygon (0,0)(9,0)(5,5);\n"));
    const tooltest::Result r = tooltest::run(tool, {dir + "/v.cgm", "--verbose"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "skipped line 3: CIRCLE: not an element this reader reads\n");
    EXPECT_EQ(r.err, "morlavex-shape: " + dir + "/v.cgm: line 4: linewidth 1e9: not a whole number (read as 1)\n");
}

}  // namespace
