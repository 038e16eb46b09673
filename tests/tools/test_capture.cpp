// The capture tool's pieces (command line, exact clocks, audio against frames, the ffmpeg plumbing)
// and its command-line cases against the real program.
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

#include "tests/kit/tool_run.h"
#include "tools/capture.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own emptied directory under a per-process root. Leftovers under the same
// name cannot change the results.
fs::path fresh_dir(const std::string& name)
{
    fs::path dir = fs::temp_directory_path() / ("morlavex-capture-test-" + std::to_string(getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Returns the whole file as bytes. A missing file yields an empty vector, because the failed
// stream's iterator starts at its end.
std::vector<uint8_t> read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Prepends a program name as argv[0], the way main receives it. The pointers point into the local
// copy args, which outlives the parse_args call.
capture::ParseResult parse(std::vector<std::string> args, capture::Options& o, std::string& error)
{
    args.insert(args.begin(), "morlavex-capture");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return capture::parse_args(static_cast<int>(argv.size()), argv.data(), o, error);
}

// Only --out is required. Everything else has a default.
TEST(CaptureArgs, DefaultsAreTheWholeDemoAt50FpsScale1)
{
    capture::Options o;
    std::string error;
    ASSERT_EQ(parse({"--out", "d"}, o, error), capture::ParseResult::run) << error;
    EXPECT_EQ(o.out, "d");
    EXPECT_EQ(o.fps, 50);
    EXPECT_EQ(o.scale, 1);
    EXPECT_EQ(o.to.kind, core::Target::Kind::none);
    EXPECT_EQ(o.from.kind, core::Target::Kind::none);
    EXPECT_FALSE(o.no_frames);
    EXPECT_TRUE(o.video.empty());
    // A value of zero or less for seconds stands for no time limit.
    EXPECT_LE(o.seconds, 0);
}

// Options are given both as "--name value" and "--name=value", and every field is set and read
// back.
TEST(CaptureArgs, EveryOptionIsRead)
{
    capture::Options o;
    std::string error;
    ASSERT_EQ(parse({"--out=x/y", "--fps", "25", "--from", "300", "--to=1299", "--scale", "3",
                     "--video", "v.mp4", "--no-frames", "--seconds", "12.5", "--crf", "23", "--preset=slow",
                     "--force", "--flash-report", "f.tsv", "--reduce-flashing", "--captions", "c.vtt"},
                    o, error),
              capture::ParseResult::run)
        << error;
    EXPECT_EQ(o.out, "x/y");
    EXPECT_EQ(o.fps, 25);
    EXPECT_EQ(o.from.position, 300);
    EXPECT_EQ(o.to.position, 1299);
    EXPECT_EQ(o.captions, "c.vtt");
    EXPECT_EQ(o.scale, 3);
    EXPECT_EQ(o.video, "v.mp4");
    EXPECT_TRUE(o.no_frames);
    EXPECT_EQ(o.seconds, 12.5);
    EXPECT_EQ(o.crf, 23);
    EXPECT_EQ(o.preset, "slow");
    EXPECT_TRUE(o.force);
    EXPECT_EQ(o.flash_report, "f.tsv");
    EXPECT_TRUE(o.reduce_flashing);
}

// Each argument list must give usage_error with a message. The tool's own texts show the ranges:
// fps 1 to 1000, scale 1 to 16, crf 0 to 51 for H.264 and 0 to 63 for VP9. They also show that crf
// is only accepted with --video.
TEST(CaptureArgs, WrongArgumentsAreUsageErrors)
{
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
        {"--out", "d", "--video", "v.avi"},
        {"--out", "d", "--video", "noextension"},
        {"--out", "d", "--video", "v.mp4", "--crf", "52"},
        {"--out", "d", "--video", "v.webm", "--crf", "64"},
        {"--out", "d", "--crf", "20"},
        {"--out", "d", "--preset", "quick"},
        {"--out", "d", "--force=yes"},
        {"--out", "d", "--flash-report"},
        {"--out", "d", "--flash-report", ""},
        {"--out", "d", "--reduce-flashing=1"},
    };
    for (const auto& args : cases) {
        capture::Options o;
        std::string error;
        std::string joined;
        // The joined arguments serve only to name the failing case.
        for (const auto& a : args) joined += a + " ";
        EXPECT_EQ(parse(args, o, error), capture::ParseResult::usage_error) << joined;
        EXPECT_FALSE(error.empty()) << joined;
    }
}

// Help and version are results of their own, not errors. -h is honoured even after valid options.
TEST(CaptureArgs, HelpIsNotAnError)
{
    capture::Options o;
    std::string error;
    EXPECT_EQ(parse({"--help"}, o, error), capture::ParseResult::help);
    EXPECT_EQ(parse({"--out", "d", "-h"}, o, error), capture::ParseResult::help);
    EXPECT_EQ(parse({"--version"}, o, error), capture::ParseResult::version);
}

TEST(CaptureClock, FrameTimesAreWholeMilliseconds)
{
    struct Case {
        int64_t frame;
        int32_t fps;
        int32_t ms;
    };
    // The cases fit the elapsed time frame × 1000 / fps, rounded down. Frames 1, 2 and 3 at 30 fps
    // give 33.3, 66.7 and 100, expected as 33, 66 and 100.
    for (Case c : {Case{0, 50, 0}, Case{1, 50, 20}, Case{10649, 50, 212980}, Case{1, 30, 33},
                   Case{2, 30, 66}, Case{3, 30, 100}, Case{1, 3, 333}, Case{7, 1000, 7}})
        EXPECT_EQ(core::frame_elapsed_ms(c.frame, c.fps), c.ms) << c.frame << " at " << c.fps;
}

TEST(CaptureClock, CallbacksRunUntilTheMomentIsRendered)
{
    // A callback is 2048 samples: 46.44 ms at 44100 Hz. At least one has run before the
    // first frame, as the start-up wait for the first row needs it.
    struct Case {
        // A time in milliseconds and the callbacks that must have run by then.
        int32_t ms;
        int64_t callbacks;
    };
    // The cases fit the sample at that time divided by 2048, rounded up, with a floor of one. At
    // 47 ms the sample is 2072, past 2048, so two callbacks. At 92 ms it is 4057, still two, while
    // 93 ms gives 4101 and three.
    for (Case c : {Case{0, 1}, Case{20, 1}, Case{46, 1}, Case{47, 2}, Case{92, 2}, Case{93, 3},
                   Case{1000, 22}, Case{213000, 4587}})
        EXPECT_EQ(core::callbacks_needed(c.ms), c.callbacks) << c.ms << " ms";
    // The sample index at a time is ms × 44.1, rounded down. So 46 ms gives 2028.6, kept as 2028.
    EXPECT_EQ(core::sample_at_ms(1000), 44100);
    EXPECT_EQ(core::sample_at_ms(46), 2028);
    EXPECT_EQ(core::sample_at_ms(47), 2072);
}

// Returns the argument that follows the first occurrence of flag. It gives empty when the flag is
// missing or is the last argument, so an absent option reads as "".
std::string after(const std::vector<std::string>& args, const char* flag)
{
    auto at = std::find(args.begin(), args.end(), flag);
    return at == args.end() || at + 1 == args.end() ? std::string() : *(at + 1);
}

// The container comes from the file's extension, whatever its case (OUT.MP4). .m4v uses the mp4
// muxer, and the codecs follow the container.
TEST(CaptureVideo, CodecsFollowTheContainer)
{
    struct Case {
        const char* file;
        const char* muxer;
        const char* video;
        const char* audio;
        const char* subtitles;
    };
    for (Case c : {Case{"out.mkv", "matroska", "libx264", "flac", "srt"}, Case{"OUT.MP4", "mp4", "libx264", "aac", "mov_text"},
                   Case{"a/b.mov", "mov", "libx264", "aac", "mov_text"}, Case{"clip.m4v", "mp4", "libx264", "aac", "mov_text"},
                   Case{"x.webm", "webm", "libvpx-vp9", "libopus", "webvtt"}}) {
        const capture::VideoFormat* f = capture::video_format(c.file);
        ASSERT_NE(f, nullptr) << c.file;
        // The inputs are video, sound, chapters, captions and title. ".partial" stands as the
        // output name, which is why the muxer is named with -f.
        std::vector<std::string> mux =
            capture::ffmpeg_mux_args("ff", *f, {"v.mkv", "a.wav", "ch.txt", "c.vtt", "Morlavex"}, ".partial");
        EXPECT_EQ(after(mux, "-c:a"), c.audio) << c.file;
        EXPECT_EQ(after(mux, "-map_chapters"), "2") << c.file;  // the third input: the chapters
        EXPECT_EQ(after(mux, "-c:s"), c.subtitles) << c.file;
        EXPECT_EQ(after(mux, "-f"), c.muxer) << c.file;  // the temporary name has no extension to go by
        EXPECT_EQ(mux.front(), "ff");
        EXPECT_EQ(mux.back(), ".partial");
        // A crf of -1 asks for the format's default quality.
        std::vector<std::string> encode = capture::ffmpeg_encode_args("ff", *f, 320, 240, 50, -1, "veryfast", "v");
        EXPECT_EQ(after(encode, "-c:v"), c.video) << c.file;
    }
    EXPECT_EQ(capture::video_format("noextension"), nullptr);
    EXPECT_EQ(capture::video_format("x.avi"), nullptr);
}

// The inputs of the mux: the video, the sound, then the chapters and the captions where there are
// any, each mapped by its number; the title as the file's metadata.
TEST(CaptureVideo, MuxMapsChaptersCaptionsAndTitle)
{
    const capture::VideoFormat& mp4 = *capture::video_format("a.mp4");
    std::vector<std::string> all = capture::ffmpeg_mux_args("ff", mp4, {"v", "a.wav", "ch.txt", "c.vtt", "Morlavex"}, "o");
    EXPECT_EQ(after(all, "-map_metadata"), "2");
    // With all inputs present, the captions are input 3, mapped as "3:s" right after a -map.
    const auto map3 = std::find(all.begin(), all.end(), "3:s");
    EXPECT_NE(map3, all.end());
    EXPECT_EQ(*(map3 - 1), "-map");
    EXPECT_EQ(after(all, "-metadata"), "title=Morlavex");
    // The inputs before any output option (ffmpeg reads an option after an input as the next one's).
    const auto last_input = std::find(all.rbegin(), all.rend(), "-i").base();
    EXPECT_EQ(std::find(all.begin(), last_input, "-map_metadata"), last_input);
    EXPECT_EQ(std::find(all.begin(), last_input, "-map"), last_input);
    // Without chapters the captions move up to input 2. No -map_chapters is written, and with no
    // title no title metadata either.
    std::vector<std::string> captions_only = capture::ffmpeg_mux_args("ff", mp4, {"v", "a.wav", {}, "c.vtt", {}}, "o");
    EXPECT_NE(std::find(captions_only.begin(), captions_only.end(), "2:s"), captions_only.end());
    EXPECT_EQ(after(captions_only, "-map_chapters"), "");
    EXPECT_EQ(std::find(captions_only.begin(), captions_only.end(), "title=Morlavex"), captions_only.end());
    std::vector<std::string> plain = capture::ffmpeg_mux_args("ff", mp4, {"v", "a.wav", {}, {}, {}}, "o");
    EXPECT_EQ(after(plain, "-c:s"), "");
    // Just video and sound: two inputs and no subtitle codec.
    EXPECT_EQ(std::count(plain.begin(), plain.end(), "-i"), 2);
}

TEST(CaptureVideo, EncoderReadsRawFramesOfTheGivenSizeFromStdin)
{
    const capture::VideoFormat& mkv = *capture::video_format("a.mkv");
    // The output name holds shell characters. Since the arguments are a vector, it must come
    // through as one unchanged element.
    std::vector<std::string> args = capture::ffmpeg_encode_args("ff", mkv, 960, 720, 25, -1, "veryfast", "tmp;rm x.mkv");
    EXPECT_EQ(after(args, "-s"), "960x720");
    EXPECT_EQ(after(args, "-framerate"), "25");
    EXPECT_EQ(after(args, "-i"), "pipe:0");
    EXPECT_EQ(after(args, "-crf"), "18");  // the default
    EXPECT_EQ(after(args, "-preset"), "veryfast");
    EXPECT_EQ(args.back(), "tmp;rm x.mkv");
    // BT.709 in limited range, and the stream tagged so.
    EXPECT_NE(after(args, "-vf").find("out_color_matrix=bt709"), std::string::npos);
    for (const char* tag : {"-colorspace", "-color_primaries", "-color_trc"}) EXPECT_EQ(after(args, tag), "bt709") << tag;
    EXPECT_EQ(after(args, "-color_range"), "tv");
    // An explicit crf and preset replace the defaults.
    args = capture::ffmpeg_encode_args("ff", mkv, 320, 240, 50, 28, "slow", "v");
    EXPECT_EQ(after(args, "-crf"), "28");
    EXPECT_EQ(after(args, "-preset"), "slow");
    // VP9: constant quality with the bit rate open, the preset as libvpx's speed.
    const capture::VideoFormat& webm = *capture::video_format("a.webm");
    // For VP9, veryslow maps to -cpu-used 0, the default crf is 30, and no -preset is passed.
    args = capture::ffmpeg_encode_args("ff", webm, 320, 240, 50, -1, "veryslow", "v");
    EXPECT_EQ(after(args, "-crf"), "30");
    EXPECT_EQ(after(args, "-b:v"), "0");
    EXPECT_EQ(after(args, "-cpu-used"), "0");
    EXPECT_EQ(after(args, "-preset"), "");
}

TEST(CaptureAudio, AudioEndsWithinOneFrameOfTheVideo)
{
    // first, last frame, fps, samples rendered -> the samples kept
    struct Case {
        int64_t first, last;
        int32_t fps;
        int64_t rendered;
        int64_t begin, end;
    };
    for (Case c : {// The whole demo at 50 fps: 4590 callbacks end 846 samples past the last frame,
                   // within a frame (882 samples), and are kept whole.
                   Case{0, 10656, 50, 4590 * 2048, 0, 4590 * 2048},
                   // Two seconds at 25 fps: 44 callbacks, all kept.
                   Case{0, 50, 25, 44 * 2048, 0, 44 * 2048},
                   // Two seconds at 1000 fps: cut at 2002 ms instead of 31 frames later.
                   Case{0, 2000, 1000, 44 * 2048, 0, 88288},
                   // From frame 95 at 50 fps (1900 ms).
                   Case{95, 100, 50, 48 * 2048, 83790, 89964},
                   // No frame written.
                   Case{0, -1, 50, 2048, 0, 0}}) {
        // In these cases the kept range starts at the first frame's time, so frame 95 at 50 fps is
        // 1900 ms × 44.1 = 83790. It ends at the lesser of all samples rendered and the end of the
        // frame after the last, so frame 100 gives 102 × 882 = 89964. With no frame written it is
        // empty.
        const capture::SampleRange r = capture::audio_for_frames(c.first, c.last, c.fps, c.rendered);
        EXPECT_EQ(r.begin, c.begin) << c.last << " at " << c.fps;
        EXPECT_EQ(r.end, c.end) << c.last << " at " << c.fps;
        // The length is compared with the video's own length only when at least one frame was
        // written. It may differ by at most one frame's samples.
        if (c.last >= c.first) {
            const double video = (c.last - c.first + 1) * 44100.0 / c.fps;
            EXPECT_LE(std::abs(static_cast<double>(r.end - r.begin) - video), 44100.0 / c.fps + 1) << c.fps;
        }
    }
}

// A directory named like the program does not count, and neither does a file without an execute
// bit. The nonexistent first PATH entry must be skipped.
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
    // PATH is changed for this process only and put back at the end. Later tests look up ffmpeg
    // through it.
    setenv("PATH", ("/nonexistent:" + bin.string()).c_str(), 1);
    EXPECT_EQ(capture::find_in_path("tool"), (bin / "tool").string());
    EXPECT_EQ(capture::find_in_path("dironly"), "");
    // Root may execute anything, so a plain file only counts when it has an execute bit.
    if (geteuid() != 0) {
        EXPECT_EQ(capture::find_in_path("plain"), "");
    }
    EXPECT_EQ(capture::find_in_path("missing"), "");
    setenv("PATH", saved.c_str(), 1);
}

// The child copies its stdin into the file named by $0, writes one line to stderr and exits with
// 5. The test expects those bytes in the file, finish() to return 5, and the line in the log that
// start() was given.
TEST(CaptureProcess, PipedProgramGetsEveryByteAndReportsItsStatus)
{
    fs::path dir = fresh_dir("pipe");
    fs::path out = dir / "out;echo not a shell";
    capture::PipedProgram program;
    std::string error;
    // The path travels as one argument: the semicolon must reach the file name, not a shell.
    ASSERT_TRUE(program.start({"/bin/sh", "-c", "cat > \"$0\"; echo complaint >&2; exit 5", out.string()},
                              (dir / "log").string(), error))
        << error;
    // 300000 bytes is more than Linux's default 64 KiB pipe buffer holds, so the writes cannot all
    // finish before the child reads.
    std::vector<uint8_t> data(300000);
    // The i / 300 term keeps the pattern from repeating every 256 bytes, so a lost or doubled
    // block changes the file.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 300);
    ASSERT_TRUE(program.write(data.data(), data.size()));
    EXPECT_EQ(program.finish(), 5);
    EXPECT_EQ(read_file(out), data);
    EXPECT_EQ(capture::failure_cause((dir / "log").string()), "complaint");
}

// The cause of a failure as ffmpeg's log gives it: a system error's words wherever they stand
// last, else the last line that says something other than "Conversion failed!".
TEST(CaptureProcess, FailureCauseFromTheLog)
{
    const fs::path dir = fresh_dir("failure-cause");
    struct Case {
        const char* log;
        const char* cause;
    };
    // In these logs a system error's words win even when later lines follow. "Conversion failed!"
    // is never the cause, surrounding blanks and carriage returns are trimmed, and a log with
    // nothing else gives "".
    const Case cases[] = {
        {"av_interleaved_write_frame(): No space left on device\nError writing trailer of x.part: No space left on "
         "device\nframe=  433 fps=0.0 q=-1.0 Lsize=     140kB\nConversion failed!\n",
         "No space left on device"},
        {"[out#0] Could not open file: Permission denied\nConversion failed!\n", "Permission denied"},
        {"Unknown encoder 'libx265'\n  \n", "Unknown encoder 'libx265'"},
        {"first\r\n  last words  \r\n\n", "last words"},
        {"Conversion failed!\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const std::string path = (dir / "log").string();
        std::ofstream(path, std::ios::trunc) << c.log;
        EXPECT_EQ(capture::failure_cause(path), c.cause) << c.log;
        const std::string cause = c.cause;
        // system_error_in_log returns only the two system-error causes, the ones ending in
        // "denied" or "device", and "" for the rest.
        EXPECT_EQ(capture::system_error_in_log(path), cause.ends_with("denied") || cause.ends_with("device") ? cause : "")
            << c.log;
    }
    // An unreadable log gives no cause.
    EXPECT_EQ(capture::failure_cause((dir / "missing").string()), "");
}

TEST(CaptureProcess, ChildrenGetSigpipeBackWhenWeIgnoreIt)
{
    fs::path dir = fresh_dir("sigpipe");
    fs::path out = dir / "mask";
    // Ignored signals stay ignored across exec. With SIGPIPE ignored here, run_program must set it
    // back to default in the child, or a child writing to a closed pipe would not be stopped by
    // it.
    auto old = std::signal(SIGPIPE, SIG_IGN);
    // The child's own status line of ignored signals, written as hexadecimal (by sed: GNU awk
    // ignores SIGPIPE itself).
    int status = capture::run_program(
        {"/bin/sh", "-c", "exec sed -n 's/^SigIgn:[[:space:]]*//p' /proc/self/status > \"$0\"", out.string()});
    // Restored at once, so the rest of the tests run with the old handling.
    std::signal(SIGPIPE, old);
    ASSERT_EQ(status, 0);
    std::vector<uint8_t> text = read_file(out);
    ASSERT_FALSE(text.empty());
    uint64_t mask = std::stoull(std::string(text.begin(), text.end()), nullptr, 16);
    // Bit SIGPIPE - 1 of the SigIgn mask is set when the signal is ignored. It must be clear in
    // the child.
    EXPECT_EQ(mask & (uint64_t{1} << (SIGPIPE - 1)), 0u) << std::hex << mask;
}

TEST(CaptureProcess, MissingProgramIsReported)
{
    capture::PipedProgram program;
    std::string error;
    // A program that cannot be started makes start() fail with a message.
    EXPECT_FALSE(program.start({"/nonexistent/ffmpeg", "-i", "pipe:0"}, {}, error));
    EXPECT_FALSE(error.empty());
    // run_program gives -1 when the program cannot run, otherwise its exit status.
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
    std::string timed = capture::progress_text(0, 2999, 2000, 8000, 101, 3.0);
    EXPECT_NE(timed.find("25%"), std::string::npos) << timed;
    EXPECT_NE(timed.find("0:09"), std::string::npos) << timed;
    // A position past the last one shows 100%.
    std::string done = capture::progress_text(3000, 2999, 213000, -1, 10650, 30.0);
    EXPECT_NE(done.find("100%"), std::string::npos) << done;
}

TEST(CaptureText, ChaptersAndCaptionsAsFfmpegAndWebVttWriteThem)
{
    // Chapter titles get a backslash before =, ; and #. WebVTT keeps the text as given and writes
    // the milliseconds as HH:MM:SS.mmm, so 3723004 ms is 01:02:03.004.
    const std::vector<capture::TimedText> items{{0, 17760, "opening"}, {17760, 3723004, "a=b;c#d"}};
    EXPECT_EQ(capture::ffmetadata_text(items),
              ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=17760\ntitle=opening\n"
              "[CHAPTER]\nTIMEBASE=1/1000\nSTART=17760\nEND=3723004\ntitle=a\\=b\\;c\\#d\n");
    EXPECT_EQ(capture::webvtt_text(items),
              "WEBVTT\n\n00:00:00.000 --> 00:00:17.760\nopening\n\n00:00:17.760 --> 01:02:03.004\na=b;c#d\n");
    // An empty list still writes the WebVTT header.
    EXPECT_EQ(capture::webvtt_text({}), "WEBVTT\n");
}

TEST(CaptureTool, CommandLineCases)
{
    const std::string tool = tooltest::tool_path("morlavex-capture");
    const std::string dir = tooltest::fresh_dir("capture-cases");
    // A one-byte plain file, so that making a directory below it fails.
    tooltest::write_file(dir + "/plain", {1});
    // A folder with the frames of an earlier capture.
    fs::create_directories(dir + "/earlier");
    for (const char* name : {"frame_00000.png", "frame_00001.png", "frame_00002.png"})
        tooltest::write_file(dir + "/earlier/" + name, {0});
    fs::create_directories(dir + "/single");
    tooltest::write_file(dir + "/single/frame_00007.png", {0});
    // A folder of earlier frames is refused without --force, with "frame" singular for one. A
    // --no-frames run into a new nested folder succeeds, and an unwritable flash report path gives
    // status 1.
    std::vector<tooltest::Case> cases = {
        {{"--help"}, 0, "Usage: morlavex-capture --out DIR"},
        {{"-h"}, 0, "--preset NAME"},
        {{"--version"}, 0, "morlavex-capture " MORLAVEX_VERSION},
        {{}, 2, "morlavex-capture: --out DIR is required"},
        {{"--out", dir, "--fps", "0"}, 2, "--fps 0: must be a whole number from 1 to 1000"},
        {{"--out", dir, "--scale", "x"}, 2, "--scale x: must be a whole number from 1 to 16"},
        {{"--out", dir, "--from", "900", "--to", "100"}, 2, "--from position 900: after --to position 100"},
        {{"--out", dir, "--from", "1:5"}, 2, "--from 1:5: must be a time"},
        {{"--out", dir, "--seconds", "0"}, 2, "--seconds 0: must be a number from"},
        {{"--out", dir, "--bogus"}, 2, "unknown option --bogus"},
        {{"--out", dir, "stray"}, 2, "unexpected argument stray"},
        {{"--out", dir, "--video", "x.avi"}, 2, "--video x.avi: must end in .mkv, .mp4, .m4v, .mov or .webm"},
        {{"--out", dir, "--video", "x.mp4", "--crf", "52"}, 2, "--crf 52: must be a whole number from 0 to 51 for H.264 (.mp4)"},
        {{"--out", dir, "--crf", "70", "--video", "x.mkv"}, 2, "--crf 70: must be a whole number from 0 to 51 for H.264 (.mkv)"},
        {{"--out", dir, "--video", "x.webm", "--crf", "64"}, 2, "--crf 64: must be a whole number from 0 to 63 for VP9 (.webm)"},
        {{"--out", dir, "--video", "x.webm", "--crf", "x"}, 2, "--crf x: must be a whole number from 0 to 63 for VP9"},
        {{"--out", dir, "--crf", "20"}, 2, "--crf 20: only with --video"},
        {{"--out", dir, "--preset", "quick"}, 2, "--preset quick: must be one of ultrafast"},
        {{"--out", dir + "/plain/sub"}, 1, "cannot create " + dir + "/plain/sub: "},
        {{"--out", dir + "/earlier", "--seconds", "1"}, 1, "already holds 3 frames of an earlier capture"},
        {{"--out", dir + "/single", "--seconds", "1"}, 1, "already holds 1 frame of an earlier capture"},
        {{"--out", dir + "/late", "--from", "2:50", "--to", "100", "--no-frames"}, 1,
         "no frame reached 2:50.000 before the end"},
        {{"--out", dir + "/a/b/c", "--seconds", "1", "--no-frames"}, 0, ""},
        {{"--out", dir + "/f", "--seconds", "1", "--no-frames", "--flash-report", dir + "/missing/f.tsv"}, 1,
         "cannot write " + dir + "/missing/f.tsv: No such file or directory"},
        {{"--out", dir + "/earlier", "--seconds", "1", "--fps", "5", "--force"}, 0, ""},
    };
    // The unwritable video path case is added only when ffmpeg is found on PATH.
    if (!capture::find_in_path("ffmpeg").empty())
        cases.push_back({{"--out", dir + "/v", "--seconds", "1", "--video", dir + "/missing/v.mkv"}, 1,
                         "cannot write " + dir + "/missing/v.mkv: No such file or directory"});
    tooltest::check_cases(tool, cases);
    // Even with --no-frames, the nested folders are created and frames.tsv is written.
    EXPECT_TRUE(fs::exists(dir + "/a/b/c/frames.tsv"));
    // --force replaced the earlier frames: the five of one second at 5 fps, frame_00000 to 00004.
    std::vector<std::string> names;
    // After --force the folder holds only the new capture's files, sorted here so the order does
    // not depend on the directory listing.
    for (const auto& e : fs::directory_iterator(dir + "/earlier")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"audio.wav", "frame_00000.png", "frame_00001.png", "frame_00002.png",
                                               "frame_00003.png", "frame_00004.png", "frames.tsv"}));
    EXPECT_GT(read_file(dir + "/earlier/frame_00001.png").size(), 1000u);
}

