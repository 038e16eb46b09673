// The replayer's song position, tick by tick, against libxmp's ProTracker mode on the same modules.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "replayer/period_table.h"
#include "tests/replayer/mod_builder.h"
#include "tests/replayer/trace.h"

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

INSTANTIATE_TEST_SUITE_P(Modules, SongSequence, ::testing::ValuesIn(sequence_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
