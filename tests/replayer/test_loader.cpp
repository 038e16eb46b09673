// The period table and the MOD loader: decoding, format tags, stored values and untrusted images.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "audio/audio_mode.h"
#include "audio/mixer.h"
#include "replayer/module.h"
#include "replayer/period_table.h"
#include "replayer/replayer.h"
#include "tests/kit/mod_builder.h"
#include "tests/kit/recorder.h"

namespace {

using modtest::Builder;
using modtest::Cell;
using replayer::module;
using replayer::period_table;

// Row 0 is the MOD format's period table, ProTracker's three octaves from 856 (C-1) to 113 (B-3),
// with two octaves added below it (x 4, x 2) and two above (/ 2, / 4, truncated), and the last
// entry repeated.
TEST(PeriodTable, RowZeroIsTheFormatsTableExtendedByOctaves)
{
    // ProTracker's three octaves, C-1 to B-3, highest period first; they fill entries 24 to 59 of
    // row 0.
    const uint16_t classic[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                  428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                  214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
    const uint16_t* row = period_table[0];
    for (int i = 0; i < 36; ++i) EXPECT_EQ(row[24 + i], classic[i]) << "entry " << 24 + i;
    for (int i = 0; i < 12; ++i) {
        // The two lower octaves are exact multiples, so row[0] is 856 * 4 = 3424 and row[12] is
        // 856 * 2 = 1712.
        EXPECT_EQ(row[i], classic[i] * 4) << "entry " << i;
        EXPECT_EQ(row[12 + i], classic[i] * 2) << "entry " << 12 + i;
        // The upper octaves come from integer division, so they truncate: 113 / 4 = 28.25 gives
        // row[83] = 28.
        EXPECT_EQ(row[60 + i], classic[24 + i] / 2) << "entry " << 60 + i;
        EXPECT_EQ(row[72 + i], classic[24 + i] / 4) << "entry " << 72 + i;
    }
    // Entry 84 copies entry 83, so each row holds 85 entries and reading one past the top note
    // gives a valid period.
    EXPECT_EQ(row[84], row[83]);
    EXPECT_EQ(row[0], 3424);
    EXPECT_EQ(row[83], 28);
}

// Checks each row, which holds one finetune, against a closed form: each note is 8 finetune steps,
// and an octave is 96 steps.
TEST(PeriodTable, FinetuneRowsFollowTheFormula)
{
    const int first[16] = {3424, 3400, 3376, 3352, 3328, 3304, 3280, 3256,
                           3628, 3600, 3576, 3548, 3524, 3500, 3472, 3448};
    int largest = 0, smallest = 100000, near = 0;
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(period_table[r][0], first[r]) << "row " << r;
        EXPECT_EQ(period_table[r][84], period_table[r][83]) << "row " << r;
        // Rows 0..7 are finetunes 0..7, and rows 8..15 are -8..-1. For example, row 8 has f = -8,
        // so its first entry is 3424 * 2^(8/96) = 3627.6, stored as 3628.
        int f = r < 8 ? r : r - 16;
        for (int i = 0; i < 84; ++i) {
            if (i > 0) {
                EXPECT_LT(period_table[r][i], period_table[r][i - 1]) << "row " << r << " entry " << i;
            }
            double ideal = 3424.0 * std::pow(2.0, -(8.0 * i + f) / 96.0);
            // A tolerance of 1.2 % plus one period unit allows for the rounding in the stored
            // table.
            EXPECT_NEAR(period_table[r][i], ideal, ideal * 0.012 + 1.0) << "row " << r << " entry " << i;
            near += std::fabs(period_table[r][i] - ideal) <= 1.0;
            largest = std::max<int>(largest, period_table[r][i]);
            smallest = std::min<int>(smallest, period_table[r][i]);
        }
        // The top entry is 27 in rows 3..7 only.
        EXPECT_EQ(period_table[r][83] == 27, r >= 3 && r <= 7) << "row " << r;
    }
    EXPECT_EQ(largest, replayer::period_max);
    EXPECT_EQ(smallest, replayer::period_min);
    EXPECT_EQ(largest, 3628);
    EXPECT_EQ(smallest, 27);
    // 16 * 84 * 85 / 100 is 1142 in integer arithmetic, so more than 1142 of the 1344 entries must
    // lie within one unit of the formula.
    EXPECT_GT(near, 16 * 84 * 85 / 100);  // most entries within 1 of the formula
}

TEST(Decode, PeriodsToNotes)
{
    const struct {
        int period, note;
    } cases[] = {{214, 48}, {113, 59}, {856, 24}, {215, 48}, {3500, 0}, {3424, 0}, {4095, 0},
                 {0, 84},   {27, 84},  {28, 83},  {29, 83},  {57, 71},  {1, 84}};
    // Every case fits this rule: take the first row-0 entry that is not above the period, or 84
    // when there is none. So 215 gives 48 (214), 57 gives 71 (113 / 2 = 56), 3500 and 4095 clamp
    // to 0, and 0 or 27 give 84, the value used for no note.
    for (const auto& c : cases) EXPECT_EQ(replayer::note_of_period(c.period), c.note) << "period " << c.period;
}

TEST(Decode, CellsInPlace)
{
    // Raw cell: sample 0x1A split over two nibbles, period 0x1AC (428), effect C, parameter 0x30.
    uint8_t cells[4 * 64] = {};
    cells[0] = 0x11;
    cells[1] = 0xAC;
    cells[2] = 0xAC;
    cells[3] = 0x30;
    // The buffer holds 64 four-byte cells, all zero except the first, and decoding overwrites each
    // cell with sample, note, effect and parameter.
    replayer::pt_decode_pattern(cells, 1);
    EXPECT_EQ(cells[0], 0x1A);
    // The period 428 is classic entry 12, which is row-0 entry 36.
    EXPECT_EQ(cells[1], 36);
    EXPECT_EQ(cells[2], 0xC);
    EXPECT_EQ(cells[3], 0x30);
    EXPECT_EQ(cells[5], 84);  // an empty cell has no note
}

// Each test starts from a freshly reset, offline audio mode and resets again afterwards, so the
// module and mixer state of one test cannot reach the next.
class Loader : public ::testing::Test {
protected:
    void SetUp() override
    {
        audio::audio_reset();
        audio::select_mode_offline(2);
    }
    void TearDown() override { audio::audio_reset(); }
};

TEST_F(Loader, FormatTagsGiveChannelCounts)
{
    const struct {
        const char* tag;
        int channels;
    } cases[] = {{"2CHN", 2}, {"4CHN", 4}, {"M.K.", 4}, {"M!K!", 4}, {"FLT4", 4}, {"FLT8", 8}, {"OCTA", 8},
                 {"6CHN", 6}, {"8CHN", 8}, {"10CH", 10}, {"12CH", 12}, {"14CH", 14}, {"16CH", 16},
                 {"18CH", 18}, {"20CH", 20}, {"22CH", 22}, {"24CH", 24}, {"26CH", 26}, {"28CH", 28},
                 {"30CH", 30}, {"32CH", 32}};
    for (const auto& c : cases) {
        // Each load registers samples and voices with the mixer, so every tag case resets first.
        audio::audio_reset();
        audio::select_mode_offline(2);
        Builder b;
        b.channels = c.channels;
        b.tag = c.tag;
        b.order({0, 1});
        b.samples[1] = modtest::square_sample(64);
        b.samples[1].loop_length = 0;
        std::vector<uint8_t> img = b.build();
        ASSERT_EQ(replayer::music_load(img.data(), img.size()), 1) << c.tag;
        EXPECT_EQ(module.channel_count, c.channels) << c.tag;
        EXPECT_STREQ(module.tag, c.tag);
        // Two patterns of channels x 256 bytes, then the sample.
        EXPECT_EQ(module.patterns[1] - module.patterns[0], c.channels * 256) << c.tag;
        // The image has a 1084-byte header (the tag occupies bytes 1080..1083), then two patterns.
        // The slot's data pointer points straight into the image at that offset.
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(audio::mixer_state().slots[1].data),
                  img.data() + 1084 + 2 * c.channels * 256)
            << c.tag;
        EXPECT_EQ(audio::mixer_state().voice_count, c.channels);
    }
}

