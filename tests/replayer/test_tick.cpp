// The tick engine: rows, speeds, pattern delay, song end and what music_position shows.
#include <gtest/gtest.h>

#include "base/random.h"
#include "replayer/module.h"
#include "replayer/replayer.h"
#include "tests/kit/mod_builder.h"
#include "tests/kit/recorder.h"
#include "tests/kit/trace.h"

namespace {

using modtest::Builder;
using modtest::Cell;
using modtest::Op;
using modtest::Recorder;

// Builds a module with the square sample in slot 1 and, on channel 0 of each of the given number
// of patterns, a note with period 214 on all 64 rows, so every row start is visible as a driver
// event. Callers set the order list themselves.
Builder notes_on_every_row(int patterns)
{
    Builder b;
    b.samples[1] = modtest::square_sample(64);
    for (int p = 0; p < patterns; ++p)
        for (int r = 0; r < 64; ++r) b.at(p, r, 0) = Cell{1, 214, 0, 0};
    return b;
}

TEST(Tick, PositionBeforeAndAfterTheFirstTick)
{
    Builder b = notes_on_every_row(1);
    b.order({0});
    Recorder r(b.build());
    ASSERT_TRUE(r.loaded);
    // Before any tick the position is -37, the same value the jump_to_0 case shows; the unsigned
    // check below confirms it is a negative number.
    EXPECT_EQ(replayer::music_position(), -37);
    EXPECT_GT(static_cast<uint32_t>(replayer::music_position()), 100u);
    // Init leaves tick at 5 with speed 6 (see WaveTablesBuilt), so this single call wraps the tick
    // to 0 and starts row 0 of order 0.
    r.run(1);
    EXPECT_EQ(replayer::music_position(), 0);
    EXPECT_EQ(replayer::replayer_state().tick, 0);
    EXPECT_EQ(r.sent(Op::set_period, 0)[0], 214);
}

TEST(Tick, SpeedSixStartsARowEverySixthCallAndSpeedOneEveryCall)
{
    Builder b = notes_on_every_row(1);
    // Channel 1 carries the speed command, so the channel 0 note on that row is left untouched.
    b.at(0, 2, 1) = Cell{0, 0, 0xF, 1};
    b.order({0});
    std::vector<int> pos = modtest::engine_position_trace(b.build(), 16);
    // Rows 0 and 1 take six ticks each; F01 on row 2 applies from the next call.
    std::vector<int> expected = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 3, 4, 5};
    EXPECT_EQ(pos, expected);
}

TEST(Tick, SpeedZeroRepeatsTheRowsFirstTick)
{
    Builder b = notes_on_every_row(1);
    b.at(0, 1, 1) = Cell{0, 0, 0xF, 0};
    b.order({0});
    // Eleven calls: six for row 0, then five on row 1, where speed 0 makes every call a first tick
    // again.
    Recorder r(b.build(), 6 + 5);
    std::vector<int> offsets = r.sent(Op::set_offset, 0);
    for (int t = 6; t < 11; ++t) {
        EXPECT_EQ(offsets[static_cast<std::size_t>(t)], 0) << "tick " << t;  // the note is triggered again
    }
    // Eleven calls reach only row 1; the row never advances while speed is 0, and the tick stays
    // 0.
    EXPECT_EQ(replayer::music_position(), 1);
    EXPECT_EQ(replayer::replayer_state().tick, 0);
}

TEST(Tick, PatternDelayHoldsTheRowWithoutItsFirstTick)
{
    Builder b = notes_on_every_row(1);
    // Slide value 1 lowers the volume by one on each non-first tick, so the expected run 63, 62, …
    // keeps counting through both held repeats.
    b.at(0, 1, 0) = Cell{1, 214, 0xA, 0x01};  // volume slide down on the held row's later ticks
    b.at(0, 1, 1) = Cell{0, 0, 0xE, 0xE1};
    b.at(0, 1, 2) = Cell{0, 0, 0xE, 0xE2};  // the largest delay wins: held 2 further rows
    b.order({0});
    Recorder r(b.build(), 6 * 5);
    std::vector<int> volumes = r.sent(Op::set_volume, 0);
    std::vector<int> offsets = r.sent(Op::set_offset, 0);
    // -1 marks a tick on which no volume was sent.
    std::vector<int> expected_volumes = {64, -1, -1, -1, -1, -1,  // row 0
                                         64, 63, 62, 61, 60, 59,  // row 1
                                         -1, 58, 57, 56, 55, 54,  // held
                                         -1, 53, 52, 51, 50, 49,  // held
                                         64, -1, -1, -1, -1, -1}; // row 2
    EXPECT_EQ(volumes, expected_volumes);
    // Calls 12 and 18 are the first ticks of the two held repeats; the note is not retriggered
    // there, only on call 24 when row 2 starts.
    EXPECT_EQ(offsets[12], -1);
    EXPECT_EQ(offsets[18], -1);
    EXPECT_EQ(offsets[24], 0);
    // On a held row's first tick nothing at all reaches the driver.
    for (const modtest::Event& e : r.events) {
        EXPECT_NE(e.tick, 12);
        EXPECT_NE(e.tick, 18);
    }
}

