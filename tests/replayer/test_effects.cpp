// Each effect's periods, volumes and offsets as the replayer sends them to the driver, tick by tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "replayer/period_table.h"
#include "replayer/replayer.h"
#include "tests/kit/mod_builder.h"
#include "tests/kit/recorder.h"

namespace {

using modtest::Builder;
using modtest::Cell;
using modtest::Op;
using modtest::Recorder;


// One sample (volume 64 unless a case changes it), one pattern, speed 6.
Builder one_pattern()
{
    Builder b;
    b.samples[1] = modtest::square_sample(256, 64);
    b.order({0});
    return b;
}

struct EffectCase {
    std::string name;
    std::function<void(Builder&)> cells;  // channel 0, rows 0.. of pattern 0
    Op op;
    int from_tick;               // first tick compared
    std::vector<int> expected;   // value sent on each tick, -1 for none
    friend void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.name; }
};

class EffectTicks : public ::testing::TestWithParam<EffectCase> {};

// Each case's values are worked out by hand from the period table's row 0 (214, 180 and 143 are
// notes 48, 51 and 55), the 64-entry sine wave (entries 8, 16 and 24 are 180, 255 and 180) and the
// effect's arithmetic, as its comment shows.
TEST_P(EffectTicks, SendsTheHandComputedValues)
{
    const EffectCase& c = GetParam();
    Builder b = one_pattern();
    c.cells(b);
    Recorder r(b.build(), c.from_tick + static_cast<int>(c.expected.size()));
    ASSERT_TRUE(r.loaded);
    std::vector<int> sent = r.sent(c.op, 0);
    std::vector<int> got(sent.begin() + c.from_tick, sent.end());
    EXPECT_EQ(got, c.expected);
}