TEST_F(Loader, UnknownTagsAreRejectedBeforeAnythingIsRegistered)
{
    // Lower-case "m.k." is rejected as well, so tags are matched exactly.
    for (const char* tag : {"STOP", "ABCD", "m.k.", "1CHN"}) {
        Builder b;
        b.tag = tag;
        b.samples[1] = modtest::square_sample(64, 70);
        modtest::Recorder r(b.build());
        EXPECT_FALSE(r.loaded) << tag;
        EXPECT_STREQ(module.last_error, "pt_takemod error: unknown module type!");
        EXPECT_TRUE(r.events.empty()) << tag;
        // The square sample is built with volume 70, and reading 64 here shows the sample headers
        // were parsed and clamped before the tag was checked.
        EXPECT_EQ(module.samples[1].volume, 64);  // the header was read
        EXPECT_EQ(replayer::music_position(), 0);
        // After a rejected load, running produces no events and does not move the position.
        r.run(20);
        EXPECT_TRUE(r.events.empty());
        EXPECT_EQ(replayer::music_position(), 0);
    }
}

TEST_F(Loader, SampleHeaders)
{
    Builder b;
    // The finetune byte 0xF4 keeps only its low nibble, which is 4, and the volume 65 is clamped
    // to 64.
    b.samples[1] = modtest::square_sample(100, 65, 0xF4);
    b.samples[1].loop_start = 10;
    // Loop start 10 plus length 2 gives loop_end 12, yet the slot is not looped.
    b.samples[1].loop_length = 2;  // too short to loop
    b.samples[2] = modtest::square_sample(40, 255);
    b.samples[2].loop_start = 8;
    // A zero loop length leaves loop_end at the loop start, 8, and the slot unlooped.
    b.samples[2].loop_length = 0;
    b.samples[4] = modtest::square_sample(60, 33, 0x0E);
    b.samples[4].loop_start = 20;
    b.samples[4].loop_length = 30;
    b.order({0});
    std::vector<uint8_t> img = b.build();
    ASSERT_EQ(replayer::music_load(img.data(), img.size()), 1);
    EXPECT_EQ(module.samples[1].volume, 64);
    EXPECT_EQ(module.samples[1].finetune, 4);
    EXPECT_EQ(module.samples[2].volume, 64);
    EXPECT_EQ(module.samples[4].finetune, 14);
    EXPECT_EQ(module.samples[4].volume, 33);
    const auto& slots = audio::mixer_state().slots;
    EXPECT_EQ(slots[1].looped, 0);
    EXPECT_EQ(slots[1].loop_end, 12u);
    EXPECT_EQ(slots[2].looped, 0);
    EXPECT_EQ(slots[2].loop_end, 8u);
    EXPECT_EQ(slots[3].length, 0u);  // length 0: not registered, takes no bytes
    EXPECT_EQ(slots[4].looped, 1);
    EXPECT_EQ(slots[4].loop_start, 20u);
    EXPECT_EQ(slots[4].loop_end, 50u);
    // The sample data follows the header and the single pattern. The offsets add up the lengths of
    // the registered samples: 0, 100, then 100 + 40 = 140, because sample 3 occupies no bytes.
    const uint8_t* samples = img.data() + 1084 + 1024;
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(slots[1].data), samples);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(slots[2].data), samples + 100);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(slots[4].data), samples + 140);
}

