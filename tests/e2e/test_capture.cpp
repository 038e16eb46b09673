// The capture tool's pieces: command line, exact clocks, WAV output and the ffmpeg plumbing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/capture.h"

namespace {

namespace fs = std::filesystem;

fs::path fresh_dir(const std::string& name)
{
    // The directory is keyed by process id and emptied first, so files from another run cannot
    // affect the test.
    fs::path dir = fs::temp_directory_path() / ("morlavex-capture-test-" + std::to_string(getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::vector<uint8_t> read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // `istreambuf_iterator` keeps every byte, whitespace included; an unreadable file yields an
    // empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads an unsigned value stored least significant byte first: the bytes 34 12 give 0x1234.
uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
    return v;
}

capture::ParseResult parse(std::vector<std::string> args, capture::Options& o, std::string& error)
{
    // `parse_args` receives argv the way `main` does, with the program name first, so one is
    // prepended.
    args.insert(args.begin(), "morlavex-capture");
    std::vector<char*> argv;
    // The pointers stay valid because `args` is a local copy that outlives the call.
    for (std::string& a : args) argv.push_back(a.data());
    return capture::parse_args(static_cast<int>(argv.size()), argv.data(), o, error);
}

TEST(CaptureArgs, DefaultsAreTheWholeDemoAt50FpsScale1)
{
    capture::Options o;
    std::string error;
    // `--out` is the only option this case supplies, and the rest keep their defaults.
    ASSERT_EQ(parse({"--out", "d"}, o, error), capture::ParseResult::run) << error;
    EXPECT_EQ(o.out, "d");
    EXPECT_EQ(o.fps, 50);
    EXPECT_EQ(o.scale, 1);
    // 2999 is the last position of the closing window. For `from` and `seconds` the test only
    // requires a value at or below 0.
    EXPECT_EQ(o.to, 2999);
    EXPECT_LE(o.from, 0);
    EXPECT_FALSE(o.no_frames);
    EXPECT_TRUE(o.video.empty());
    EXPECT_LE(o.seconds, 0);
}

TEST(CaptureArgs, EveryOptionIsRead)
{
    capture::Options o;
    std::string error;
    // Both the "--opt=value" and "--opt value" forms are accepted.
    ASSERT_EQ(parse({"--out=x/y", "--fps", "25", "--from", "300", "--to=1299", "--scale", "3",
                     "--video", "v.mp4", "--no-frames", "--seconds", "12"},
                    o, error),
              capture::ParseResult::run)
        << error;
    EXPECT_EQ(o.out, "x/y");
    EXPECT_EQ(o.fps, 25);
    EXPECT_EQ(o.from, 300);
    EXPECT_EQ(o.to, 1299);
    EXPECT_EQ(o.scale, 3);
    EXPECT_EQ(o.video, "v.mp4");
    EXPECT_TRUE(o.no_frames);
    EXPECT_EQ(o.seconds, 12);
}

TEST(CaptureArgs, WrongArgumentsAreUsageErrors)
{
    // Values must be whole numbers ("25x" fails). In these cases `fps` is rejected at 0, below 0
    // and at 1001, and `scale` at 0 and 17. `from` must not exceed `to`. A flag takes no "=value",
    // and empty paths are rejected.
    const std::vector<std::vector<std::string>> cases = {
        {},                                  // no --out
        {"--fps", "50"},                     // still no --out
        {"--out"},                           // value missing
        {"--out", "d", "--fps", "0"},
        {"--out", "d", "--fps", "-5"},
        {"--out", "d", "--fps", "abc"},
        {"--out", "d", "--fps", "25x"},
        {"--out", "d", "--fps", "1001"},
        {"--out", "d", "--scale", "0"},
        {"--out", "d", "--scale", "17"},
        {"--out", "d", "--from", "500", "--to", "400"},
        {"--out", "d", "--seconds", "0"},
        {"--out", "d", "--frobnicate"},
        {"--out", "d", "stray"},
        {"--out", "d", "--no-frames=1"},
        {"--out", ""},
        {"--out", "d", "--video", ""},
    };
    for (const auto& args : cases) {
        capture::Options o;
        std::string error;
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        EXPECT_EQ(parse(args, o, error), capture::ParseResult::usage_error) << joined;
        EXPECT_FALSE(error.empty()) << joined;
    }
}

TEST(CaptureArgs, HelpIsNotAnError)
{
    capture::Options o;
    std::string error;
    // Help wins whether it comes before `--out` is given or after it.
    EXPECT_EQ(parse({"--help"}, o, error), capture::ParseResult::help);
    EXPECT_EQ(parse({"--out", "d", "-h"}, o, error), capture::ParseResult::help);
}

TEST(CaptureClock, FrameTimesAreWholeMilliseconds)
{
    struct Case {
        int64_t frame;
        int32_t fps;
        int32_t ms;
    };
    // Each time is computed from the frame number, not summed, so it never drifts. At 30 fps,
    // frame 1 is 33.3, truncated to 33, and frame 3 is exactly 100, not 3 x 33 = 99.
    for (Case c : {Case{0, 50, 0}, Case{1, 50, 20}, Case{10649, 50, 212980}, Case{1, 30, 33},
                   Case{2, 30, 66}, Case{3, 30, 100}, Case{1, 3, 333}, Case{7, 1000, 7}})
        EXPECT_EQ(core::frame_elapsed_ms(c.frame, c.fps), c.ms) << c.frame << " at " << c.fps;
}

TEST(CaptureClock, CallbacksRunUntilTheMomentIsRendered)
{
    // A callback is 2048 samples: 46.44 ms at 44100 Hz. At least one has run before the
    // first frame, as the start-up wait for the first row needs it.
    struct Case {
        int32_t ms;
        int64_t callbacks;
    };
    // The expectations match ceil(samples / 2048) with a minimum of 1. 46 ms is 2028 samples, one
    // callback; 47 ms is 2072, two. 1000 ms is 44100 / 2048 = 21.5, so 22.
    for (Case c : {Case{0, 1}, Case{20, 1}, Case{46, 1}, Case{47, 2}, Case{92, 2}, Case{93, 3},
                   Case{1000, 22}, Case{213000, 4587}})
        EXPECT_EQ(core::callbacks_needed(c.ms), c.callbacks) << c.ms << " ms";
    EXPECT_EQ(core::sample_at_ms(1000), 44100);
    // Samples are truncated: 46 x 44.1 = 2028.6 gives 2028.
    EXPECT_EQ(core::sample_at_ms(46), 2028);
    EXPECT_EQ(core::sample_at_ms(47), 2072);
}

TEST(CaptureWav, HeaderAndSamplesAreLittleEndianPcm)
{
    fs::path dir = fresh_dir("wav");
    fs::path path = dir / "a.wav";
    capture::WavWriter wav;
    std::string error;
    ASSERT_TRUE(wav.open(path.string(), 44100, error)) << error;
    const std::vector<int16_t> first{0, 1, -1, 32767, -32768};
    const std::vector<int16_t> second{0x1234, -2};
    ASSERT_TRUE(wav.append(first));
    ASSERT_TRUE(wav.append(second));
    ASSERT_TRUE(wav.close(error)) << error;

    std::vector<uint8_t> b = read_file(path);
    // The file is a 44-byte header plus 7 samples of 2 bytes each.
    ASSERT_EQ(b.size(), 44u + 14u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size counts everything after its own field: 36 header bytes plus 14 data bytes.
    EXPECT_EQ(le(b, 4, 4), 36u + 14u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le(b, 16, 4), 16u);     // fmt size
    EXPECT_EQ(le(b, 20, 2), 1u);      // PCM
    EXPECT_EQ(le(b, 22, 2), 1u);      // mono
    EXPECT_EQ(le(b, 24, 4), 44100u);  // rate
    // 44100 samples per second x 2 bytes per mono sample.
    EXPECT_EQ(le(b, 28, 4), 88200u);  // bytes per second
    EXPECT_EQ(le(b, 32, 2), 2u);      // block align
    EXPECT_EQ(le(b, 34, 2), 16u);     // bits
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(le(b, 40, 4), 14u);
    const std::vector<uint8_t> want{0x00, 0x00, 0x01, 0x00, 0xff, 0xff, 0xff, 0x7f,
                                    0x00, 0x80, 0x34, 0x12, 0xfe, 0xff};
    // Both appends land in order, low byte first: -1 is ff ff, 32767 is ff 7f, -32768 is 00 80.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 44, b.end()), want);
}

TEST(CaptureWav, UnwritableDirectoryIsReported)
{
    capture::WavWriter wav;
    std::string error;
    EXPECT_FALSE(wav.open("/nonexistent-dir/a.wav", 44100, error));
    // The error message names the path that failed to open.
    EXPECT_NE(error.find("/nonexistent-dir/a.wav"), std::string::npos);
}

TEST(CaptureVideo, AudioCodecFollowsTheContainer)
{
    struct Case {
        const char* file;
        const char* codec;
    };
    // The extension is matched without regard to case (OUT.MP4). mp4, mov and m4v get aac;
    // anything else, even no extension, gets flac.
    for (Case c : {Case{"out.mkv", "flac"}, Case{"OUT.MP4", "aac"}, Case{"a/b.mov", "aac"},
                   Case{"clip.m4v", "aac"}, Case{"noextension", "flac"}}) {
        std::vector<std::string> args = capture::ffmpeg_mux_args("ff", "v.mkv", "a.wav", c.file);
        auto at = std::find(args.begin(), args.end(), "-c:a");
        ASSERT_NE(at, args.end()) << c.file;
        ASSERT_NE(at + 1, args.end());
        EXPECT_EQ(*(at + 1), c.codec) << c.file;
        EXPECT_EQ(args.front(), "ff");
        EXPECT_EQ(args.back(), c.file);  // one argument, whatever characters it holds
    }
}

TEST(CaptureVideo, EncoderReadsRawFramesOfTheGivenSizeFromStdin)
{
    // The output name contains ';' to show it stays a single argv element and is never split.
    std::vector<std::string> args = capture::ffmpeg_encode_args("ff", 960, 720, 25, "tmp;rm x.mkv");
    auto after = [&](const char* flag) {
        auto at = std::find(args.begin(), args.end(), flag);
        return at == args.end() || at + 1 == args.end() ? std::string() : *(at + 1);
    };
    EXPECT_EQ(after("-s"), "960x720");
    EXPECT_EQ(after("-framerate"), "25");
    EXPECT_EQ(after("-pix_fmt"), "rgb24");
    // In ffmpeg, "pipe:0" means standard input.
    EXPECT_EQ(after("-i"), "pipe:0");
    EXPECT_EQ(args.back(), "tmp;rm x.mkv");
}

TEST(CaptureProcess, FindInPathNeedsAnExecutableFile)
{
    fs::path dir = fresh_dir("path");
    fs::path bin = dir / "bin";
    fs::create_directories(bin / "dironly");
    std::ofstream(bin / "tool") << "#!/bin/sh\n";
    std::ofstream(bin / "plain") << "text\n";
    chmod((bin / "tool").c_str(), 0755);
    chmod((bin / "plain").c_str(), 0644);
    const char* old = std::getenv("PATH");
    std::string saved = old ? old : "";
    // The nonexistent first entry checks that a bad directory in PATH is skipped. PATH is restored
    // at the end.
    setenv("PATH", ("/nonexistent:" + bin.string()).c_str(), 1);
    EXPECT_EQ(capture::find_in_path("tool"), (bin / "tool").string());
    // A directory is rejected even though directories carry execute bits.
    EXPECT_EQ(capture::find_in_path("dironly"), "");
    // Root may execute anything, so a plain file only counts when it has an execute bit.
    if (geteuid() != 0) {
        EXPECT_EQ(capture::find_in_path("plain"), "");
    }
    EXPECT_EQ(capture::find_in_path("missing"), "");
    setenv("PATH", saved.c_str(), 1);
}

TEST(CaptureProcess, PipedProgramGetsEveryByteAndReportsItsStatus)
{
    fs::path dir = fresh_dir("pipe");
    fs::path out = dir / "out;echo not a shell";
    capture::PipedProgram program;
    std::string error;
    // The path travels as one argument: the semicolon must reach the file name, not a shell.
    ASSERT_TRUE(program.start({"/bin/sh", "-c", "cat > \"$0\"; exit 5", out.string()}, error)) << error;
    // 300000 bytes is far more than one pipe buffer, so the write must carry on while the child
    // reads. Adding i / 300 keeps the pattern from repeating every 256 bytes.
    std::vector<uint8_t> data(300000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 300);
    ASSERT_TRUE(program.write(data.data(), data.size()));
    EXPECT_EQ(program.finish(), 5);
    EXPECT_EQ(read_file(out), data);
}

TEST(CaptureProcess, ChildrenGetSigpipeBackWhenWeIgnoreIt)
{
    fs::path dir = fresh_dir("sigpipe");
    fs::path out = dir / "mask";
    // Ignored signals stay ignored across exec, so the child only sees SIGPIPE at its default if
    // `run_program` restores it.
    auto old = std::signal(SIGPIPE, SIG_IGN);
    // The child's own status line of ignored signals, written as hexadecimal.
    int status = capture::run_program(
        {"/bin/sh", "-c", "exec awk '/^SigIgn:/ { print $2 }' /proc/self/status > \"$0\"", out.string()});
    // The handler is restored before any assertion, so a failure cannot leave SIGPIPE ignored for
    // later tests.
    std::signal(SIGPIPE, old);
    ASSERT_EQ(status, 0);
    std::vector<uint8_t> text = read_file(out);
    ASSERT_FALSE(text.empty());
    uint64_t mask = std::stoull(std::string(text.begin(), text.end()), nullptr, 16);
    // In the SigIgn mask, signal n is bit n - 1.
    EXPECT_EQ(mask & (uint64_t{1} << (SIGPIPE - 1)), 0u) << std::hex << mask;
}

TEST(CaptureProcess, MissingProgramIsReported)
{
    capture::PipedProgram program;
    std::string error;
    EXPECT_FALSE(program.start({"/nonexistent/ffmpeg", "-i", "pipe:0"}, error));
    EXPECT_FALSE(error.empty());
    // `run_program` gives -1 when the program cannot start, and otherwise the child's exit status.
    EXPECT_EQ(capture::run_program({"/nonexistent/ffmpeg"}), -1);
    EXPECT_EQ(capture::run_program({"/bin/sh", "-c", "exit 3"}), 3);
}

TEST(CaptureProgress, ShowsPositionFramesAndTimeLeft)
{
    // Half way through the positions after 10 s of work: 10 s left.
    std::string half = capture::progress_text(1500, 2999, 106000, -1, 5300, 10.0);
    EXPECT_NE(half.find("50%"), std::string::npos) << half;
    EXPECT_NE(half.find("1500"), std::string::npos) << half;
    EXPECT_NE(half.find("5300"), std::string::npos) << half;
    EXPECT_NE(half.find("0:10"), std::string::npos) << half;
    // With a time limit the clock counts as well: a quarter of 8 s after 3 s of work.
    std::string timed = capture::progress_text(0, 2999, 2000, 8, 101, 3.0);
    EXPECT_NE(timed.find("25%"), std::string::npos) << timed;
    EXPECT_NE(timed.find("0:09"), std::string::npos) << timed;
    // A position past the last one reports 100%.
    std::string done = capture::progress_text(3000, 2999, 213000, -1, 10650, 30.0);
    EXPECT_NE(done.find("100%"), std::string::npos) << done;
}

}  // namespace
