// A few minutes of 4-channel module for the audio benchmarks, built in code.
#pragma once
#include <random>
#include <vector>

#include "core/engine.h"
#include "replayer/period_table.h"
#include "tests/kit/mod_builder.h"

namespace benchsong {

// 24 orders of busy patterns, notes on every channel, with slides, vibrato and arpeggio; about
// three minutes at 54 ticks per second. Row 0 sets 135 BPM for players that honour tempo
// (816.7 samples a tick at 44100 Hz), so that both players render the same song in the same time.
inline std::vector<uint8_t> song_image()
{
    modtest::Builder b;
    std::mt19937 rng(1234);
    for (int s = 1; s <= 4; ++s) {
        int length = 1024 * (s + 1);
        modtest::Sample smp;
        smp.data.resize(static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i)
            smp.data[static_cast<std::size_t>(i)] = static_cast<int8_t>(static_cast<int>(rng() % 200) - 100);
        smp.volume = 48 + 4 * s;
        smp.loop_start = length / 4;
        smp.loop_length = length - length / 4;
        b.samples[static_cast<std::size_t>(s)] = smp;
    }
    const int patterns = 8;
    for (int p = 0; p < patterns; ++p) {
        for (int r = 0; r < 64; ++r) {
            for (int c = 0; c < 4; ++c) {
                modtest::Cell cell;
                if ((r + c) % 2 == 0) {
                    cell.sample = 1 + (c + p) % 4;
                    cell.period = replayer::period_table[0][24 + static_cast<int>(rng() % 36)];
                }
                switch (rng() % 6) {
                case 0: cell.effect = 0xA; cell.param = 0x01; break;
                case 1: cell.effect = 0x4; cell.param = 0x46; break;
                case 2: cell.effect = 0x0; cell.param = 0x37; break;
                default: break;
                }
                b.at(p, r, c) = cell;
            }
        }
    }
    b.at(0, 0, 3) = modtest::Cell{b.at(0, 0, 3).sample, b.at(0, 0, 3).period, 0xF, 135};
    std::vector<int> order;
    for (int i = 0; i < 24; ++i) b.orders[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i % patterns);
    b.song_length = 24;
    return b.build();
}

// Samples of the whole song at 44100 Hz: 24 orders x 64 rows x 6 ticks x 816 samples.
constexpr long song_samples = 24L * 64 * 6 * core::tick_samples;

}  // namespace benchsong