std::vector<EffectCase> effect_cases()
{
    std::vector<EffectCase> v;
    // Arpeggio 037 on note 48 (period 214), finetune 0.
    v.push_back({"arpeggio_037", [](Builder& b) { b.at(0, 0, 0) = Cell{1, 214, 0, 0x37}; }, Op::set_period, 0,
                 {214, 180, 143, 214, 180, 143}});
    // An offset past the table's last note gets the highest note.
    v.push_back({"arpeggio_past_the_table", [](Builder& b) { b.at(0, 0, 0) = Cell{1, 28, 0, 0xF1}; }, Op::set_period, 0,
                 {28, 28, 28, 28, 28, 28}});
    v.push_back({"portamento_up_clamps_at_27", [](Builder& b) {
                     b.at(0, 0, 0) = Cell{1, 40, 1, 6};
                 }, Op::set_period, 0, {40, 34, 28, 27, 27, 27}});
    v.push_back({"portamento_down_clamps_at_3628", [](Builder& b) {
                     b.samples[1].finetune = 9;  // row 9 starts at 3600
                     b.at(0, 0, 0) = Cell{1, 3500, 2, 0x10};
                 }, Op::set_period, 0, {3600, 3616, 3628, 3628, 3628, 3628}});
    v.push_back({"fine_slides_move_by_one", [](Builder& b) {
                     b.at(0, 0, 0) = Cell{1, 214, 0, 0};
                     b.at(0, 1, 0) = Cell{0, 0, 0xE, 0x15};
                     b.at(0, 2, 0) = Cell{0, 0, 0xE, 0x2F};
                 }, Op::set_period, 6, {213, -1, -1, -1, -1, -1, 214}});
    v.push_back({"fine_slide_up_stops_at_27", [](Builder& b) {
                     b.samples[1].finetune = 3;  // row 3 ends at 27
                     b.at(0, 0, 0) = Cell{1, 28, 0, 0};
                     b.at(0, 1, 0) = Cell{0, 0, 0xE, 0x11};
                 }, Op::set_period, 0, {27, -1, -1, -1, -1, -1, -1}});
    v.push_back({"fine_slide_down_stops_at_3628", [](Builder& b) {
                     b.samples[1].finetune = 8;
                     b.at(0, 0, 0) = Cell{1, 3500, 0, 0};
                     b.at(0, 1, 0) = Cell{0, 0, 0xE, 0x21};
                 }, Op::set_period, 0, {3628, -1, -1, -1, -1, -1, -1}});
    // Tone portamento: the note sets only the target; parameter 0 keeps the stored speed; the
    // period is sent on every later tick, also once it has arrived.
    v.push_back({"tone_portamento", [](Builder& b) {
                     b.at(0, 0, 0) = Cell{1, 214, 0, 0};
                     b.at(0, 1, 0) = Cell{0, 240, 3, 10};
                     b.at(0, 2, 0) = Cell{0, 0, 3, 0};
                 }, Op::set_period, 6, {-1, 224, 234, 240, 240, 240, -1, 240, 240}});
    v.push_back({"glissando_rounds_to_semitones", [](Builder& b) {
                     b.at(0, 0, 0) = Cell{1, 214, 0xE, 0x31};
                     b.at(0, 1, 0) = Cell{0, 240, 3, 5};
                 }, Op::set_period, 6, {-1, 226, 226, 240, 240, 240}});
    // Vibrato on the sine wave, speed 8, depth 15: tick k sends 214 + sine[8(k-1)] x 15 / 127.
    v.push_back({"vibrato", [](Builder& b) { b.at(0, 0, 0) = Cell{1, 214, 4, 0x8F}; }, Op::set_period, 0,
                 {214, 214, 214 + 180 * 15 / 127, 214 + 255 * 15 / 127, 214 + 180 * 15 / 127, 214}});
    // A vibrato that takes a tiny period below 0 sends 0 (the voice holds) instead.
    v.push_back({"vibrato_below_zero_sends_zero", [](Builder& b) {
                     b.at(0, 0, 0) = Cell{1, 28, 0xE, 0x42};  // square wave
                     b.at(0, 1, 0) = Cell{0, 0, 4, 0x8F};
                     b.at(0, 2, 0) = Cell{0, 0, 4, 0x8F};
                 }, Op::set_period, 6, {-1, 28, 28, 58, 58, 28, -1, 28, 0, 0, 28, 28}});
    v.push_back({"volume_slide_up_wins", [](Builder& b) {
                     b.samples[1].volume = 40;
                     b.at(0, 0, 0) = Cell{1, 214, 0xA, 0x23};
                 }, Op::set_volume, 0, {40, 42, 44, 46, 48, 50}});
    v.push_back({"volume_slide_down_stops_at_0", [](Builder& b) {
                     b.samples[1].volume = 5;
                     b.at(0, 0, 0) = Cell{1, 214, 0xA, 0x02};
                 }, Op::set_volume, 0, {5, 3, 1, 0, 0, 0}});
    v.push_back({"set_volume_above_64_then_slide", [](Builder& b) {
                     b.at(0, 0, 0) = Cell{1, 214, 0xC, 80};
                     b.at(0, 1, 0) = Cell{0, 0, 0xA, 0x01};
                 }, Op::set_volume, 0, {80, -1, -1, -1, -1, -1, -1, 64, 63}});
    v.push_back({"fine_volume", [](Builder& b) {
                     b.samples[1].volume = 63;
                     b.at(0, 0, 0) = Cell{1, 214, 0xE, 0xA9};
                     b.at(0, 1, 0) = Cell{0, 0, 0xE, 0xA1};
                     b.at(0, 2, 0) = Cell{0, 0, 0xE, 0xB7};
                 }, Op::set_volume, 0, {64, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 63}});
    // Tremolo depth 2 x 8 = 16 on the sine wave swings the sent volume by up to 32.
    v.push_back({"tremolo", [](Builder& b) {
                     b.samples[1].volume = 32;
                     b.at(0, 0, 0) = Cell{1, 214, 7, 0x88};
                 }, Op::set_volume, 0, {32, 32, 32 + 180 * 16 / 127, 32 + 255 * 16 / 127, 32 + 180 * 16 / 127, 32}});
    v.push_back({"tone_portamento_with_volume_slide", [](Builder& b) {
                     b.samples[1].volume = 30;
                     b.at(0, 0, 0) = Cell{1, 214, 0, 0};
                     b.at(0, 1, 0) = Cell{0, 226, 3, 4};
                     b.at(0, 2, 0) = Cell{0, 0, 5, 0x10};
                 }, Op::set_volume, 12, {-1, 31, 32, 33, 34, 35}});
    v.push_back({"note_cut", [](Builder& b) { b.at(0, 0, 0) = Cell{1, 214, 0xE, 0xC2}; }, Op::set_volume, 0,
                 {64, -1, 0, -1, -1, -1}});
    v.push_back({"note_cut_past_speed_cuts_on_last_tick", [](Builder& b) {
                     b.at(0, 0, 0) = Cell{1, 214, 0xE, 0xC9};
                 }, Op::set_volume, 0, {64, -1, -1, -1, -1, 0}});
    v.push_back({"note_cut_0_never_cuts", [](Builder& b) { b.at(0, 0, 0) = Cell{1, 214, 0xE, 0xC0}; }, Op::set_volume, 0,
                 {64, -1, -1, -1, -1, -1}});
    // Note delay: the sample and its volume on tick 0, the period and offset on tick y.
    v.push_back({"note_delay_period", [](Builder& b) { b.at(0, 0, 0) = Cell{1, 214, 0xE, 0xD2}; }, Op::set_period, 0,
                 {-1, -1, 214, -1, -1, -1}});
    v.push_back({"note_delay_offset", [](Builder& b) { b.at(0, 0, 0) = Cell{1, 214, 0xE, 0xD2}; }, Op::set_offset, 0,
                 {-1, -1, 0, -1, -1, -1}});
    v.push_back({"note_delay_volume", [](Builder& b) { b.at(0, 0, 0) = Cell{1, 214, 0xE, 0xD2}; }, Op::set_volume, 0,
                 {64, -1, 64, -1, -1, -1}});
    v.push_back({"note_delay_past_speed_plays_on_last_tick", [](Builder& b) {
                     b.at(0, 0, 0) = Cell{1, 214, 0xE, 0xD7};
                 }, Op::set_period, 0, {-1, -1, -1, -1, -1, 214}});
    v.push_back({"note_delay_0_never_plays", [](Builder& b) { b.at(0, 0, 0) = Cell{1, 214, 0xE, 0xD0}; }, Op::set_period, 0,
                 {-1, -1, -1, -1, -1, -1}});
    v.push_back({"note_delay_without_note", [](Builder& b) {
                     b.at(0, 0, 0) = Cell{1, 214, 0, 0};
                     b.at(0, 1, 0) = Cell{0, 0, 0xE, 0xD2};
                 }, Op::set_offset, 6, {-1, -1, -1, -1, -1, -1}});
    v.push_back({"retrigger_every_2", [](Builder& b) { b.at(0, 0, 0) = Cell{1, 214, 0xE, 0x92}; }, Op::set_offset, 0,
                 {0, -1, 0, -1, 0, -1}});
    v.push_back({"retrigger_without_note", [](Builder& b) {
                     b.at(0, 0, 0) = Cell{1, 214, 0, 0};
                     b.at(0, 1, 0) = Cell{0, 0, 0xE, 0x92};
                 }, Op::set_offset, 6, {-1, -1, -1, -1, -1, -1}});
    v.push_back({"sample_offset_with_note", [](Builder& b) { b.at(0, 0, 0) = Cell{1, 214, 9, 3}; }, Op::set_offset, 0,
                 {768, -1}});
    v.push_back({"sample_offset_without_note", [](Builder& b) {
                     b.at(0, 0, 0) = Cell{1, 214, 0, 0};
                     b.at(0, 1, 0) = Cell{0, 0, 9, 2};
                 }, Op::set_offset, 6, {512, -1}});
    // A sample number alone: volume and sample, no period and no offset.
    v.push_back({"sample_without_note_sends_no_offset", [](Builder& b) {
                     b.at(0, 0, 0) = Cell{1, 214, 0, 0};
                     b.at(0, 1, 0) = Cell{1, 0, 0, 0};
                 }, Op::set_offset, 6, {-1}});
    v.push_back({"note_without_sample_keeps_volume", [](Builder& b) {
                     b.at(0, 0, 0) = Cell{1, 214, 0xC, 20};
                     b.at(0, 1, 0) = Cell{0, 428, 0, 0};
                 }, Op::set_volume, 0, {20, -1, -1, -1, -1, -1, -1}});
    v.push_back({"set_panning_replaces_trigger_panning", [](Builder& b) { b.at(0, 0, 0) = Cell{1, 214, 8, 0x40}; },
                 Op::set_panning, 0, {0x40}});
    v.push_back({"coarse_panning_then_next_trigger", [](Builder& b) {
                     b.at(0, 0, 0) = Cell{1, 214, 0xE, 0x83};
                     b.at(0, 1, 0) = Cell{1, 214, 0, 0};
                 }, Op::set_panning, 0, {48, -1, -1, -1, -1, -1, 48}});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectTicks, ::testing::ValuesIn(effect_cases()),
                         [](const auto& info) { return info.param.name; });

