// morlavex-modplay end to end: WAV output, the song-length default, --trace, and bad input.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "replayer/period_table.h"
#include "tests/replayer/mod_builder.h"
#include "tests/replayer/trace.h"

namespace {

using modtest::Builder;
using modtest::Cell;

// The path is the built tool in the build directory, which the build supplies through a macro.
const std::string tool = std::string(MORLAVEX_BINARY_DIR) + "/morlavex-modplay";

std::string temp_path(const std::string& name)
{
    // The process id in the name keeps test processes that run side by side from sharing files.
    return std::string(::testing::TempDir()) + "modplay_" + std::to_string(::getpid()) + "_" + name;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> read_file(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

struct ToolRun {
    int status;
    std::string out;
};

ToolRun run(const std::string& args)
{
    std::string out_path = temp_path("stdout.txt");
    // Stdout goes to a file and stderr is dropped. The status is the exit code, or -1 when the
    // process did not exit normally. Every call reuses the same stdout file.
    int rc = std::system((tool + " " + args + " > " + out_path + " 2>/dev/null").c_str());
    std::ifstream f(out_path);
    std::stringstream ss;
    ss << f.rdbuf();
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ss.str()};
}

// Two orders: a square wave at period 254 (about 140 Hz at the Amiga clock), then a jump back.
Builder two_orders()
{
    Builder b;
    b.samples[1] = modtest::square_sample(32);
    // Sample 1 starts at period 254 on row 0 of channel 0.
    b.at(0, 0, 0) = Cell{1, 254, 0, 0};
    // A pattern break (D00) on row 10 of pattern 1, channel 1.
    b.at(1, 10, 1) = Cell{0, 0, 0xD, 0};
    b.order({0, 1});
    return b;
}

uint32_t u32(const std::vector<uint8_t>& b, std::size_t at)
{
    // Reads a little-endian 32-bit value. The top byte is cast before shifting so it cannot
    // overflow an int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

TEST(Modplay, RendersTheSongOnceToA16BitWav)
{
    std::string mod = temp_path("song.mod"), wav = temp_path("song.wav");
    write_file(mod, two_orders().build());
    ToolRun r = run(mod + " -o " + wav);
    ASSERT_EQ(r.status, 0);
    std::vector<uint8_t> w = read_file(wav);
    ASSERT_GE(w.size(), 44u);
    EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
    // The standard 44-byte WAV header is used: the sample rate is at 24, the bits per sample at
    // 34, and the data byte count at 40.
    EXPECT_EQ(u32(w, 24), 44100u);
    EXPECT_EQ(w[34], 16);
    // 64 rows, then 11 rows of the second order (the break on row 10), 6 ticks of 816 samples each.
    const uint32_t samples = (64 + 11) * 6 * 816;
    // 75 rows * 6 ticks * 816 = 367200 samples, at two bytes each.
    EXPECT_EQ(u32(w, 40), samples * 2);
    ASSERT_EQ(w.size(), 44 + samples * 2);
    // Pitch: 3546836 / 254 bytes per second through a 32-byte loop = 436.3 Hz.
    int crossings = 0;
    int16_t prev = 0;
    for (std::size_t i = 44; i + 1 < w.size(); i += 2) {
        int16_t s = static_cast<int16_t>(w[i] | (w[i + 1] << 8));
        // Counts one rising zero crossing per period of the square wave.
        if (prev <= 0 && s > 0) ++crossings;
        prev = s;
    }
    // 367200 / 44100 is about 8.33 s, and 3546836 / 254 / 32 is about 436.4 Hz.
    double hz = crossings / (samples / 44100.0);
    EXPECT_NEAR(hz, 3546836.0 / 254 / 32, 2.0);
}

TEST(Modplay, AOneOrderSongEndsWhereItRepeats)
{
    Builder b;
    b.samples[1] = modtest::square_sample(32);
    b.at(0, 0, 0) = Cell{1, 254, 0, 0};
    b.order({0});
    std::string mod = temp_path("one.mod"), wav = temp_path("one.wav");
    write_file(mod, b.build());
    ASSERT_EQ(run(mod + " -o " + wav + " --rate 22050").status, 0);
    std::vector<uint8_t> w = read_file(wav);
    ASSERT_GE(w.size(), 44u);
    // At 22050 the output is 8-bit, so the byte count equals the sample count.
    EXPECT_EQ(u32(w, 40), 64u * 6 * 408);  // one pass of 64 rows, 408 samples a tick
}

TEST(Modplay, EightBitAt22050ForGivenSeconds)
{
    std::string mod = temp_path("song8.mod"), wav = temp_path("song8.wav");
    write_file(mod, two_orders().build());
    ASSERT_EQ(run(mod + " -o " + wav + " --rate 22050 --seconds 2").status, 0);
    std::vector<uint8_t> w = read_file(wav);
    ASSERT_GE(w.size(), 44u);
    EXPECT_EQ(u32(w, 24), 22050u);
    EXPECT_EQ(w[34], 8);
    // 2 s * 22050 samples at one byte each gives 44100 bytes.
    EXPECT_EQ(u32(w, 40), 44100u);
}

TEST(Modplay, TraceMatchesTheReplayerAndLibxmp)
{
    Builder b = two_orders();
    // F03 on row 20 sets the speed to 3 ticks per row.
    b.at(0, 20, 2) = Cell{0, 0, 0xF, 3};
    std::string mod = temp_path("trace.mod"), wav = temp_path("trace.wav");
    std::vector<uint8_t> image = b.build();
    write_file(mod, image);
    ToolRun r = run(mod + " -o " + wav + " --trace --tick-rate 50");
    ASSERT_EQ(r.status, 0);
    std::istringstream lines(r.out);
    std::vector<int> positions;
    std::vector<modtest::TraceStep> steps;
    long n, count = 0;
    int order, row, tick;
    // Each trace line is a tick counter starting at 1, then order, row and tick.
    while (lines >> n >> order >> row >> tick) {
        EXPECT_EQ(n, ++count);
        positions.push_back(order * 100 + row);
        steps.push_back({order, row});
    }
    // 20 rows at speed 6, 44 at speed 3, 11 more at speed 3.
    EXPECT_EQ(count, 20 * 6 + 44 * 3 + 11 * 3);
    // 120 + 132 + 33 = 285 ticks in all. Positions are encoded as order * 100 + row.
    EXPECT_EQ(positions, modtest::engine_position_trace(image, static_cast<int>(count)));
    EXPECT_EQ(positions.back(), 163);  // the break shows row 63 for the rest of its row
    // The last three ticks, the break row at speed 3, are left out of the comparison with libxmp.
    std::vector<modtest::TraceStep> peer = modtest::xmp_trace(image, static_cast<int>(count) - 3);
    for (std::size_t i = 0; i + 3 < steps.size(); ++i) ASSERT_EQ(steps[i], peer[i]) << "tick " << i + 1;
}

TEST(Modplay, RejectsWhatItCannotPlay)
{
    std::string bad = temp_path("bad.mod");
    std::vector<uint8_t> junk(3000, 0x41);
    write_file(bad, junk);
    // 3000 bytes of 0x41 carry no valid tag and cannot load, so the exit status is 2.
    EXPECT_EQ(run(bad + " -o " + temp_path("bad.wav")).status, 2);
    write_file(bad, {});
    EXPECT_EQ(run(bad + " -o " + temp_path("bad.wav")).status, 2);
    std::vector<uint8_t> cut = two_orders().build();
    // 1500 bytes keep the header but cut the two patterns, which need 1084 + 2048 bytes.
    cut.resize(1500);
    write_file(bad, cut);
    EXPECT_EQ(run(bad + " -o " + temp_path("bad.wav")).status, 2);
    EXPECT_EQ(run(temp_path("does_not_exist.mod") + " -o " + temp_path("bad.wav")).status, 2);
    // A rate the tool refuses exits with 1. Input it cannot load exits with 2.
    EXPECT_EQ(run(bad + " --rate 12345").status, 1);
}

}  // namespace
