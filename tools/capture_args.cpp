// morlavex-capture's command line: its help, its options and the checks between them.
#include "tools/capture_args.h"

#include <algorithm>
#include <array>

namespace capture {

// The name, usage line and help that print_help, print_version and usage_error print. The ranges
// stated for --fps (1 to 1000) and --scale (1 to 16) are the ones parse_args passes to
// cli::whole_number, so a change to one needs the other.
const cli::Tool tool{
    "morlavex-capture",
    "Usage: morlavex-capture --out DIR [--fps N] [--from WHERE] [--to WHERE] [--scale N] [--video FILE] "
    "[--crf N] [--preset NAME] [--no-frames] [--force] [--seconds S] [--captions FILE.vtt] "
    "[--flash-report FILE.tsv] [--reduce-flashing]",
    "Runs the demo with exact clocks and writes DIR/frame_NNNNN.png, DIR/audio.wav and\n"
    "DIR/frames.tsv (frame, elapsed_ms, music_position).\n"
    "  --out DIR       where to write (created with its parents)\n"
    "  --fps N         frames per second, frame k drawn at k*1000/N ms (1 to 1000, default 50)\n"
    "  --from WHERE    write from there: a time (the frame on screen then: 1:23, 1:23.5,\n"
    "                  83.5 or 83s), a music position (a bare number: the first frame at or\n"
    "                  above it) or a scene's name (its first frame). At 50 frames a second\n"
    "                  the run starts from the compiled-in snapshot nearest before it\n"
    "  --to WHERE      end after the first frame past it (a scene: past its end; default the\n"
    "                  demo's end)\n"
    "  --scale N       scale frames up N times, nearest neighbour (1 to 16, default 1)\n"
    "  --video FILE    also write a video with sound through ffmpeg: .mkv (H.264, FLAC),\n"
    "                  .mp4/.m4v/.mov (H.264, AAC), .webm (VP9, Opus); chapters named\n"
    "                  after the scenes\n"
    "  --crf N         the video's quality, lower is better: H.264 0 to 51 (default 18),\n"
    "                  VP9 0 to 63 (default 30)\n"
    "  --preset NAME   encoder speed, ultrafast .. placebo (default veryfast)\n"
    "  --no-frames     compute every frame but write no PNG\n"
    "  --force         replace the frames an earlier capture left in DIR\n"
    "  --seconds S     also end after S seconds of frames, S x fps of them (decimals)\n"
    "  --captions FILE.vtt  also write the captions' words with their times as WebVTT\n"
    "  --flash-report FILE.tsv  also write, for every second captured, the most\n"
    "                           general and red flashes in any one-second period\n"
    "                           ending in it, and the worst second\n"
    "  --reduce-flashing  the reduced-flash mode: no second holds more than 3 flashes\n"
    "  -h, --help      this text\n"
    "  --version       the version\n"};

// Reads the arguments left to right and returns at the first problem, so a -h after a bad option
// reports the option, not the help. A repeated option overwrites the earlier value. Checks that
// need more than one option wait until every argument is read: the presence of --out, the order of
// --from and --to, and the range of --crf. This lets --crf come before --video.
ParseResult parse_args(int argc, char** argv, Options& o, std::string& error)
{
    cli::Args args(argc, argv);
    bool have_out = false;
    std::string value;
    std::string crf;  // read once the video's codec, and so its range, is known
    bool crf_given = false;
    while (args.next()) {
        if (args.is("-h") || args.is("--help")) return ParseResult::help;
        if (args.is("--version")) return ParseResult::version;
        // These three take no value; no_value fails when one was attached, and the chained
        // conditional picks the member to set.
        if (args.is("--no-frames") || args.is("--force") || args.is("--reduce-flashing")) {
            if (!args.no_value(error)) return ParseResult::usage_error;
            (args.is("--force") ? o.force : args.is("--no-frames") ? o.no_frames : o.reduce_flashing) = true;
            continue;
        }
        const std::string option(args.name());
        // Every option handled by the chain below must also be listed here, or it is reported as
        // unknown before the chain sees it.
        static constexpr std::array valued{"--out",    "--fps",     "--from",         "--to",
                                           "--scale",  "--video",   "--crf",          "--preset",
                                           "--seconds", "--captions", "--flash-report"};
        if (std::find(valued.begin(), valued.end(), option) == valued.end()) {
            error = args.is_option() ? "unknown option " + option : "unexpected argument " + option;
            return ParseResult::usage_error;
        }
        if (!args.value(value, error)) return ParseResult::usage_error;
        bool ok = true;
        // An empty value is refused; a later --out replaces an earlier one.
        if (option == "--out") {
            ok = !value.empty();
            if (!ok) error = "--out needs a directory";
            o.out = value;
            have_out = ok;
        } else if (option == "--video") {
            o.video = value;
            ok = video_format(value) != nullptr;
            if (!ok) error = "--video " + value + ": must end in .mkv, .mp4, .m4v, .mov or .webm";
        } else if (option == "--fps") {
            ok = cli::whole_number(option, value, 1, 1000, o.fps, error);
        } else if (option == "--from" || option == "--to") {
            std::string why;
            ok = core::parse_target(value, option == "--from" ? o.from : o.to, why);
            if (!ok) error = option + " " + value + ": " + why;
        } else if (option == "--scale") {
            ok = cli::whole_number(option, value, 1, 16, o.scale, error);
        } else if (option == "--crf") {
            crf = value;
            crf_given = true;
        } else if (option == "--preset") {
            o.preset = value;
            ok = known_preset(value);
            if (!ok) error = "--preset " + value + ": must be one of ultrafast, superfast, veryfast, faster, fast, "
                             "medium, slow, slower, veryslow, placebo";
        } else if (option == "--seconds") {
            // Fractions are allowed, from 0.001 to 1000000. If --seconds is not given, o.seconds
            // keeps its -1.
            ok = cli::decimal_number(option, value, 0.001, 1000000, o.seconds, error);
        } else if (option == "--captions") {
            ok = !value.empty();
            if (!ok) error = "--captions needs a file";
            o.captions = value;
        } else if (option == "--flash-report") {
            ok = !value.empty();
            if (!ok) error = "--flash-report needs a file";
            o.flash_report = value;
        }
        if (!ok) return ParseResult::usage_error;
    }
    if (!have_out) {
        error = "--out DIR is required";
        return ParseResult::usage_error;
    }
    using K = core::Target::Kind;
    // Only two positions or two times can be compared here; mixed kinds, such as a time against a
    // scene, pass unchecked. For example, --from 500 --to 200 is refused, but --from 1:00 --to 200
    // is not.
    const bool positions = o.from.kind == K::position && o.to.kind == K::position;
    if ((positions && o.from.position > o.to.position) ||
        (o.from.kind == K::time && o.to.kind == K::time && o.from.ms > o.to.ms)) {
        error = "--from " + core::target_text(o.from) + ": after --to " + core::target_text(o.to);
        return ParseResult::usage_error;
    }
    // Without a format there is no range to check against, so --crf without --video is an error.
    if (crf_given) {
        const VideoFormat* format = video_format(o.video);
        if (!format) {
            error = "--crf " + crf + ": only with --video";
            return ParseResult::usage_error;
        }
        // The upper bound is the format's own. The codec and extension are appended to the error
        // so the user sees which range applied.
        if (!cli::whole_number("--crf", crf, 0, format->max_crf, o.crf, error)) {
            error += std::string(" for ") + format->codec_name + " (" + format->extension + ")";
            return ParseResult::usage_error;
        }
    }
    return ParseResult::run;
}

}  // namespace capture