TEST(Tick, SongEndContinuesAtTheRestartPosition)
{
    Builder b = notes_on_every_row(3);
    b.order({0, 1, 2});
    b.restart = 1;
    // Three patterns of 64 rows at six calls a row, plus one call that crosses the song end.
    std::vector<int> pos = modtest::engine_position_trace(b.build(), 6 * 64 * 3 + 1);
    // Positions read as order index × 100 + row: 263 is order 2, row 63, and after the end
    // playback resumes at order 1, row 0.
    EXPECT_EQ(pos[6 * 64 * 3 - 1], 263);
    EXPECT_EQ(pos[6 * 64 * 3], 100);
}

TEST(Tick, PositionShownDuringJumpsBreaksAndLoops)
{
    struct Case {
        const char* name;
        Cell cell;
        int row;
        int shown;  // music_position on the row's later ticks
        int next;   // on the next row
    } cases[] = {
        {"break", Cell{0, 0, 0xD, 0x32}, 5, 63, 132},
        {"break_row_out_of_range", Cell{0, 0, 0xD, 0x99}, 5, 63, 100},
        {"jump", Cell{0, 0, 0xB, 0x02}, 5, 163, 200},
        {"jump_to_0", Cell{0, 0, 0xB, 0x00}, 5, -37, 0},
        {"loop_to_row_0", Cell{0, 0, 0xE, 0x61}, 5, -1, 0},
    };
    for (const Case& c : cases) {
        Builder b = notes_on_every_row(3);
        b.order({0, 1, 2});
        b.at(0, c.row, 2) = c.cell;
        // Runs through the whole command row and one call into the row that follows it.
        std::vector<int> pos = modtest::engine_position_trace(b.build(), 6 * (c.row + 1) + 1);
        // Call 6 × row + 3 lies in the middle of the command row, after its first tick has applied
        // the command.
        EXPECT_EQ(pos[static_cast<std::size_t>(6 * c.row + 3)], c.shown) << c.name;
        EXPECT_EQ(pos[static_cast<std::size_t>(6 * (c.row + 1))], c.next) << c.name;
    }
}

TEST(Tick, WaveTablesBuiltByInit)
{
    Builder b = notes_on_every_row(1);
    b.order({0});
    // From the start of the shared sequence (glibc's unseeded rand()), the random wave's entries
    // are rand() mod 511 - 256: 1804289383 gives 249, 846930886 gives 252.
    base::random_reset();
    Recorder r(b.build());
    const replayer::ReplayerState& s = replayer::replayer_state();
    EXPECT_EQ(s.ramp_wave[0], 255);
    EXPECT_EQ(s.ramp_wave[63], -249);
    EXPECT_EQ(s.random_wave[0], 249);
    EXPECT_EQ(s.random_wave[1], 252);
    for (int j = 0; j < 64; ++j) {
        EXPECT_GE(s.random_wave[j], -256);
        // rand() mod 511 lies in 0..510, so after subtracting 256 every entry lies in -256..254.
        EXPECT_LE(s.random_wave[j], 254);
    }
    EXPECT_EQ(replayer::sine_wave[16], 255);
    EXPECT_EQ(replayer::sine_wave[32], 0);
    EXPECT_EQ(replayer::sine_wave[48], -255);
    EXPECT_EQ(replayer::square_wave[47], 0);
    EXPECT_EQ(replayer::square_wave[48], -256);
    EXPECT_EQ(s.speed, 6);
    // Speed 6 with tick 5 makes the first pt_tick call start row 0.
    EXPECT_EQ(s.tick, 5);
}

TEST(Tick, NothingLoadedNothingPlays)
{
    // With no module loaded, the position stays 0 and ticks change nothing.
    replayer::replayer_reset();
    EXPECT_EQ(replayer::music_position(), 0);
    for (int i = 0; i < 10; ++i) replayer::pt_tick();
    EXPECT_EQ(replayer::music_position(), 0);
}

}  // namespace
