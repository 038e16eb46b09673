// The palette schedule: how its fades chain, the fade arithmetic, overlapping fades and the finish rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "assets/catalog.h"
#include "core/engine.h"
#include "core/frame.h"
#include "core/palette_schedule.h"
#include "core/video.h"

namespace {

using core::PaletteBytes;

std::vector<PaletteBytes> uploads;

void record_upload(int32_t first, int32_t count, const uint8_t* rgb)
{
    ASSERT_EQ(first, 0);
    ASSERT_EQ(count, 256);
    PaletteBytes p;
    std::copy(rgb, rgb + 768, p.begin());
    uploads.push_back(p);
}

PaletteBytes bytes_of(const uint8_t* palette)
{
    PaletteBytes p;
    std::copy(palette, palette + 768, p.begin());
    return p;
}

class PaletteSchedule : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::engine_reset();
        uploads.clear();
        core::set_palette_forward(record_upload);
    }
    void TearDown() override { core::set_palette_forward(nullptr); }

    // Marks entries 0 .. n - 1 finished, so that a test can start in the middle of the song.
    static void finish_before(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) core::palette_schedule()[i].start_ms = core::fade_finished;
    }
};

TEST_F(PaletteSchedule, StoredPalettesHaveTheirAnchorValues)
{
    // Entry i of the base ramp is max(i - 1, 0); the schedule's expected values rest on these.
    EXPECT_EQ(assets::palette_grey[128 * 3], 127);
    EXPECT_EQ(assets::palette_grey[255 * 3 + 2], 254);
    EXPECT_EQ(assets::palette_white[0], 255);
    EXPECT_EQ(assets::palette_red[128 * 3], 150);
    EXPECT_EQ(assets::palette_red[128 * 3 + 1], 127);
}

TEST_F(PaletteSchedule, FadesChainFromBlackToBlackExceptAtTheTwoWhiteFlashes)
{
    auto s = core::palette_schedule();
    const uint8_t* black = core::palette_black.data();
    const std::vector<const uint8_t*> palettes = {black,               assets::palette_blue,  assets::palette_bright,
                                                  assets::palette_grey, assets::palette_green, assets::palette_red,
                                                  assets::palette_white, assets::palette_sepia};
    auto known = [&](const uint8_t* p) { return std::find(palettes.begin(), palettes.end(), p) != palettes.end(); };
    EXPECT_EQ(s[core::palette_fade_count].from, nullptr);  // the end of the schedule
    std::vector<int32_t> breaks;
    for (int32_t i = 0; i < core::palette_fade_count; ++i) {
        EXPECT_TRUE(known(s[i].from) && known(s[i].to)) << "entry " << i;
        EXPECT_EQ(s[i].start_ms, core::fade_not_started) << "entry " << i;
        EXPECT_GT(s[i].duration_ms, 0) << "entry " << i;
        EXPECT_GE(s[i].start_position, 0) << "entry " << i;
        EXPECT_LE(s[i].start_position, 2999) << "entry " << i;
        if (i == 0) continue;
        EXPECT_LE(s[i - 1].start_position, s[i].start_position) << "entry " << i;
        if (s[i].from != s[i - 1].to) breaks.push_back(i);
    }
    // The picture fades in from the start-up's black and out to black at the end.
    EXPECT_EQ(s[0].from, black);
    EXPECT_EQ(s[core::palette_fade_count - 1].to, black);
    // Every fade starts where the one before it ended, except the two that start on white while
    // the screen is sepia: the flashes on the accents.
    EXPECT_EQ(breaks, (std::vector<int32_t>{22, 47}));
    for (int32_t i : breaks) {
        EXPECT_EQ(s[i].from, assets::palette_white) << "entry " << i;
        EXPECT_EQ(s[i - 1].to, assets::palette_sepia) << "entry " << i;
    }
}

TEST_F(PaletteSchedule, BlackBeforePosition32ThenEntry0FadesToGrey)
{
    for (int32_t p = 0; p < 32; ++p) core::palette_step(p, p * 10);
    EXPECT_TRUE(uploads.empty());
    EXPECT_EQ(core::screen_palette(), PaletteBytes{});

    core::palette_step(32, 1000);  // starts entry 0: age 0 shows black exactly
    EXPECT_EQ(core::screen_palette(), PaletteBytes{});
    core::palette_step(33, 1250);  // age 250 of 500
    EXPECT_EQ(core::screen_palette()[128 * 3], 63);      // 0 + 127 x 250 / 500
    EXPECT_EQ(core::screen_palette()[255 * 3 + 1], 127);  // 254 x 250 / 500
    core::palette_step(40, 1499);  // age D - 1 still interpolates
    EXPECT_EQ(core::screen_palette()[128 * 3], 126);  // 127 x 499 / 500 = 126.7
    EXPECT_EQ(core::screen_palette()[255 * 3], 253);
    EXPECT_EQ(core::palette_schedule()[0].start_ms, 1000);
    core::palette_step(40, 1500);  // age D: finished, the target itself
    EXPECT_EQ(core::screen_palette(), bytes_of(assets::palette_grey));
    EXPECT_EQ(core::palette_schedule()[0].start_ms, core::fade_finished);
    uploads.clear();
    core::palette_step(40, 1600);
    EXPECT_TRUE(uploads.empty());
}