// --seconds S writes S x fps frames (the frames that start within S seconds of the first), from
// the start or from --from; the summary counts them, "1 frame" for one.
TEST(CaptureTool, SecondsWriteSTimesFpsFrames)
{
    const std::string tool = tooltest::tool_path("morlavex-capture");
    const std::string dir = tooltest::fresh_dir("capture-seconds");
    struct Case {
        const char* fps;
        const char* seconds;
        const char* from;  // empty: the start
        size_t frames;
    };
    // Frames start every 1000 / fps ms and count while they start before S seconds. At 30 fps for
    // 0.1 s they start at 0, 33 and 66 ms, so 3 frames. At 25 fps for 0.5 s they start at 0, 40,
    // ... 480 ms, so 13 frames.
    const Case cases[] = {
        {"50", "1", "", 50},   {"5", "1", "", 5},        {"7", "2", "", 14},      {"1000", "0.5", "", 500},
        {"30", "0.1", "", 3},  {"50", "0.02", "", 1},    {"50", "1", "2:50", 50}, {"25", "0.5", "1800", 13},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string out = dir + "/" + std::to_string(n++);
        std::vector<std::string> args{"--out", out, "--no-frames", "--fps", c.fps, "--seconds", c.seconds};
        // An empty from string means the capture starts at the beginning.
        if (*c.from) args.insert(args.end(), {"--from", c.from});
        const tooltest::Result r = tooltest::run(tool, args);
        ASSERT_EQ(r.status, 0) << c.fps << " fps, " << c.seconds << " s: " << r.err;
        std::ifstream tsv(out + "/frames.tsv");
        size_t lines = 0;
        for (std::string line; std::getline(tsv, line);) ++lines;
        EXPECT_EQ(lines, c.frames) << c.fps << " fps, " << c.seconds << " s from " << c.from;
        // The summary on stderr gives the frame count, singular for one.
        const std::string said = "morlavex-capture: " + std::to_string(c.frames) + (c.frames == 1 ? " frame (" : " frames (");
        EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    }
}

