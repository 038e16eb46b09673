// morlavex-modplay end to end: WAV output, where a song ends (wrap, F00 stop, loops, start), the
// level (gain, normalize, clipping), standard output, --trace, and its command line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/kit/mod_builder.h"
#include "tests/kit/trace.h"
#include "tests/kit/tool_run.h"

namespace {

using modtest::Builder;
using modtest::Cell;
using tooltest::fresh_dir;
using tooltest::read_file;
using tooltest::Result;

const std::string tool = tooltest::tool_path("morlavex-modplay");
constexpr uint32_t tick = 816;  // samples per tick at 54 ticks per second, 44100 Hz

Result modplay(const std::vector<std::string>& args) { return tooltest::run(tool, args); }

std::string write_module(const std::string& name, const Builder& b)
{
    const std::string path = fresh_dir("module-" + name) + "/" + name + ".mod";
    tooltest::write_file(path, b.build());
    return path;
}

uint32_t u32(const std::vector<unsigned char>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

std::vector<int16_t> samples16(const std::vector<unsigned char>& w)
{
    std::vector<int16_t> s;
    for (std::size_t i = 44; i + 1 < w.size(); i += 2) s.push_back(static_cast<int16_t>(w[i] | (w[i + 1] << 8)));
    return s;
}

// Samples in a rendered WAV (its header's count, which must match the file).
uint32_t rendered_samples(const std::string& wav)
{
    const std::vector<unsigned char> w = read_file(wav);
    EXPECT_GE(w.size(), 44u);
    if (w.size() < 44) return 0;
    EXPECT_EQ(u32(w, 40) + 44, w.size());
    return u32(w, 40) / (w[34] / 8);
}

// Two orders: a square wave at period 254 (about 140 Hz at the Amiga clock), then a break on row
// 10 of the second order, which ends the song's pass.
Builder two_orders()
{
    Builder b;
    b.samples[1] = modtest::square_sample(32);
    b.at(0, 0, 0) = Cell{1, 254, 0, 0};
    b.at(1, 10, 1) = Cell{0, 0, 0xD, 0};
    b.order({0, 1});
    return b;
}

TEST(Modplay, RendersTheSongOnceToA16BitWav)
{
    const std::string mod = write_module("song", two_orders());
    const std::string wav = fresh_dir("modplay-song-out") + "/song.wav";
    const Result r = modplay({mod, "-o", wav});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("the song wraps"), std::string::npos) << r.err;
    const std::vector<unsigned char> w = read_file(wav);
    ASSERT_GE(w.size(), 44u);
    EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
    EXPECT_EQ(u32(w, 24), 44100u);
    EXPECT_EQ(w[34], 16);
    // 64 rows, then 11 rows of the second order (the break on row 10), 6 ticks of 816 samples each.
    const uint32_t samples = (64 + 11) * 6 * tick;
    EXPECT_EQ(u32(w, 40), samples * 2);
    ASSERT_EQ(w.size(), 44 + samples * 2);
    // Pitch: 3546836 / 254 bytes per second through a 32-byte loop = 436.3 Hz.
    int crossings = 0;
    int16_t prev = 0;
    for (int16_t s : samples16(w)) {
        if (prev <= 0 && s > 0) ++crossings;
        prev = s;
    }
    EXPECT_NEAR(crossings / (samples / 44100.0), 3546836.0 / 254 / 32, 2.0);
    // Nothing but the WAV is left in its folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(wav).parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

// --start at a time: the song played silently to there, then the sound is the whole song's from
// that sample on, and it still ends where the song wraps.
TEST(Modplay, StartAtATimeIsTheWholeSongFromThere)
{
    const std::string mod = write_module("start", two_orders());
    const std::string dir = fresh_dir("modplay-start-out");
    ASSERT_EQ(modplay({mod, "-o", dir + "/whole.wav"}).status, 0);
    const Result r = modplay({mod, "-o", dir + "/part.wav", "--start", "0:02.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("the song wraps"), std::string::npos) << r.err;
    const std::vector<int16_t> whole = samples16(read_file(dir + "/whole.wav"));
    const std::vector<int16_t> part = samples16(read_file(dir + "/part.wav"));
    const size_t from = 2 * 44100 + 22050;
    ASSERT_EQ(part.size(), whole.size() - from);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin() + static_cast<std::ptrdiff_t>(from)));
}

TEST(Modplay, AOneOrderSongEndsWhereItRepeats)
{
    Builder b;
    b.samples[1] = modtest::square_sample(32);
    b.at(0, 0, 0) = Cell{1, 254, 0, 0};
    b.order({0});
    const std::string mod = write_module("one", b);
    const std::string wav = fresh_dir("modplay-one-out") + "/one.wav";
    ASSERT_EQ(modplay({mod, "-o", wav, "--rate", "22050"}).status, 0);
    const std::vector<unsigned char> w = read_file(wav);
    ASSERT_GE(w.size(), 44u);
    EXPECT_EQ(u32(w, 24), 22050u);
    EXPECT_EQ(w[34], 8);
    EXPECT_EQ(u32(w, 40), 64u * 6 * 408);  // one pass of 64 rows, 408 samples a tick
}

// Where the song ends: a table of songs, options and the samples rendered.
TEST(Modplay, TheSongEndsWhereItWrapsStopsOrRunsOut)
{
    // F00 alone on row 8: from that row on nothing changes, so the song ends where the row starts.
    Builder stop = two_orders();
    stop.at(0, 8, 1) = Cell{0, 0, 0xF, 0};
    // F00 beside a note: the note starts again on every tick, so the song never falls silent.
    Builder retrigger = two_orders();
    retrigger.at(0, 8, 0) = Cell{1, 254, 0xF, 0};
    // F00 beside a fine slide: the period falls by one a tick, 254 to 27 (the first on the row's
    // own first tick), then holds.
    Builder slide = two_orders();
    slide.at(0, 8, 0) = Cell{0, 0, 0xE, 0x11};
    slide.at(0, 8, 1) = Cell{0, 0, 0xF, 0};
    struct Case {
        const char* name;
        Builder song;
        std::vector<std::string> options;
        uint32_t samples;
        const char* ending;
    };
    const uint32_t pass = (64 + 11) * 6 * tick;
    const std::vector<Case> cases = {
        {"stop", stop, {}, 8 * 6 * tick, "the song stops itself (F00)"},
        {"retrigger", retrigger, {"--seconds", "3"}, 3 * 44100, "--seconds reached"},
        {"slide", slide, {}, (8 * 6 + 1 + 226) * tick, "the song stops itself (F00)"},
        {"loops", two_orders(), {"--loops", "3"}, 3 * pass, "the song wraps"},
        {"start", two_orders(), {"--start", "1"}, 11 * 6 * tick, "the song wraps"},
        {"start-loops", two_orders(), {"--start", "1", "--loops", "2"}, 11 * 6 * tick + pass, "the song wraps"},
        {"seconds", two_orders(), {"--seconds", "0.5"}, 22050, "--seconds reached"},
        {"tick-rate", two_orders(), {"--tick-rate", "50"}, (64 + 11) * 6 * 882, "the song wraps"},
        // Slowed to 2 ticks a second a pass lasts 225 s: three do not fit in the 600 s limit.
        {"loops-limit", two_orders(), {"--tick-rate", "2", "--loops", "3", "--rate", "22050"}, 600 * 22050,
         "600.00 s, the 600 s limit reached in pass 3 of the 3 asked for (the song first wraps at 225.00 s)"},
        {"loops-fit", two_orders(), {"--tick-rate", "2", "--loops", "2", "--rate", "22050"}, 2 * 75 * 6 * 11025,
         "450.00 s, the song wraps"},
        {"no-end", retrigger, {"--rate", "22050"}, 600 * 22050,
         "600.00 s, the 600 s limit reached (the song neither wraps nor stops)"},
    };
    for (const Case& c : cases) {
        const std::string mod = write_module(c.name, c.song);
        const std::string wav = fresh_dir(std::string("modplay-end-") + c.name) + "/out.wav";
        std::vector<std::string> args{mod, "-o", wav};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result r = modplay(args);
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(rendered_samples(wav), c.samples) << c.name;
        EXPECT_NE(r.err.find(c.ending), std::string::npos) << c.name << ": " << r.err;
    }
}

TEST(Modplay, StandardOutputGetsTheSameWavWithItsLengthUpFront)
{
    const std::string mod = write_module("stdout", two_orders());
    const std::string wav = fresh_dir("modplay-stdout") + "/file.wav";
    ASSERT_EQ(modplay({mod, "-o", wav, "--seconds", "2"}).status, 0);
    const Result r = modplay({mod, "-o", "-", "--seconds", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<unsigned char> file = read_file(wav);
    EXPECT_EQ(std::vector<unsigned char>(r.out.begin(), r.out.end()), file);
    EXPECT_EQ(u32(file, 40), 2u * 88200u);
}

// Four channels of a full-volume square wave in phase: twice what 16 bits hold.
Builder loud_song()
{
    Builder b;
    b.samples[1] = modtest::square_sample(32);
    for (int c = 0; c < 4; ++c) b.at(0, 0, c) = Cell{1, 254, 0, 0};
    b.order({0});
    return b;
}

int peak_of(const std::string& wav)
{
    int peak = 0;
    for (int16_t s : samples16(read_file(wav))) peak = std::max(peak, std::abs(int{s}));
    return peak;
}

TEST(Modplay, GainAndNormalizeSetTheLevelAndClippingIsReported)
{
    const std::string dir = fresh_dir("modplay-level");
    const std::string mod = write_module("loud", loud_song());
    const Result plain = modplay({mod, "-o", dir + "/plain.wav"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.err.find("are at full scale (clipped)"), std::string::npos) << plain.err;
    EXPECT_EQ(peak_of(dir + "/plain.wav"), 32768);

    // -1 dBFS is 29204 of 32767; the mixer's master volume moves in steps of 1/64 or less.
    const Result normal = modplay({mod, "-o", dir + "/normal.wav", "--normalize"});
    ASSERT_EQ(normal.status, 0) << normal.err;
    EXPECT_EQ(normal.err.find("clipped"), std::string::npos) << normal.err;
    const int peak = peak_of(dir + "/normal.wav");
    EXPECT_LE(peak, 29204);
    EXPECT_GT(20 * std::log10(peak / 32767.0), -1.5) << peak;

    // -6 dB is master volume 32 instead of 64: a voice's factor 64 instead of 129.
    const std::string mod1 = write_module("single", two_orders());
    ASSERT_EQ(modplay({mod1, "-o", dir + "/zero.wav", "--seconds", "1"}).status, 0);
    ASSERT_EQ(modplay({mod1, "-o", dir + "/half.wav", "--seconds", "1", "--gain", "-6"}).status, 0);
    EXPECT_EQ(peak_of(dir + "/zero.wav"), 100 * 129);
    EXPECT_EQ(peak_of(dir + "/half.wav"), 100 * 64);
    // 0 dB is the demo's level exactly.
    ASSERT_EQ(modplay({mod1, "-o", dir + "/same.wav", "--seconds", "1", "--gain", "0"}).status, 0);
    EXPECT_EQ(read_file(dir + "/same.wav"), read_file(dir + "/zero.wav"));
}

TEST(Modplay, TraceShowsTheRowThatIsPlaying)
{
    Builder b = two_orders();
    b.at(0, 20, 2) = Cell{0, 0, 0xF, 3};
    const std::vector<uint8_t> image = b.build();
    const std::string mod = write_module("trace", b);
    const Result r = modplay({mod, "-o", fresh_dir("modplay-trace") + "/t.wav", "--trace", "--tick-rate", "50"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::vector<modtest::TraceStep> steps;
    long n, count = 0;
    int order, row, t;
    while (lines >> n >> order >> row >> t) {
        EXPECT_EQ(n, ++count);
        steps.push_back({order, row});
    }
    // 20 rows at speed 6, 44 at speed 3, 11 more at speed 3.
    ASSERT_EQ(count, 20 * 6 + 44 * 3 + 11 * 3);
    EXPECT_EQ(steps, modtest::engine_played_trace(image, static_cast<int>(count)));
    // The row with the break shows as itself to its last tick, not as row 63 or the next order.
    EXPECT_EQ(steps.back(), (modtest::TraceStep{1, 10}));
    EXPECT_EQ(steps, modtest::xmp_trace(image, static_cast<int>(count)));
}

TEST(Modplay, CommandLineCases)
{
    const std::string dir = fresh_dir("modplay-cases");
    const std::string mod = write_module("cases", two_orders());
    tooltest::write_file(dir + "/junk.mod", std::vector<unsigned char>(3000, 0x41));
    tooltest::write_file(dir + "/empty.mod", {});
    std::vector<uint8_t> cut = two_orders().build();
    cut.resize(1500);
    tooltest::write_file(dir + "/cut.mod", std::vector<unsigned char>(cut.begin(), cut.end()));
    const std::string out = dir + "/out.wav";
    tooltest::check_cases(
        tool,
        {
            {{"--help"}, 0, "Usage: morlavex-modplay FILE.mod"},
            {{"-h"}, 0, "--normalize"},
            {{"--version"}, 0, "morlavex-modplay " MORLAVEX_VERSION},
            {{}, 2, "morlavex-modplay: no module file given"},
            {{mod, "--rate", "48000"}, 2, "--rate 48000: must be 44100 or 22050"},
            {{mod, "--rate"}, 2, "--rate needs a value"},
            {{mod, "--rate", "--trace"}, 2, "--rate needs a value before --trace"},
            {{mod, "-o", "-h"}, 2, "-o needs a value before -h"},
            {{mod, "--seconds", "0"}, 2, "--seconds 0: must be above 0"},
            {{mod, "--seconds", "601"}, 2, "--seconds 601: must be a number from 0 to 600"},
            {{mod, "--tick-rate", "0"}, 2, "--tick-rate 0: must be a whole number from 1 to 1000"},
            {{mod, "--loops", "0"}, 2, "--loops 0: must be a whole number from 1 to 1000"},
            {{mod, "--start", "2"}, 2, "--start 2: the song has 2 orders (0 to 1)"},
            // A pass is 75 rows of 6 ticks of 816 samples: 8.33 s.
            {{mod, "-o", dir + "/late.wav", "--start", "9:00"}, 2, "--start 9:00: past the song's end (it ends at 0:08.3)"},
            {{mod, "-o", dir + "/late.wav", "--start", "8.4"}, 2, "--start 8.4: past the song's end"},
            {{mod, "--start", "17s", "--loops", "2"}, 2, "--start 17s: past the song's end (it ends at 0:16.7, after 2 passes)"},
            {{mod, "--gain", "20"}, 2, "--gain 20: must be a number from -36 to 11.9"},
            {{mod, "--gain", "-3", "--normalize"}, 2, "--gain and --normalize cannot be used together"},
            {{mod, "-o", "-", "--trace"}, 2, "--trace and -o - would both write to standard output"},
            {{mod, "--trace=yes"}, 2, "--trace takes no value"},
            {{mod, "--bogus"}, 2, "unknown option --bogus"},
            {{mod, mod}, 2, "more than one file"},
            {{dir + "/junk.mod", "-o", out}, 2,
             "not a module this player can play: its type mark (bytes 1080 to 1083) names no module format this "
             "player knows [pt_takemod error: unknown module type!]"},
            {{dir + "/empty.mod", "-o", out}, 2,
             "not a module this player can play: it is shorter than a module's header (1084 bytes)"},
            {{dir + "/cut.mod", "-o", out}, 2, "not a module this player can play: it ends before the last of its patterns"},
            {{dir + "/missing.mod", "-o", out}, 1, "cannot read " + dir + "/missing.mod: No such file or directory"},
            {{mod, "-o", "/dev/full"}, 1, "cannot write /dev/full: No space left on device"},
            {{mod, "-o", dir + "/no/such/dir/out.wav"}, 1, "cannot write " + dir + "/no/such/dir/out.wav: No such file or directory"},
            {{mod, "-o", out, "--seconds=1"}, 0, ""},
        });
    // Of the failed writes and the refused start, nothing is left.
    EXPECT_FALSE(std::filesystem::exists(dir + "/no"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/late.wav"));
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

}  // namespace