TEST_F(Loader, OrderListAndPatternsBeyondTheSongLength)
{
    Builder b;
    b.order({0, 1});
    // The highest pattern is taken over all 128 order entries, so pattern 3 makes four patterns,
    // and the sample data starts after 4 * 1024 bytes.
    b.orders[40] = 3;  // after the song length, still counted
    // A restart byte of 127 is stored as restart position 0.
    b.restart = 127;
    b.samples[1] = modtest::square_sample(64);
    b.samples[1].loop_length = 0;
    std::vector<uint8_t> img = b.build();
    ASSERT_EQ(replayer::music_load(img.data(), img.size()), 1);
    EXPECT_EQ(module.song_length, 2);
    EXPECT_EQ(module.restart_position, 0);
    EXPECT_EQ(module.highest_pattern, 3);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(audio::mixer_state().slots[1].data), img.data() + 1084 + 4 * 1024);
    EXPECT_EQ(replayer::music_position(), -37);
}

TEST_F(Loader, EveryCellDecodesIntoRange)
{
    Builder b;
    b.order({0, 1, 2});
    std::mt19937 rng(7);
    std::vector<uint8_t> img = b.build();
    // Everything after the header is random, both the patterns and the sample bytes. Random
    // periods range from 0 to 0xFFF.
    for (std::size_t i = 1084; i < img.size(); ++i) img[i] = static_cast<uint8_t>(rng());
    ASSERT_EQ(replayer::music_load(img.data(), img.size()), 1);
    // Steps over every four-byte cell of the three patterns. After decoding, a note is 0..84 and
    // an effect is a single nibble.
    for (std::size_t i = 1084; i < 1084 + 3 * 1024; i += 4) {
        EXPECT_LE(img[i + 1], 84);
        EXPECT_LE(img[i + 2], 15);
    }
}

