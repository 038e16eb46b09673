// The form of the embedded music module: size, tag, counts, order list, samples, effects, tempo.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tests/music/module_view.h"

using music_test::ModuleView;

namespace {

const ModuleView& module()
{
    static const ModuleView m(music_test::embedded_module());
    return m;
}

// The ProTracker periods of C-1 .. B-3 (finetune 0), the only notes the score may write.
constexpr int classic_periods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                     428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                     214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// Effect key: 0x0..0xF, or 0xE0 + x for the extended commands.
int effect_key(const music_test::RawCell& c) { return c.effect == 0xE ? 0xE0 + (c.param >> 4) : c.effect; }

}  // namespace

TEST(MusicForm, SizeTagAndCounts)
{
    const ModuleView& m = module();
    EXPECT_EQ(m.image.size(), 704624u);
    EXPECT_EQ(m.tag, "M.K.");
    EXPECT_EQ(m.song_length, 32);
    EXPECT_EQ(m.restart, 127);
    EXPECT_EQ(m.pattern_count, 25);
    // Header, patterns and sample data account for every byte: no trailing padding.
    size_t total = 1084 + 25 * 1024;
    for (int s = 1; s <= 31; ++s) total += m.samples[s].length;
    EXPECT_EQ(total, m.image.size());
}

TEST(MusicForm, OrderListUsesEveryPatternAndNothingAfterTheSong)
{
    const ModuleView& m = module();
    std::set<int> used;
    for (int i = 0; i < 32; ++i) used.insert(m.orders[i]);
    EXPECT_EQ(used.size(), 25u);
    EXPECT_EQ(*used.begin(), 0);
    EXPECT_EQ(*used.rbegin(), 24);
    for (int i = 32; i < 128; ++i) EXPECT_EQ(m.orders[i], 0) << "order entry " << i;
}

TEST(MusicForm, SamplesOneTo23HoldLoopedDataTheRestAreEmpty)
{
    const ModuleView& m = module();
    for (int s = 1; s <= 31; ++s) {
        const auto& r = m.samples[s];
        SCOPED_TRACE("sample " + std::to_string(s) + " " + r.name);
        if (s > 23) {
            EXPECT_EQ(r.length, 0u);
            continue;
        }
        EXPECT_FALSE(r.name.empty());
        EXPECT_GT(r.length, 1000u);
        EXPECT_LE(r.volume, 64);
        EXPECT_GT(r.volume, 0);
        EXPECT_EQ(r.finetune, 0);
        EXPECT_GT(r.loop_length, 2u) << "every sample with data loops";
        // The loop ends inside the sample, so the byte the mixer reads at the loop end is its own.
        EXPECT_LT(r.loop_start + r.loop_length, r.length);
        const int8_t* d = m.sample_data(s);
        // Seamless wrap: the byte after the loop end continues the wave exactly where the loop restarts.
        EXPECT_EQ(d[r.loop_start + r.loop_length], d[r.loop_start]);
        int peak = 0;
        for (uint32_t i = 0; i < r.length; ++i) peak = std::max(peak, std::abs(static_cast<int>(d[i])));
        EXPECT_GT(peak, 100) << "the data uses the 8-bit range";
    }
}

TEST(MusicForm, OneShotSoundsLoopSilenceSustainedSoundsLoopSound)
{
    const ModuleView& m = module();
    int silent = 0, sounding = 0;
    for (int s = 1; s <= 23; ++s) {
        const auto& r = m.samples[s];
        const int8_t* d = m.sample_data(s);
        int loop_peak = 0;
        for (uint32_t i = r.loop_start; i <= r.loop_start + r.loop_length; ++i)
            loop_peak = std::max(loop_peak, std::abs(static_cast<int>(d[i])));
        if (loop_peak == 0) {
            ++silent;
            EXPECT_LE(r.loop_length, 64u) << "a one-shot loops a short silent tail: sample " << s;
        } else {
            ++sounding;
            EXPECT_GE(r.loop_length, 2000u) << "a sustained loop is long enough not to buzz: sample " << s;
        }
    }
    EXPECT_GT(silent, 5);
    EXPECT_GT(sounding, 5);
}

TEST(MusicForm, CellsUseOnlyTheAllowedEffectsNotesAndSamples)
{
    const ModuleView& m = module();
    std::set<int> periods(std::begin(classic_periods), std::end(classic_periods));
    std::set<int> effects;
    for (int p = 0; p < m.pattern_count; ++p)
        for (int row = 0; row < 64; ++row)
            for (int ch = 0; ch < 4; ++ch) {
                auto c = m.cell(p, row, ch);
                SCOPED_TRACE("pattern " + std::to_string(p) + " row " + std::to_string(row));
                if (c.period) {
                    EXPECT_TRUE(periods.count(c.period)) << "period " << c.period;
                }
                EXPECT_LE(c.sample, 23);
                if (c.effect == 0 && c.param != 0) ADD_FAILURE() << "arpeggio";
                if (c.effect != 0) effects.insert(effect_key(c));
                if (c.effect == 0xC) {
                    EXPECT_LE(c.param, 64);
                }
                if (c.effect == 0xF) {
                    EXPECT_TRUE(c.param == 6 || c.param == 136) << "F" << c.param;
                }
            }
    const std::set<int> expected = {0x2, 0x3, 0x4, 0x9, 0xA, 0xC, 0xF, 0xE9, 0xED};
    EXPECT_EQ(effects, expected);
}

