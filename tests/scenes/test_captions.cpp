// Captions: the schedule, the radius over a cue's life, the division table, the box filter and
// composing a strip into the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "core/engine.h"
#include "core/frame.h"
#include "scenes/captions.h"

namespace {

class Captions : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::engine_reset();
        scenes::build_division_table();
    }
};

// The filter as defined: the sum of v / radius over the window x + h - radius + 1 .. x + h,
// clipped to the line, h = radius / 2.
std::vector<uint8_t> reference_blur(const std::vector<uint8_t>& line, int32_t radius)
{
    const int32_t n = static_cast<int32_t>(line.size());
    std::vector<uint8_t> out(line.size());
    for (int32_t x = 0; x < n; ++x) {
        int32_t sum = 0;
        for (int32_t i = x + radius / 2 - radius + 1; i <= x + radius / 2; ++i)
            if (i >= 0 && i < n) sum += line[i] / radius;
        out[x] = static_cast<uint8_t>(sum);
    }
    return out;
}

TEST_F(Captions, ScheduleShowsEveryStripButFiveInsideTheFrame)
{
    auto s = scenes::caption_schedule();
    EXPECT_EQ(s[scenes::caption_cue_count].duration_ms, 0);  // the end of the schedule
    std::set<int32_t> shown;
    for (int32_t i = 0; i < scenes::caption_cue_count; ++i) {
        EXPECT_EQ(s[i].start_ms, -1) << "cue " << i;
        EXPECT_GT(s[i].duration_ms, 0) << "cue " << i;
        EXPECT_GE(s[i].start_position, 0) << "cue " << i;
        EXPECT_LE(s[i].start_position, 2999) << "cue " << i;
        // Whole strips of 24 rows inside the 200 rows of the frame.
        EXPECT_GE(s[i].y, 0) << "cue " << i;
        EXPECT_LE(s[i].y + 24, 200) << "cue " << i;
        shown.insert(s[i].caption);
    }
    // Strips 10 and 15 to 18 are never shown; every other of the 26 is.
    std::set<int32_t> expected;
    for (int32_t k = 0; k < 26; ++k)
        if (k != 10 && (k < 15 || k > 18)) expected.insert(k);
    EXPECT_EQ(shown, expected);
}

// The captions of a moment or of a recording: the started cues that run in the span, cut to it,
// by their start. Cue 0 (strip 0, "MORLAVEX") runs 1000 .. 4000, cue 2 500 .. 2500; cue 1 has not
// started.
TEST_F(Captions, CaptionsDuringASpanAreTheStartedCuesCutToItByTheirStart)
{
    auto s = scenes::caption_schedule();
    s[0].start_ms = 1000;
    s[0].duration_ms = 3000;
    s[2].start_ms = 500;
    s[2].duration_ms = 2000;
    const int32_t strip2 = s[2].caption;
    struct Line {
        int32_t strip, start, end;
    };
    struct Case {
        int32_t from, until;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {0, 10000, {{strip2, 500, 2500}, {0, 1000, 4000}}},  // by start, not by schedule
        {2000, 3000, {{0, 2000, 3000}, {strip2, 2000, 2500}}},  // cut to the span; equal starts in schedule order
        {999, 1000, {{strip2, 999, 1000}}},                  // cue 0 not yet
        {1000, 1001, {{0, 1000, 1001}, {strip2, 1000, 1001}}},
        {2500, 2501, {{0, 2500, 2501}}},                     // cue 2's end is not part of it
        {4000, 9000, {}},
        {0, 500, {}},
    };
    for (const Case& c : cases) {
        const scenes::CaptionLines got = scenes::captions_during(c.from, c.until);
        ASSERT_EQ(got.count, static_cast<int32_t>(c.lines.size())) << c.from << " .. " << c.until;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const scenes::CaptionLine& g = got.lines[i];
            EXPECT_EQ(g.strip, c.lines[i].strip) << c.from << " line " << i;
            EXPECT_EQ(g.start_ms, c.lines[i].start) << c.from << " line " << i;
            EXPECT_EQ(g.end_ms, c.lines[i].end) << c.from << " line " << i;
        }
    }
    EXPECT_STREQ(scenes::captions_during(1000, 1001).lines[0].text, "MORLAVEX");
}