TEST_F(PaletteSchedule, EachQuotientIsTruncatedOnItsOwn)
{
    struct Case {
        uint8_t from, to;
        int32_t age, d, expected;
    };
    const Case cases[] = {
        {1, 1, 1, 3, 0},        // 1 x 2 / 3 + 1 x 1 / 3 = 0 + 0, not 1
        {254, 254, 1, 3, 253},  // 169 + 84: each third loses its remainder
        {0, 127, 250, 500, 63},
        {200, 100, 0, 700, 200},
        {200, 100, 699, 700, 99},  // 200 x 1 / 700 = 0, 100 x 699 / 700 = 99
        {255, 0, 35, 70, 127},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, 768> from, to, out;
        from.fill(c.from);
        to.fill(c.to);
        core::blend_palettes(out, from.data(), to.data(), c.age, c.d);
        EXPECT_EQ(out[0], c.expected) << int(c.from) << "->" << int(c.to) << " " << c.age << "/" << c.d;
        EXPECT_EQ(out[767], c.expected);
    }
}

TEST_F(PaletteSchedule, Entry22TurnsTheScreenWhiteAtOnceAndLeavesItWhite)
{
    finish_before(22);
    const PaletteBytes white = bytes_of(assets::palette_white);
    core::palette_step(662, 40000);
    EXPECT_EQ(core::screen_palette(), white);
    // In between, the two truncated quotients may lose one: 255 x 160 / 200 + 255 x 40 / 200
    // = 204 + 51 at age 40, but 1 + 253 at age 199.
    core::palette_step(670, 40040);
    EXPECT_EQ(core::screen_palette(), white);
    core::palette_step(670, 40199);
    EXPECT_TRUE(std::all_of(core::screen_palette().begin(), core::screen_palette().end(),
                            [](uint8_t v) { return v == 254; }));
    core::palette_step(680, 40200);
    EXPECT_EQ(core::screen_palette(), white);
    EXPECT_EQ(core::palette_schedule()[22].start_ms, core::fade_finished);
}

TEST_F(PaletteSchedule, OverlappingFadesUploadInTableOrderAndTheLastOneShows)
{
    finish_before(8);
    core::palette_step(332, 0);  // entry 8, sepia to bright, starts
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0], bytes_of(assets::palette_sepia));

    uploads.clear();
    core::palette_step(334, 100);  // entry 8 at age 100; entry 9, bright to sepia, starts
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[1], bytes_of(assets::palette_bright));
    EXPECT_EQ(core::screen_palette(), bytes_of(assets::palette_bright));

    uploads.clear();
    core::palette_step(336, 200);  // entry 8 finishes first, then entry 9 at age 100 of 500
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0], bytes_of(assets::palette_bright));
    std::array<uint8_t, 768> blend;
    core::blend_palettes(blend, assets::palette_bright, assets::palette_sepia, 100, 500);
    EXPECT_EQ(uploads[1], blend);
    EXPECT_EQ(core::screen_palette(), blend);
    // Grey ramp entry 128 of bright is 233 (anchor), sepia's red follows the base ramp: 127.
    EXPECT_EQ(core::screen_palette()[128 * 3], 233 * 400 / 500 + 127 * 100 / 500);
}

TEST_F(PaletteSchedule, LateEvaluationFinishesAtOnceAndAfterEntry58BlackStays)
{
    finish_before(40);
    core::palette_step(1700, 0);   // entry 40: 70 ms green to white
    core::palette_step(1701, 500);  // the next frame comes after the whole fade
    EXPECT_EQ(core::palette_schedule()[40].start_ms, core::fade_finished);
    EXPECT_EQ(core::screen_palette(), bytes_of(assets::palette_white));

    core::engine_reset();
    core::palette_step(2999, 0);        // every entry starts
    core::palette_step(2999, 1000000);  // and every entry finishes
    for (int32_t i = 0; i < 59; ++i) EXPECT_EQ(core::palette_schedule()[i].start_ms, core::fade_finished);
    EXPECT_EQ(core::screen_palette(), PaletteBytes{});
    uploads.clear();
    core::palette_step(3000, 1000100);
    EXPECT_TRUE(uploads.empty());
}

}  // namespace
