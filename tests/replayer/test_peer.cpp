// The replayer's song position, tick by tick, against libxmp's ProTracker mode on the same modules.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "replayer/period_table.h"
#include "tests/kit/mod_builder.h"
#include "tests/kit/trace.h"

namespace {

using modtest::Builder;
using modtest::Cell;

int period_of(int note) { return replayer::period_table[0][note]; }

// A module with notes on every row of channel 0, so that every row is heard.
Builder base(int patterns)
{
    Builder b;
    b.samples[1] = modtest::square_sample(64);
    for (int p = 0; p < patterns; ++p)
        for (int r = 0; r < 64; ++r) b.at(p, r, 0) = Cell{1, period_of(36 + (r % 12)), 0, 0};
    return b;
}

struct SequenceCase {
    SequenceCase(std::string n, std::function<Builder()> m, int t, int a = -1,
                 std::function<void(const std::vector<modtest::TraceStep>&)> f = {})
        : name(std::move(n)), make(std::move(m)), ticks(t), agree(a), after(std::move(f))
    {
    }
    std::string name;
    std::function<Builder()> make;
    int ticks;
    // Ticks over which the two agree; -1 for all. Where this replayer deliberately differs, the
    // case says why and checks its own behaviour after that tick.
    int agree = -1;
    std::function<void(const std::vector<modtest::TraceStep>&)> after;
    friend void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }
};

std::string show(const std::vector<modtest::TraceStep>& t, std::size_t from, std::size_t count)
{
    std::string s;
    for (std::size_t i = from; i < t.size() && i < from + count; ++i)
        s += std::to_string(t[i].order) + ":" + std::to_string(t[i].row) + " ";
    return s;
}

class SongSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(SongSequence, OrderAndRowPerTickAgreeWithLibxmp)
{
    const SequenceCase& c = GetParam();
    std::vector<uint8_t> image = c.make().build();
    auto ours = modtest::engine_played_trace(image, c.ticks);
    auto peer = modtest::xmp_trace(image, c.ticks);
    ASSERT_EQ(ours.size(), static_cast<std::size_t>(c.ticks));
    ASSERT_EQ(peer.size(), static_cast<std::size_t>(c.ticks));
    const std::size_t agree = c.agree < 0 ? ours.size() : static_cast<std::size_t>(c.agree);
    if (c.after) c.after(ours);
    for (std::size_t i = 0; i < agree; ++i) {
        ASSERT_EQ(ours[i], peer[i]) << "first difference at tick " << i << "\n ours: "
                                    << show(ours, i > 8 ? i - 8 : 0, 24) << "\n xmp:  "
                                    << show(peer, i > 8 ? i - 8 : 0, 24);
    }
}

std::vector<SequenceCase> sequence_cases()
{
    std::vector<SequenceCase> v;
    v.push_back({"plain_two_orders", [] {
                     Builder b = base(2);
                     b.order({0, 1});
                     return b;
                 }, 6 * 64 * 2 + 30});
    v.push_back({"speed_3_and_1", [] {
                     Builder b = base(1);
                     b.at(0, 0, 1) = Cell{0, 0, 0xF, 3};
                     b.at(0, 10, 1) = Cell{0, 0, 0xF, 1};
                     b.at(0, 20, 1) = Cell{0, 0, 0xF, 6};
                     b.order({0});
                     return b;
                 }, 600});
    v.push_back({"speed_F00_and_F01", [] {
                     Builder b = base(1);
                     b.at(0, 2, 1) = Cell{0, 0, 0xF, 1};
                     b.at(0, 6, 1) = Cell{0, 0, 0xF, 0};
                     b.order({0});
                     return b;
                 }, 40,
                 // F00 stops the rows here (every later call repeats row 6's first tick); libxmp
                 // ignores F00 and goes on at speed 1.
                 17, [](const std::vector<modtest::TraceStep>& ours) {
                     for (std::size_t i = 16; i < ours.size(); ++i) EXPECT_EQ(ours[i], (modtest::TraceStep{0, 6}));
                 }});
    v.push_back({"tempo_commands_do_not_change_ticks", [] {
                     Builder b = base(1);
                     b.at(0, 1, 1) = Cell{0, 0, 0xF, 0x7D};
                     b.at(0, 4, 2) = Cell{0, 0, 0xF, 0x20};
                     b.order({0});
                     return b;
                 }, 400});
    v.push_back({"position_jump", [] {
                     Builder b = base(3);
                     b.at(0, 5, 1) = Cell{0, 0, 0xB, 2};
                     b.at(2, 3, 2) = Cell{0, 0, 0xB, 1};
                     b.order({0, 1, 2});
                     return b;
                 }, 6 * 80});
    v.push_back({"pattern_break_decimal_rows", [] {
                     Builder b = base(3);
                     b.at(0, 4, 1) = Cell{0, 0, 0xD, 0x32};
                     b.at(1, 40, 3) = Cell{0, 0, 0xD, 0x3A};  // read as 3 tens and 10: row 40
                     b.at(2, 50, 2) = Cell{0, 0, 0xD, 0x05};
                     b.order({0, 1, 2});
                     return b;
                 }, 6 * 160});
    v.push_back({"jump_and_break_on_one_row", [] {
                     Builder b = base(3);
                     b.at(0, 7, 1) = Cell{0, 0, 0xB, 2};
                     b.at(0, 7, 2) = Cell{0, 0, 0xD, 0x16};
                     b.order({0, 1, 2});
                     return b;
                 }, 6 * 40});
    v.push_back({"pattern_loop", [] {
                     Builder b = base(2);
                     b.at(0, 4, 1) = Cell{0, 0, 0xE, 0x60};
                     b.at(0, 9, 1) = Cell{0, 0, 0xE, 0x62};
                     b.at(1, 0, 2) = Cell{0, 0, 0xE, 0x63};  // loop from the pattern's first row
                     b.order({0, 1});
                     return b;
                 }, 6 * 150});
    v.push_back({"pattern_delay_on_several_channels", [] {
                     Builder b = base(1);
                     b.at(0, 3, 1) = Cell{0, 0, 0xE, 0xE2};
                     b.at(0, 3, 2) = Cell{0, 0, 0xE, 0xE4};
                     b.at(0, 8, 3) = Cell{0, 0, 0xE, 0xE1};
                     b.order({0});
                     return b;
                 }, 6 * 30});
    v.push_back({"song_end_wraps_to_restart", [] {
                     Builder b = base(3);
                     b.order({0, 1, 2});
                     b.restart = 1;
                     return b;
                 }, 6 * 64 * 5});
    v.push_back({"restart_byte_above_126_means_0", [] {
                     Builder b = base(2);
                     b.order({1, 0});
                     b.restart = 127;
                     return b;
                 }, 6 * 64 * 3});
    v.push_back({"pattern_counted_beyond_song_length", [] {
                     Builder b = base(3);
                     b.order({0, 1});
                     b.orders[5] = 2;  // never played, but stored before the samples
                     return b;
                 }, 6 * 64 * 3});
    return v;
}