// One corrupted-image case: a name for messages, a function that corrupts a valid image, and the
// error text the load must report.
struct BadImage {
    const char* name;
    void (*spoil)(std::vector<uint8_t>&);
    const char* error;
};

TEST_F(Loader, UntrustedImagesAreRejected)
{
    // Byte 950 is the song length and bytes 952 onward are the order table. An entry beyond the
    // song length is still checked (entry 100 = 128). Order 9 needs ten patterns of 1024 bytes,
    // which the image does not have.
    const BadImage cases[] = {
        {"shorter_than_header", [](std::vector<uint8_t>& i) { i.resize(1083); }, replayer::error_truncated_header},
        {"empty", [](std::vector<uint8_t>& i) { i.clear(); }, replayer::error_truncated_header},
        {"song_length_0", [](std::vector<uint8_t>& i) { i[950] = 0; }, replayer::error_song_length},
        {"song_length_129", [](std::vector<uint8_t>& i) { i[950] = 129; }, replayer::error_song_length},
        {"order_entry_128", [](std::vector<uint8_t>& i) { i[952 + 100] = 128; }, replayer::error_order_entry},
        {"order_entry_255", [](std::vector<uint8_t>& i) { i[952] = 255; }, replayer::error_order_entry},
        {"patterns_cut", [](std::vector<uint8_t>& i) { i.resize(1084 + 2 * 1024 - 1); }, replayer::error_truncated_patterns},
        {"pattern_past_the_end", [](std::vector<uint8_t>& i) { i[952 + 1] = 9; }, replayer::error_truncated_patterns},
    };
    for (const BadImage& c : cases) {
        Builder b;
        b.order({0, 1});
        b.samples[1] = modtest::square_sample(64);
        std::vector<uint8_t> img = b.build();
        c.spoil(img);
        modtest::Recorder r(img, 10);
        EXPECT_FALSE(r.loaded) << c.name;
        EXPECT_STREQ(module.last_error, c.error) << c.name;
        EXPECT_TRUE(r.events.empty()) << c.name;  // nothing registered, nothing played
        EXPECT_EQ(replayer::music_position(), 0) << c.name;
    }
}