TEST_F(Captions, FourGroupsOfEightStackedLines)
{
    // Cues 10 to 41: four groups, one per pattern from 1300, of eight lines 22 rows apart from row
    // 10, each group in two runs of four lines that start 2 positions after one another.
    auto s = scenes::caption_schedule();
    for (int32_t g = 0; g < 4; ++g) {
        for (int32_t l = 0; l < 8; ++l) {
            const scenes::CaptionCue& c = s[10 + g * 8 + l];
            EXPECT_EQ(c.y, 10 + 22 * l) << "group " << g << " line " << l;
            EXPECT_EQ(c.start_position / 100, 13 + g) << "group " << g << " line " << l;
            if (l % 4 != 0) {
                EXPECT_EQ(c.start_position - s[10 + g * 8 + l - 1].start_position, 2) << "group " << g << " line " << l;
            }
            EXPECT_EQ(c.duration_ms, 700);
        }
    }
    // Cues 42 to 47 show on row 88 during the lookup-map scene (positions 300 to 699).
    for (int32_t i = 42; i < 48; ++i) {
        EXPECT_EQ(s[i].y, 88) << "cue " << i;
        EXPECT_GE(s[i].start_position, 300) << "cue " << i;
        EXPECT_LT(s[i].start_position, 700) << "cue " << i;
    }
}

TEST_F(Captions, RadiusOverACuesLife)
{
    struct Case {
        int32_t age, duration, radius;
    };
    const Case cases[] = {
        {0, 3000, 32},  {100, 3000, 17}, {199, 3000, 2},  {200, 3000, 1}, {2700, 3000, 1},
        {2701, 3000, 0}, {2999, 3000, 31}, {200, 700, 1},  {400, 700, 1},  {401, 700, 0},
        {699, 700, 31},  {0, 700, 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scenes::caption_radius(c.age, c.duration), c.radius) << c.age << " of " << c.duration;
}

TEST_F(Captions, DivisionTable)
{
    struct Case {
        int32_t d, v, q;
    };
    const Case cases[] = {{0, 0, 255}, {0, 200, 255}, {1, 200, 200}, {32, 255, 7}, {3, 200, 66}, {639, 255, 0}, {255, 255, 1}};
    for (const Case& c : cases) EXPECT_EQ(scenes::division_row(c.d)[c.v], c.q) << c.d << " " << c.v;
}

TEST_F(Captions, RunOf255sAtRadius32Gives224InItsMiddle)
{
    std::vector<uint8_t> src(384, 0), dst(384, 0x99);
    std::fill(src.begin() + 100, src.begin() + 200, 255);
    scenes::box_blur_horizontal(src.data(), dst.data(), 0, 0, 0, 0, 384, 1, 384, 1, 32);
    EXPECT_EQ(dst[150], 224);
    EXPECT_EQ(dst[100 + 15], 224);  // window 100 .. 131
    EXPECT_EQ(dst[100 + 14], 217);  // one column short
    EXPECT_EQ(dst[50], 0);
    EXPECT_EQ(dst, reference_blur(src, 32));
}

TEST_F(Captions, HorizontalAndVerticalFiltersMatchTheWindowSum)
{
    std::mt19937 rng(7);
    for (int32_t radius : {1, 2, 3, 4, 17, 31, 32, 100, 384, 400, 639}) {
        const int32_t width = 384, rows = 5;
        std::vector<uint8_t> src(width * rows), dst(width * rows, 0x99);
        for (auto& v : src) v = static_cast<uint8_t>(rng());
        scenes::box_blur_horizontal(src.data(), dst.data(), 0, 0, 0, 0, width, rows, width, 0, radius);
        for (int32_t k = 0; k < rows; ++k) {
            std::vector<uint8_t> line(src.begin() + k * width, src.begin() + (k + 1) * width);
            std::vector<uint8_t> got(dst.begin() + k * width, dst.begin() + (k + 1) * width);
            EXPECT_EQ(got, reference_blur(line, radius)) << "radius " << radius << " row " << k;
        }

        // The same filter down the columns of a sub-rectangle, in another place of the target.
        const int32_t stride = 40, cols = 6, len = 30;
        std::vector<uint8_t> vsrc(stride * 40), vdst(stride * 40, 0x99);
        for (auto& v : vsrc) v = static_cast<uint8_t>(rng());
        scenes::box_blur_vertical(vsrc.data(), vdst.data(), 3, 2, 5, 4, cols, len, stride, 0, radius);
        for (int32_t c = 0; c < cols; ++c) {
            std::vector<uint8_t> line, got;
            for (int32_t r = 0; r < len; ++r) {
                line.push_back(vsrc[(2 + r) * stride + 3 + c]);
                got.push_back(vdst[(4 + r) * stride + 5 + c]);
            }
            EXPECT_EQ(got, reference_blur(line, radius)) << "vertical radius " << radius << " column " << c;
        }
        EXPECT_EQ(vdst[0], 0x99);  // outside the rectangle
    }
}

class CaptionDrawing : public Captions {
protected:
    std::vector<uint8_t> strips = std::vector<uint8_t>(26 * 7680, 0);
    std::span<uint8_t> frame = core::work_buffer();
    void set(int32_t strip, int32_t row, int32_t col, uint8_t v) { strips[strip * 7680 + row * 320 + col] = v; }
    uint8_t at(int32_t row, int32_t col) const { return frame[row * 320 + col]; }
};

TEST_F(CaptionDrawing, SharpStripIsAddedWithSaturationAtColumnXPlus32)
{
    std::fill(frame.begin(), frame.end(), 100);
    set(3, 0, 0, 200);
    set(3, 5, 10, 20);
    scenes::draw_caption(frame, strips, 3, 40, 60, 1);
    EXPECT_EQ(at(60, 40 + 32), 255);
    EXPECT_EQ(at(65, 40 + 32 + 10), 120);
    EXPECT_EQ(at(60, 40 + 31), 100);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 100), 64000 - 2);

    // Radius 0 means sharp as well; a strip index above 25 draws nothing.
    scenes::draw_caption(frame, strips, 3, 40, 60, 0);
    EXPECT_EQ(at(65, 40 + 32 + 10), 140);
    scenes::draw_caption(frame, strips, 26, 40, 60, 1);
    EXPECT_EQ(at(65, 40 + 32 + 10), 140);
}