// The rows in the order they are played, each once however many ticks it lasts.
std::vector<modtest::TraceStep> rows_of(const std::vector<modtest::TraceStep>& ticks, std::size_t count)
{
    std::vector<modtest::TraceStep> rows;
    for (std::size_t i = 0; i < count && i < ticks.size(); ++i)
        if (rows.empty() || !(rows.back() == ticks[i])) rows.push_back(ticks[i]);
    return rows;
}

// A second player with its own reading of the effects: libopenmpt plays the rows in the same order
// (it runs by time, not by tick, so only the sequence of rows is compared).
TEST_P(SongSequence, RowSequenceAgreesWithLibopenmpt)
{
    const SequenceCase& c = GetParam();
    std::vector<uint8_t> image = c.make().build();
    // libopenmpt plays a module that uses no effect beyond NoiseTracker's as NoiseTracker would,
    // breaking every pattern to row 0. An E11 (fine slide up) on the last row of channel 3 of the
    // first pattern played, where no note sounds, makes it a ProTracker module without changing
    // which rows are played.
    const std::size_t cell = 1084 + static_cast<std::size_t>(image[952]) * 1024 + 63 * 16 + 3 * 4;
    ASSERT_EQ(image[cell] | image[cell + 1] | image[cell + 2] | image[cell + 3], 0);
    image[cell + 2] = 0x0E;
    image[cell + 3] = 0x11;
    const auto ours_ticks = modtest::engine_played_trace(image, c.ticks);
    const std::size_t agree = c.agree < 0 ? ours_ticks.size() : static_cast<std::size_t>(c.agree);
    const std::vector<modtest::TraceStep> ours = rows_of(ours_ticks, agree);
    // libopenmpt runs Fxx of 32 and above as a tempo, where a tick lasts up to 2.5 / 32 s; this
    // replayer's ticks keep their length. Reading 80 ms for each of the engine's ticks is enough.
    const std::vector<modtest::TraceStep> peer = modtest::openmpt_rows(image, c.ticks * 80);
    ASSERT_GE(peer.size(), ours.size()) << "libopenmpt stopped early: " << show(peer, 0, peer.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        ASSERT_EQ(ours[i], peer[i]) << "first difference at row " << i << "\n ours:       "
                                    << show(ours, i > 8 ? i - 8 : 0, 24) << "\n libopenmpt: "
                                    << show(peer, i > 8 ? i - 8 : 0, 24);
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, SongSequence, ::testing::ValuesIn(sequence_cases()),
                         [](const auto& info) { return info.param.name; });

// Note-playing effects: on which tick each note starts, and every period (and, where libxmp reports
// it, every volume) this replayer sends. Known differences:
// - libxmp computes periods from a formula where this replayer uses a table, and scales vibrato by
//   1/128 where this one uses 1/127: periods agree within 1.
// - This replayer sends a period or volume only when a note or an effect asks for one; libxmp, like
//   the classic Amiga players, also restores the note's own period and volume on the first tick of
//   a row after a vibrato, arpeggio or tremolo, and after an arpeggio row ends. Ticks on which this
//   replayer sends nothing are therefore not compared (the voice keeps the last value it was sent).
struct NoteCase {
    std::string name;
    std::vector<std::pair<int, Cell>> rows;  // (row, cell) on channel 0 after row 0's plain note
    bool compare_volume;
    unsigned offset;  // 9xx: the byte offset that starts a note, else 0
    friend void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.name; }
};

