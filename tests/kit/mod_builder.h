// Builds small MOD images in code for the replayer's tests, benchmarks and peer comparisons.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace modtest {

// One raw cell as a tracker stores it: sample 0..255, Amiga period 0..4095, effect, parameter.
struct Cell {
    int sample = 0;
    int period = 0;
    int effect = 0;
    int param = 0;
};

// Fields are kept in bytes as written here; build halves the length, loop start and loop length
// into the 16-bit word counts of the sample header.
struct Sample {
    std::vector<int8_t> data;  // even length
    int finetune = 0;          // the raw byte
    int volume = 64;           // the raw byte
    int loop_start = 0;        // bytes, even
    int loop_length = 0;       // bytes, even (0 or 2: no loop)
};

// The image is a 1084-byte header (13 title bytes, then 31 sample headers of 30 bytes from offset
// 20, song length at 950, restart at 951, 128 orders at 952 and the 4-byte tag at 1080), followed
// by the patterns and then the sample data.
struct Builder {
    int channels = 4;
    std::string tag = "M.K.";
    int song_length = 1;
    int restart = 0;
    std::array<uint8_t, 128> orders{};
    std::vector<std::vector<Cell>> patterns;  // 64 x channels cells each
    std::array<Sample, 32> samples{};         // 1..31

    // Patterns up to the one asked for are created on demand as empty cells; the cell index is row
    // x channels + channel, so row 2, channel 1 with 4 channels is cell 9.
    Cell& at(int pattern, int row, int channel)
    {
        while (static_cast<int>(patterns.size()) <= pattern)
            patterns.emplace_back(static_cast<std::size_t>(64 * channels));
        return patterns[static_cast<std::size_t>(pattern)][static_cast<std::size_t>(row * channels + channel)];
    }

    // Fills orders from the start and sets song_length to the number of entries given; later
    // orders keep their old values.
    void order(std::initializer_list<int> list)
    {
        int i = 0;
        for (int p : list) orders[static_cast<std::size_t>(i++)] = static_cast<uint8_t>(p);
        song_length = i;
    }

    std::vector<uint8_t> build() const
    {
        // The highest pattern named anywhere in the 128 orders, unused ones included, sets how
        // many patterns are written; any pattern never touched through at goes out as empty cells.
        int highest = 0;
        for (uint8_t o : orders) highest = o > highest ? o : highest;
        std::vector<uint8_t> img(1084, 0);
        std::memcpy(img.data(), "morlavex test", 13);
        for (int i = 1; i <= 31; ++i) {
            const Sample& s = samples[static_cast<std::size_t>(i)];
            uint8_t* h = img.data() + 20 + 30 * (i - 1);
            int words = static_cast<int>(s.data.size() / 2);
            // Length in words, big-endian: a 64-byte sample is 32 words, stored as 0 and 32.
            h[22] = static_cast<uint8_t>(words >> 8);
            h[23] = static_cast<uint8_t>(words);
            h[24] = static_cast<uint8_t>(s.finetune);
            h[25] = static_cast<uint8_t>(s.volume);
            h[26] = static_cast<uint8_t>((s.loop_start / 2) >> 8);
            h[27] = static_cast<uint8_t>(s.loop_start / 2);
            h[28] = static_cast<uint8_t>((s.loop_length / 2) >> 8);
            h[29] = static_cast<uint8_t>(s.loop_length / 2);
        }
        img[950] = static_cast<uint8_t>(song_length);
        img[951] = static_cast<uint8_t>(restart);
        std::memcpy(img.data() + 952, orders.data(), 128);
        std::memcpy(img.data() + 1080, tag.data(), 4);
        for (int p = 0; p <= highest; ++p) {
            for (int k = 0; k < 64 * channels; ++k) {
                Cell c;
                if (p < static_cast<int>(patterns.size())) c = patterns[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)];
                // Four bytes per cell: sample high nibble with period bits 8..11, period low byte,
                // sample low nibble with effect, parameter; sample 17 with period 428 (0x1AC)
                // gives 0x11, 0xAC, 0x10 | effect.
                img.push_back(static_cast<uint8_t>((c.sample & 0xF0) | ((c.period >> 8) & 0x0F)));
                img.push_back(static_cast<uint8_t>(c.period));
                img.push_back(static_cast<uint8_t>(((c.sample & 0x0F) << 4) | (c.effect & 0x0F)));
                img.push_back(static_cast<uint8_t>(c.param));
            }
        }
        // Sample data follows the patterns in sample order 1 to 31, each as raw signed bytes.
        for (int i = 1; i <= 31; ++i)
            for (int8_t b : samples[static_cast<std::size_t>(i)].data) img.push_back(static_cast<uint8_t>(b));
        return img;
    }
};

// A looped square wave of the given length in bytes (one period over the whole loop).
inline Sample square_sample(int length = 64, int volume = 64, int finetune = 0)
{
    Sample s;
    s.data.resize(static_cast<std::size_t>(length));
    // The first half is 100 and the second -100, and the loop covers the whole sample.
    for (int i = 0; i < length; ++i) s.data[static_cast<std::size_t>(i)] = static_cast<int8_t>(i < length / 2 ? 100 : -100);
    s.volume = volume;
    s.finetune = finetune;
    s.loop_start = 0;
    s.loop_length = length;
    return s;
}

}  // namespace modtest