// The end of the lookup-map scene (positions 640 to 700: its blackouts and white flash), recorded
// as it is and in the reduced-flash mode, each with its flash report.
TEST(CaptureFlashes, ReportAndReducedMode)
{
    const std::string tool = tooltest::tool_path("morlavex-capture");
    const std::string dir = tooltest::fresh_dir("capture-flashes");
    // Captures positions 640 to 700 into its own folder with a flash report. It returns the tool's
    // stderr and the report's lines.
    const auto capture = [&](const std::string& name, std::vector<std::string> extra) {
        std::vector<std::string> args{"--out", dir + "/" + name, "--from", "640", "--to", "700",
                                      "--flash-report", dir + "/" + name + ".tsv"};
        args.insert(args.end(), extra.begin(), extra.end());
        const tooltest::Result r = tooltest::run(tool, args);
        EXPECT_EQ(r.status, 0) << r.err;
        std::ifstream in(dir + "/" + name + ".tsv");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return std::make_pair(r.err, lines);
    };
    const auto [plain_err, plain] = capture("plain", {});
    const auto [reduced_err, reduced] = capture("reduced", {"--reduce-flashing"});

    // Frames 2353 to 2492 (47.06 to 49.84 s): seconds 47 to 49, then the closing comment. As in the
    // whole demo, the blackouts put more than three flashes into these seconds; reduced, none.
    const std::vector<std::string> seconds{"47", "48", "49"};
    // Both reports have a header, one line for each of seconds 47 to 49, and a closing comment
    // line.
    for (const auto* lines : {&plain, &reduced}) {
        ASSERT_EQ(lines->size(), 5u);
        EXPECT_EQ((*lines)[0], "second\tgeneral\tred\tover");
        for (size_t i = 0; i < seconds.size(); ++i) EXPECT_EQ((*lines)[i + 1].substr(0, 3), seconds[i] + "\t");
        EXPECT_EQ((*lines)[4].substr(0, 15), "# worst second ");
    }
    // Unreduced, seconds 48 and 49 end with 1 in the over column.
    for (size_t i : {2, 3}) EXPECT_EQ(plain[i].back(), '1') << plain[i];
    EXPECT_NE(plain_err.find("flashes in " + dir + "/plain.tsv: worst second 4"), std::string::npos) << plain_err;
    // Reduced, no second is over.
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(reduced[i].back(), '0') << reduced[i];
    EXPECT_NE(reduced_err.find("0 of 3 seconds over 3"), std::string::npos) << reduced_err;
    EXPECT_NE(reduced_err.find("frames computed were eased"), std::string::npos) << reduced_err;

    // The reduced mode changes pictures only: the same frames at the same times, the same sound.
    EXPECT_EQ(read_file(dir + "/plain/frames.tsv"), read_file(dir + "/reduced/frames.tsv"));
    EXPECT_EQ(read_file(dir + "/plain/audio.wav"), read_file(dir + "/reduced/audio.wav"));
    // The range holds 140 frames, from 2353 to 2492. Some must differ after easing, but fewer than
    // half.
    int32_t changed = 0;
    for (int32_t k = 2353; k <= 2492; ++k) {
        char name[32];
        // Frame names are padded to five digits, as in frame_02353.png.
        std::snprintf(name, sizeof name, "/frame_%05d.png", k);
        changed += read_file(dir + "/plain" + name) != read_file(dir + "/reduced" + name);
    }
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, 140 / 2);
}

}  // namespace