class NoteEffects : public ::testing::TestWithParam<NoteCase> {};

TEST_P(NoteEffects, NoteStartsAndPeriodsAgreeWithLibxmp)
{
    const NoteCase& c = GetParam();
    Builder b;
    modtest::Sample s = modtest::square_sample(65536, 48);  // long enough never to wrap here
    b.samples[1] = s;
    b.at(0, 0, 0) = Cell{1, 214, 0, 0};
    for (const auto& [row, cell] : c.rows) b.at(0, row, 0) = cell;
    b.order({0});
    std::vector<uint8_t> image = b.build();
    const int ticks = 6 * 5;
    auto ours = modtest::engine_voice_trace(image, ticks);
    auto peer = modtest::xmp_voice_trace(image, ticks, c.offset);
    ASSERT_EQ(ours.size(), static_cast<std::size_t>(ticks));
    ASSERT_EQ(peer.size(), static_cast<std::size_t>(ticks));
    auto line = [](const std::vector<modtest::VoiceTick>& v) {
        std::string s;
        for (const auto& t : v) {
            if (t.started) s += '*';
            s += std::to_string(t.period);
            s += '/';
            s += std::to_string(t.volume);
            s += ' ';
        }
        return s;
    };
    int starts = 0;
    for (std::size_t t = 0; t < ours.size(); ++t) {
        bool same = ours[t].started == peer[t].started &&
                    (!ours[t].period_sent || std::abs(ours[t].period - peer[t].period) <= 1) &&
                    (!c.compare_volume || !ours[t].volume_sent || ours[t].volume == peer[t].volume);
        ASSERT_TRUE(same) << "first difference at tick " << t << " (period/volume, * = note start)\n ours: "
                          << line(ours) << "\n xmp:  " << line(peer);
        starts += ours[t].started;
    }
    EXPECT_GE(starts, 1);
}

std::vector<NoteCase> note_cases()
{
    return {
        {"arpeggio", {{1, Cell{0, 240, 0, 0x47}}, {2, Cell{0, 0, 0, 0x47}}}, true, 0},
        {"portamento_up", {{1, Cell{0, 0, 1, 4}}, {2, Cell{0, 0, 1, 3}}}, true, 0},
        {"portamento_down", {{1, Cell{0, 0, 2, 4}}, {2, Cell{0, 0, 2, 7}}}, true, 0},
        {"tone_portamento", {{1, Cell{0, 320, 3, 8}}, {2, Cell{0, 0, 3, 0}}, {3, Cell{0, 0, 3, 0}}}, true, 0},
        {"vibrato", {{1, Cell{0, 285, 4, 0x48}}, {2, Cell{0, 0, 4, 0}}, {3, Cell{0, 0, 4, 0x33}}}, true, 0},
        {"tone_portamento_and_volume_slide", {{1, Cell{0, 285, 3, 6}}, {2, Cell{0, 0, 5, 0x02}}, {3, Cell{0, 0, 5, 0x30}}}, true, 0},
        {"vibrato_and_volume_slide", {{1, Cell{0, 0, 4, 0x46}}, {2, Cell{0, 0, 6, 0x03}}, {3, Cell{0, 0, 6, 0x20}}}, true, 0},
        {"tremolo_keeps_the_period", {{1, Cell{0, 0, 7, 0x48}}, {2, Cell{0, 0, 7, 0}}}, false, 0},
        // The next note carries its sample number: a bare note after 9xx starts at offset 0 here,
        // while libxmp repeats the Amiga players' quirk of adding the offset a second time.
        {"sample_offset", {{1, Cell{0, 320, 9, 0x10}}, {3, Cell{1, 214, 0, 0}}}, true, 4096},
        {"volume_slide", {{1, Cell{0, 0, 0xA, 0x04}}, {2, Cell{0, 0, 0xA, 0x20}}}, true, 0},
        {"retrigger", {{1, Cell{0, 320, 0xE, 0x92}}, {2, Cell{0, 240, 0xE, 0x93}}}, true, 0},
        {"note_cut", {{1, Cell{0, 320, 0xE, 0xC3}}, {3, Cell{1, 214, 0, 0}}}, true, 0},
        {"note_delay", {{1, Cell{0, 320, 0xE, 0xD3}}, {2, Cell{1, 240, 0xE, 0xD1}}}, true, 0},
    };
}

INSTANTIATE_TEST_SUITE_P(Modules, NoteEffects, ::testing::ValuesIn(note_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