TEST(MusicForm, FirstRowSetsSpeedSixAndTempo136)
{
    const ModuleView& m = module();
    bool speed = false, tempo = false;
    for (int ch = 0; ch < 4; ++ch) {
        auto c = m.cell(m.orders[0], 0, ch);
        if (c.effect == 0xF && c.param == 6) speed = true;
        if (c.effect == 0xF && c.param == 136) tempo = true;
    }
    EXPECT_TRUE(speed);
    EXPECT_TRUE(tempo);
}

TEST(MusicForm, SampleOffsetsStayInsideTheAttackSoNotesKeepLooping)
{
    // An offset past a sample's loop end would make the note play out and stop; past its length it
    // would be ignored. Every 9xx lands before the loop starts, on the sample the channel plays.
    const ModuleView& m = module();
    int offsets = 0;
    for (int order = 0; order < m.song_length; ++order) {
        int current[4] = {0, 0, 0, 0};
        const int p = m.orders[order];
        for (int row = 0; row < 64; ++row)
            for (int ch = 0; ch < 4; ++ch) {
                auto c = m.cell(p, row, ch);
                if (c.sample) current[ch] = c.sample;
                if (c.effect != 0x9) continue;
                ++offsets;
                ASSERT_NE(current[ch], 0) << "offset on a channel with no sample, pattern " << p << " row " << row;
                EXPECT_LT(static_cast<uint32_t>(c.param) * 256, m.samples[current[ch]].loop_start)
                    << "pattern " << p << " row " << row;
            }
    }
    EXPECT_GT(offsets, 0);
}

TEST(MusicForm, VibratoRunsUntilTheNextNoteOrCut)
{
    // The replayer keeps the last pitch a vibrato sent on a row without one, so a vibrato that stopped
    // mid-note would leave it off pitch: every vibrato row is followed by vibrato, a new note or a cut.
    const ModuleView& m = module();
    for (int order = 0; order < m.song_length; ++order)
        for (int ch = 0; ch < 4; ++ch)
            for (int row = 0; row < 64; ++row) {
                const int p = m.orders[order];
                auto c = m.cell(p, row, ch);
                if (c.effect != 0x4) continue;
                // The row after, across the pattern's end into the next order.
                auto next = row < 63 ? m.cell(p, row + 1, ch) : m.cell(m.orders[(order + 1) % m.song_length], 0, ch);
                bool ok = next.effect == 0x4 || next.period != 0 || (next.effect == 0xC && next.param == 0);
                EXPECT_TRUE(ok) << "order " << order << " channel " << ch << " after row " << row;
            }
}

TEST(MusicForm, TonalInstrumentsAreInTuneAtTheirReferenceNote)
{
    // Played at C-3 (period 214, 16574 Hz) each single-note sustained instrument sounds a C; its loop's strongest
    // periodicity near that C lies within 15 cents of it.
    struct Tuning {
        const char* name;
        double hz;
    };
    const Tuning tunings[] = {{"bass", 130.813},      {"reese bass", 130.813}, {"string ensemble", 261.626},
                              {"choir aah", 261.626}, {"pulse lead", 523.251}, {"saw lead", 523.251}};
    const double rate = 3546836.0 / 214;
    const ModuleView& m = module();
    for (const Tuning& t : tunings) {
        int s = 0;
        for (int i = 1; i <= 31; ++i)
            if (m.samples[i].name == t.name) s = i;
        ASSERT_NE(s, 0) << "no sample called " << t.name;
        const auto& r = m.samples[s];
        const int8_t* loop = m.sample_data(s) + r.loop_start;
        const int n = static_cast<int>(r.loop_length);
        auto corr = [&](int lag) {
            double sum = 0;
            for (int i = 0; i < n; ++i) sum += static_cast<double>(loop[i]) * loop[(i + lag) % n];
            return sum;
        };
        const double period = rate / t.hz;
        int best = 0;
        double best_value = -1e300;
        for (int lag = static_cast<int>(period * 0.944); lag <= static_cast<int>(period * 1.06) + 1; ++lag)
            if (double v = corr(lag); v > best_value) best_value = v, best = lag;
        // Parabolic interpolation around the best lag.
        double a = corr(best - 1), b = best_value, c = corr(best + 1);
        double found = best + 0.5 * (a - c) / (a - 2 * b + c);
        double cents = 1200 * std::log2(period / found);
        EXPECT_NEAR(cents, 0.0, 15.0) << t.name;
    }
}
