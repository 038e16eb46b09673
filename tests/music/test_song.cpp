// The rendered song: its length, its level and the accents the pictures are cut to.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/music/song_render.h"

using music_test::rendered_song;

namespace {

constexpr double rate = 44100.0;

double mean_square(const std::vector<int16_t>& s, long from, long to)
{
    from = std::max(0L, from);
    to = std::min(static_cast<long>(s.size()), to);
    if (to <= from) return 0.0;
    double sum = 0;
    for (long i = from; i < to; ++i) sum += static_cast<double>(s[static_cast<size_t>(i)]) * s[static_cast<size_t>(i)];
    return sum / static_cast<double>(to - from);
}

double db(double mean_sq) { return 10 * std::log10(std::max(mean_sq, 1e-3) / (32768.0 * 32768.0)); }

size_t start_of(int32_t position)
{
    const auto& rows = rendered_song().row_start;
    auto it = rows.find(position);
    EXPECT_NE(it, rows.end()) << "position " << position << " never played";
    return it == rows.end() ? 0 : it->second;
}

// Positions where the picture flashes or changes colour.
constexpr int32_t hits[] = {100,  132,  200,  250,  332,  400,  432,  500,  532,  600,  632,  662,  900,
                            1000, 1248, 1432, 1500, 1632, 1700, 1732, 1900, 2000, 2100, 2462, 2500, 2600};

// Stretches where the picture is black or fading to black (the music may rest there).
constexpr int32_t dark[][2] = {{0, 32},      {648, 700},   {1050, 1100}, {1254, 1300}, {1462, 1500},
                               {1748, 1800}, {2732, 2800}, {2920, 3000}};

}  // namespace

TEST(MusicSong, PlaysEveryRowInOrderAndEndsAfterThirtyPatterns)
{
    const auto& song = rendered_song();
    EXPECT_EQ(song.end_position, 3000);
    // Every row of orders 0..29 is played, each exactly six ticks after the one before.
    size_t expected = 0;
    for (int32_t order = 0; order < 30; ++order)
        for (int32_t row = 0; row < 64; ++row, expected += 6 * 816)
            ASSERT_EQ(start_of(order * 100 + row), expected) << "position " << order * 100 + row;
    double seconds = static_cast<double>(start_of(3000)) / rate;
    EXPECT_NEAR(seconds, 213.2, 0.5);
}

TEST(MusicSong, ClipsOnFewerThanOneSampleInTenThousand)
{
    const auto& s = rendered_song().samples;
    size_t clipped = 0;
    for (int16_t v : s) clipped += (v == 32767 || v == -32768);
    EXPECT_LT(static_cast<double>(clipped) / static_cast<double>(s.size()), 1e-4) << clipped << " clipped samples";
}

TEST(MusicSong, EveryAccentOfThePicturesHasAnOnsetWithinOneRow)
{
    const auto& s = rendered_song().samples;
    const long row = 6 * 816, window = 882, before = 2205;  // 20 ms of sound against the 50 ms before it
    for (int32_t hit : hits) {
        long at = static_cast<long>(start_of(hit));
        double best = -100;
        for (long t = at - row; t <= at + row; t += 110)
            best = std::max(best, db(mean_square(s, t, t + window)) - db(mean_square(s, t - before, t)));
        EXPECT_GE(best, 4.0) << "no clear onset near position " << hit;
    }
}

TEST(MusicSong, NoSectionIsNearSilentWhileThePictureShows)
{
    const auto& s = rendered_song().samples;
    for (int32_t block = 0; block < 3000; block += 8) {
        bool in_dark = false;
        for (const auto& d : dark) in_dark |= block + 8 > d[0] && block < d[1];
        if (in_dark) continue;
        int32_t order = block / 100 * 100, row = block % 100;
        if (row >= 64) continue;
        int32_t end = row + 8 < 64 ? order + row + 8 : order + 100;
        double level = db(mean_square(s, static_cast<long>(start_of(order + row)), static_cast<long>(start_of(end))));
        EXPECT_GT(level, -36.0) << "near-silent at position " << block;
    }
}

TEST(MusicSong, SectionsHaveTheirOwnLoudness)
{
    // The opening is quiet and open, the first main section drives: at least 4 dB louder.
    auto level = [](int32_t from, int32_t to) {
        const auto& s = rendered_song().samples;
        return db(mean_square(s, static_cast<long>(start_of(from)), static_cast<long>(start_of(to))));
    };
    EXPECT_GT(level(300, 648), level(32, 232) + 4.0);
    EXPECT_GT(level(2400, 2732), level(700, 1050) + 2.0);
}