TEST(Effects, TriggerPanningIsTheChannelDefaultTimes16)
{
    Builder b = one_pattern();
    for (int c = 0; c < 4; ++c) b.at(0, 0, c) = Cell{1, 214, 0, 0};
    Recorder r(b.build(), 1);
    EXPECT_EQ(r.sent(Op::set_panning, 0)[0], 112);
    EXPECT_EQ(r.sent(Op::set_panning, 1)[0], 144);
    EXPECT_EQ(r.sent(Op::set_panning, 2)[0], 144);
    EXPECT_EQ(r.sent(Op::set_panning, 3)[0], 112);
}

TEST(Effects, VibratoDepth15MovesThePeriodByAtMost30)
{
    Builder b = one_pattern();
    for (int row = 0; row < 64; ++row) b.at(0, row, 0) = Cell{row == 0 ? 1 : 0, row == 0 ? 214 : 0, 4, 0x3F};
    Recorder r(b.build(), 6 * 64);
    int lo = 10000, hi = 0;
    for (int p : r.sent(Op::set_period, 0))
        if (p >= 0) lo = std::min(lo, p), hi = std::max(hi, p);
    EXPECT_EQ(hi, 244);
    EXPECT_EQ(lo, 184);
}

TEST(Effects, WaveformChangeWithoutRestartKeepsThePosition)
{
    // E44..E47 switch the waveform for every channel but do not restart this channel's position.
    Builder b = one_pattern();
    b.at(0, 0, 0) = Cell{1, 214, 4, 0x4F};
    b.at(0, 1, 0) = Cell{0, 0, 0xE, 0x46};  // square, position kept (at 20)
    b.at(0, 2, 0) = Cell{0, 0, 4, 0x4F};
    Recorder r(b.build(), 18);
    // Row 2's vibrato continues from position 20 on the square wave: 255 x 15 / 127 = 30.
    EXPECT_EQ(r.sent(Op::set_period, 0)[13], 214 + 30);
    EXPECT_EQ(replayer::replayer_state().vibrato_waveform, replayer::square_wave);
}

}  // namespace