namespace {

// A capture from 2:50 at 50 frames a second starts at the compiled-in snapshot before it and
// writes exactly what a capture that draws every frame from the start writes (the flash report
// makes the tool draw them all), its captions and its sound included.
TEST(CaptureSeek, FromASnapshotAsFromTheStart)
{
    const std::string tool = tooltest::tool_path("morlavex-capture");
    const std::string dir = tooltest::fresh_dir("capture_seek");
    // Starts at 2:50 for one second, writing captions. The tool must say it began from a snapshot.
    const tooltest::Result seek =
        tooltest::run(tool, {"--out", dir + "/seek", "--from", "2:50", "--seconds", "1", "--captions", dir + "/seek.vtt"});
    ASSERT_EQ(seek.status, 0) << seek.err;
    EXPECT_NE(seek.err.find("started from the snapshot at 2:50.000, not from the demo's start"), std::string::npos)
        << seek.err;
    // The same range, but the flash report makes the tool draw every frame from the start. It must
    // not mention a snapshot.
    const tooltest::Result whole = tooltest::run(tool, {"--out", dir + "/whole", "--from", "2:50", "--seconds", "1",
                                                        "--captions", dir + "/whole.vtt", "--flash-report",
                                                        dir + "/flashes.tsv"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.err.find("started from the snapshot"), std::string::npos) << whole.err;
    // 2:50 is 170 s, or frame 8500 at 50 fps. One second covers frames 8500 to 8549, and the
    // first, middle and last must match byte for byte.
    for (const char* file : {"frames.tsv", "audio.wav", "frame_08500.png", "frame_08525.png", "frame_08549.png"})
        EXPECT_EQ(tooltest::read_file(dir + "/seek/" + file), tooltest::read_file(dir + "/whole/" + file)) << file;
    EXPECT_EQ(tooltest::read_file(dir + "/seek.vtt"), tooltest::read_file(dir + "/whole.vtt"));
}

// The captions of the opening: the words of the strips with the times their cues run.
TEST(CaptureSeek, CaptionsOfTheOpening)
{
    const std::string tool = tooltest::tool_path("morlavex-capture");
    const std::string dir = tooltest::fresh_dir("capture_captions");
    // Renders up to position 299 without writing frames, keeping only the captions.
    const tooltest::Result r = tooltest::run(tool, {"--out", dir, "--no-frames", "--to", "299", "--captions", dir + "/c.vtt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<unsigned char> bytes = tooltest::read_file(dir + "/c.vtt");
    const std::string vtt(bytes.begin(), bytes.end());
    // Cue 0 starts at position 100 and lasts 3000 ms, cue 1 at 132 and cue 2 at 200.
    EXPECT_EQ(vtt.rfind("WEBVTT\n\n", 0), 0u) << vtt;
    EXPECT_NE(vtt.find(" --> "), std::string::npos);
    size_t at = 0;
    // Each search starts where the last text was found, so the three texts must appear in this
    // order.
    for (const char* words : {"\nMORLAVEX\n", "\na city of stone\n", "\nas an old film recalls it\n"}) {
        const size_t found = vtt.find(words, at);
        ASSERT_NE(found, std::string::npos) << words << " in\n" << vtt;
        at = found;
    }
    // The opening word's cue runs from 7.060 to 10.060 s, the 3000 ms stated above.
    EXPECT_NE(vtt.find("00:00:07.060 --> 00:00:10.060\nMORLAVEX\n"), std::string::npos) << vtt;
}

}  // namespace