TEST_F(Loader, ASampleCutShortByTheImageEndIsClipped)
{
    Builder b;
    b.order({0});
    b.samples[1] = modtest::square_sample(64);
    b.samples[2] = modtest::square_sample(200);  // looped over its whole length
    std::vector<uint8_t> img = b.build();
    // The 50 bytes cut all come from the end of the last sample, so sample 2 keeps 150 of its 200
    // bytes.
    img.resize(img.size() - 50);
    ASSERT_EQ(replayer::music_load(img.data(), img.size()), 1);
    const audio::SampleSlot& s = audio::mixer_state().slots[2];
    EXPECT_EQ(s.length, 150u);
    // The loop is clipped together with the length and stays on, and the module's own sample
    // record also reports 150.
    EXPECT_EQ(s.loop_end, 150u);
    EXPECT_EQ(s.looped, 1);
    EXPECT_EQ(module.samples[2].length, 150);
}

TEST_F(Loader, ALoopEndingWithTheImageHasAReadableGuardByte)
{
    Builder b;
    b.order({0});
    b.samples[1] = modtest::square_sample(64);
    b.samples[2] = modtest::square_sample(128);
    std::vector<uint8_t> img = b.build();
    ASSERT_EQ(replayer::music_load(img.data(), img.size()), 1);
    const auto& slots = audio::mixer_state().slots;
    // The first sample's loop end reads the next sample's first byte, inside the image.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(slots[1].data), img.data() + img.size() - 192);
    // The last one plays from a copy followed by a zero byte: the same bytes, nothing read past the image.
    const int8_t* d = slots[2].data;
    const uint8_t* end = img.data() + img.size();
    // The last sample's data lies outside the image buffer.
    EXPECT_FALSE(reinterpret_cast<const uint8_t*>(d) >= img.data() && reinterpret_cast<const uint8_t*>(d) < end);
    EXPECT_EQ(std::memcmp(d, end - 128, 128), 0);
    EXPECT_EQ(d[128], 0);
    EXPECT_EQ(slots[2].loop_end, 128u);
}

TEST_F(Loader, SampleNumbersAbove31AreIgnored)
{
    Builder b;
    b.order({0});
    b.samples[1] = modtest::square_sample(64);
    b.at(0, 0, 0) = Cell{1, 214, 0, 0};
    // Sample number 0x25 is 37.
    b.at(0, 1, 0) = Cell{0x25, 0, 0, 0};  // sample 37: no sample change
    modtest::Recorder r(b.build(), 12);
    ASSERT_TRUE(r.loaded);
    std::vector<int> starts = r.sent(modtest::Op::start_sample, 0);
    EXPECT_EQ(starts[0], 1);
    // Index 6 is the first tick of row 1 at six ticks per row, and -1 there means no start and no
    // volume.
    EXPECT_EQ(starts[6], -1);
    EXPECT_EQ(r.sent(modtest::Op::set_volume, 0)[6], -1);
}

TEST_F(Loader, RandomImagesNeverCrash)
{
    // Garbage after a valid tag: whatever loads must also play and mix.
    std::mt19937 rng(11);
    for (int k = 0; k < 40; ++k) {
        audio::audio_reset();
        audio::select_mode_offline(2);
        audio::set_tick_rate(54);
        // Image size is the header, plus 0..5 patterns, plus up to 2999 more bytes, so many images
        // end inside a pattern or a sample.
        std::vector<uint8_t> img(1084 + (rng() % 6) * 1024 + rng() % 3000);
        for (uint8_t& x : img) x = static_cast<uint8_t>(rng());
        // The song length, the order entries (0..3) and the tag are forced to legal values, so a
        // load can fail only for lack of bytes. Any image that loads is then mixed for 20
        // callbacks.
        img[950] = static_cast<uint8_t>(1 + rng() % 128);
        for (int i = 0; i < 128; ++i) img[952 + i] = static_cast<uint8_t>(rng() % 4);
        std::memcpy(img.data() + 1080, "M.K.", 4);
        if (!replayer::music_load(img.data(), img.size())) continue;
        std::vector<uint8_t> out(4096);
        for (int i = 0; i < 20; ++i) audio::audio_callback(nullptr, out.data(), 4096);
        EXPECT_GE(replayer::music_position(), -100);
    }
}

}  // namespace