TEST_F(CaptionDrawing, ZeroStripPixelsLeaveTheFrameEvenUnderBlur)
{
    std::fill(frame.begin(), frame.end(), 50);
    for (int32_t j = 0; j < 24; ++j) set(7, j, 100, 255);  // one bright column
    scenes::draw_caption(frame, strips, 7, 0, 20, 32);
    for (int32_t row : {19, 44}) EXPECT_EQ(at(row, 132), 50);
    // Blurred over 32 columns: 255 / 32 = 7 each, spread over frame columns 116 .. 147.
    EXPECT_EQ(at(20, 131), 57);
    EXPECT_EQ(at(20, 132 - 16), 57);
    EXPECT_EQ(at(20, 132 - 17), 50);
    EXPECT_EQ(at(20, 132 + 15), 57);
    EXPECT_EQ(at(20, 132 + 16), 50);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 57), 24 * 32);
}

TEST_F(CaptionDrawing, RowsBelowTheFrameAreSkippedAndTheFirst32ColumnsGetOnlySpill)
{
    std::fill(frame.begin(), frame.end(), 0);
    std::fill(strips.begin() + 9 * 7680, strips.begin() + 10 * 7680, 10);
    scenes::draw_caption(frame, strips, 9, -8, 170, 1);
    EXPECT_EQ(at(169, 100), 0);
    EXPECT_EQ(at(170, 100), 10);
    EXPECT_EQ(at(193, 100), 10);
    EXPECT_EQ(at(194, 100), 0);
    EXPECT_EQ(at(170, -8 + 31), 0);
    EXPECT_EQ(at(170, -8 + 32), 10);

    std::fill(frame.begin(), frame.end(), 0);
    scenes::draw_caption(frame, strips, 9, 8, 190, 32);  // rows 190 .. 213: only 10 drawn
    EXPECT_EQ(at(199, 8 + 16), 0 + 10 / 32 * 32);       // 10 / 32 = 0: nothing at all
    std::fill(strips.begin() + 9 * 7680, strips.begin() + 10 * 7680, 255);
    scenes::draw_caption(frame, strips, 9, 8, 190, 32);
    EXPECT_EQ(at(199, 8 + 15), 0);
    EXPECT_EQ(at(199, 8 + 16), 7);
    EXPECT_EQ(at(199, 8 + 100), 224);
    EXPECT_EQ(at(189, 8 + 100), 0);
}

TEST_F(CaptionDrawing, CueRunsFromItsStartPositionForItsDuration)
{
    std::span<uint8_t> work = core::work_buffer();
    std::fill(work.begin(), work.end(), 0);
    scenes::caption_step(work, 99, 500);
    EXPECT_EQ(scenes::caption_schedule()[0].start_ms, -1);
    scenes::caption_step(work, 100, 1000);
    EXPECT_EQ(scenes::caption_schedule()[0].start_ms, 1000);
    EXPECT_EQ(scenes::caption_schedule()[1].start_ms, -1);

    // The same cue drawn directly at the radius of its age, onto a clean frame.
    std::vector<uint8_t> expected(64000, 0);
    scenes::draw_caption(expected, 0, 95, 58, scenes::caption_radius(1500, 3000));
    std::fill(work.begin(), work.end(), 0);
    scenes::caption_step(work, 110, 2500);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), work.begin()));

    std::fill(work.begin(), work.end(), 0);
    scenes::caption_step(work, 120, 4000);  // age 3000: over
    EXPECT_TRUE(std::all_of(work.begin(), work.end(), [](uint8_t v) { return v == 0; }));
}

}  // namespace
