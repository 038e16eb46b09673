// morlavex-capture: the demo recorded frame-exactly, with the two clocks replaced by exact ones.
#include "tools/capture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "assets/caption_texts.h"
#include "base/frame.h"
#include "core/flash_guard.h"
#include "core/frame.h"
#include "core/seek.h"
#include "core/video.h"
#include "scenes/captions.h"
#include "tools/flash_report.h"
#include "tools/png_writer.h"
#include "tools/snapshot_data.h"

extern char** environ;

namespace capture {

namespace fs = std::filesystem;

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
    "  --seconds S     also end after the frame S seconds after the first written (decimals)\n"
    "  --captions FILE.vtt  also write the captions' words with their times as WebVTT\n"
    "  --flash-report FILE.tsv  also write, for every second captured, the most\n"
    "                           general and red flashes in any one-second period\n"
    "                           ending in it, and the worst second\n"
    "  --reduce-flashing  the reduced-flash mode: no second holds more than 3 flashes\n"
    "  -h, --help      this text\n"
    "  --version       the version\n"};

namespace {

constexpr VideoFormat formats[] = {
    {".mkv", "matroska", "libx264", "flac", 51, 18},
    {".mp4", "mp4", "libx264", "aac", 51, 18},
    {".m4v", "mp4", "libx264", "aac", 51, 18},
    {".mov", "mov", "libx264", "aac", 51, 18},
    {".webm", "webm", "libvpx-vp9", "libopus", 63, 30},
};

// x264's presets, fastest first, and libvpx's speed (-cpu-used) for each in its "good" mode.
constexpr std::array<const char*, 10> presets{"ultrafast", "superfast", "veryfast", "faster", "fast",
                                              "medium",    "slow",      "slower",   "veryslow", "placebo"};
constexpr std::array<int, 10> vp9_speeds{5, 5, 4, 3, 3, 2, 1, 1, 0, 0};

std::string lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

const VideoFormat* video_format(const std::string& path)
{
    const std::string ext = lower(fs::path(path).extension().string());
    for (const VideoFormat& f : formats)
        if (ext == f.extension) return &f;
    return nullptr;
}

bool known_preset(const std::string& name)
{
    return std::find(presets.begin(), presets.end(), name) != presets.end();
}

ParseResult parse_args(int argc, char** argv, Options& o, std::string& error)
{
    cli::Args args(argc, argv);
    bool have_out = false;
    std::string value;
    while (args.next()) {
        if (args.is("-h") || args.is("--help")) return ParseResult::help;
        if (args.is("--version")) return ParseResult::version;
        if (args.is("--no-frames") || args.is("--force") || args.is("--reduce-flashing")) {
            if (!args.no_value(error)) return ParseResult::usage_error;
            (args.is("--force") ? o.force : args.is("--no-frames") ? o.no_frames : o.reduce_flashing) = true;
            continue;
        }
        const std::string option(args.name());
        static constexpr std::array valued{"--out",    "--fps",     "--from",         "--to",
                                           "--scale",  "--video",   "--crf",          "--preset",
                                           "--seconds", "--captions", "--flash-report"};
        if (std::find(valued.begin(), valued.end(), option) == valued.end()) {
            error = args.is_option() ? "unknown option " + option : "unexpected argument " + option;
            return ParseResult::usage_error;
        }
        if (!args.value(value, error)) return ParseResult::usage_error;
        bool ok = true;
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
            ok = cli::whole_number(option, value, 0, 63, o.crf, error);
        } else if (option == "--preset") {
            o.preset = value;
            ok = known_preset(value);
            if (!ok) error = "--preset " + value + ": must be one of ultrafast, superfast, veryfast, faster, fast, "
                             "medium, slow, slower, veryslow, placebo";
        } else if (option == "--seconds") {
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
    const bool positions = o.from.kind == K::position && o.to.kind == K::position;
    if ((positions && o.from.position > o.to.position) ||
        (o.from.kind == K::time && o.to.kind == K::time && o.from.ms > o.to.ms)) {
        error = "--from " + core::target_text(o.from) + ": after --to " + core::target_text(o.to);
        return ParseResult::usage_error;
    }
    if (o.crf >= 0) {
        const VideoFormat* format = video_format(o.video);
        if (!format) {
            error = "--crf " + std::to_string(o.crf) + ": only with --video";
            return ParseResult::usage_error;
        }
        if (o.crf > format->max_crf) {
            error = "--crf " + std::to_string(o.crf) + ": must be a whole number from 0 to " +
                    std::to_string(format->max_crf) + " for " + format->extension;
            return ParseResult::usage_error;
        }
    }
    return ParseResult::run;
}

// --- ffmpeg --------------------------------------------------------------------------------------

std::vector<std::string> ffmpeg_encode_args(const std::string& ffmpeg, const VideoFormat& format, int32_t width,
                                            int32_t height, int32_t fps, int32_t crf, const std::string& preset,
                                            const std::string& video_only)
{
    std::vector<std::string> args{ffmpeg,      "-hide_banner", "-nostats", "-y",   "-f",
                                  "rawvideo",  "-pix_fmt",     "rgb24",    "-s",   std::to_string(width) + "x" + std::to_string(height),
                                  "-framerate", std::to_string(fps), "-i", "pipe:0", "-c:v", format.video_codec};
    const std::string quality = std::to_string(crf < 0 ? format.default_crf : crf);
    const auto at = std::find(presets.begin(), presets.end(), preset);
    const std::size_t speed = at == presets.end() ? 2 : static_cast<std::size_t>(at - presets.begin());
    if (std::strcmp(format.video_codec, "libvpx-vp9") == 0) {
        // Constant quality needs the bit rate left open.
        for (const std::string& a : {std::string("-crf"), quality, std::string("-b:v"), std::string("0"),
                                     std::string("-deadline"), std::string("good"), std::string("-cpu-used"),
                                     std::to_string(vp9_speeds[speed]), std::string("-row-mt"), std::string("1")})
            args.push_back(a);
    } else {
        for (const std::string& a : {std::string("-preset"), std::string(presets[speed]), std::string("-crf"), quality})
            args.push_back(a);
    }
    for (const char* a : {"-pix_fmt", "yuv420p", "-f", "matroska"}) args.emplace_back(a);
    args.push_back(video_only);
    return args;
}

std::vector<std::string> ffmpeg_mux_args(const std::string& ffmpeg, const VideoFormat& format,
                                         const std::string& video_only, const std::string& wav,
                                         const std::string& out, const std::string& chapters)
{
    std::vector<std::string> args{ffmpeg, "-hide_banner", "-nostdin", "-nostats", "-y", "-i", video_only, "-i", wav};
    if (!chapters.empty()) args.insert(args.end(), {"-i", chapters, "-map_metadata", "2", "-map_chapters", "2"});
    args.insert(args.end(), {"-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", format.audio_codec});
    const std::string codec = format.audio_codec;
    if (codec == "aac") args.insert(args.end(), {"-b:a", "192k"});
    if (codec == "libopus") args.insert(args.end(), {"-b:a", "128k"});
    if (std::strcmp(format.muxer, "mp4") == 0 || std::strcmp(format.muxer, "mov") == 0)
        args.insert(args.end(), {"-movflags", "+faststart"});
    args.insert(args.end(), {"-f", format.muxer});
    args.push_back(out);
    return args;
}

namespace {

// "HH:MM:SS.mmm", as WebVTT writes a time.
std::string vtt_time(int64_t ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3600000),
                  static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                  static_cast<long long>(ms % 1000));
    return text;
}

// A value of an ffmpeg metadata file: "=", ";", "#", "\" and line ends escaped.
std::string metadata_value(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

std::string ffmetadata_text(const std::vector<TimedText>& chapters)
{
    std::string text = ";FFMETADATA1\n";
    for (const TimedText& c : chapters)
        text += "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" + std::to_string(c.start_ms) + "\nEND=" + std::to_string(c.end_ms) +
                "\ntitle=" + metadata_value(c.text) + "\n";
    return text;
}

std::string webvtt_text(const std::vector<TimedText>& cues)
{
    std::string text = "WEBVTT\n";
    for (const TimedText& c : cues) {
        text += '\n';
        text += vtt_time(c.start_ms);
        text += " --> ";
        text += vtt_time(c.end_ms);
        text += '\n';
        text += c.text;
        text += '\n';
    }
    return text;
}

std::string find_in_path(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string dirs = path;
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t colon = dirs.find(':', start);
        if (colon == std::string::npos) colon = dirs.size();
        std::string candidate =
            colon == start ? "./" + name : dirs.substr(start, colon - start) + "/" + name;
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = colon + 1;
    }
    return {};
}

namespace {

std::vector<char*> c_args(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Spawn attributes: SIGPIPE's default action given back (we ignore it ourselves, and an ignored
// signal would stay ignored across the exec), and a process group of the child's own.
struct SpawnAttributes {
    posix_spawnattr_t attr;
    SpawnAttributes()
    {
        posix_spawnattr_init(&attr);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setpgroup(&attr, 0);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
};

// Standard error appended to the log, when there is one.
struct SpawnActions {
    posix_spawn_file_actions_t actions;
    explicit SpawnActions(const std::string& log)
    {
        posix_spawn_file_actions_init(&actions);
        if (!log.empty())
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                             0644);
    }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

// Waits for the child; an interruption of this tool stops it.
int wait_status(int pid)
{
    int status = 0;
    bool stopped = false;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
        if (cli::interrupted() && !stopped) {
            kill(pid, SIGTERM);
            stopped = true;
        }
    }
    return WIFEXITED(status) && !stopped ? WEXITSTATUS(status) : -1;
}

}  // namespace

int run_program(const std::vector<std::string>& args, const std::string& log)
{
    std::vector<char*> argv = c_args(args);
    SpawnAttributes attributes;
    SpawnActions actions(log);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions.actions, &attributes.attr, argv.data(), environ) != 0) return -1;
    return wait_status(pid);
}

PipedProgram::~PipedProgram()
{
    if (pid_ > 0) finish();
}

bool PipedProgram::start(const std::vector<std::string>& args, const std::string& log, std::string& error)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = cli::system_error("cannot create a pipe", errno);
        return false;
    }
    SpawnActions actions(log);
    posix_spawn_file_actions_adddup2(&actions.actions, fds[0], STDIN_FILENO);
    std::vector<char*> argv = c_args(args);
    SpawnAttributes attributes;
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &actions.actions, &attributes.attr, argv.data(), environ);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        error = cli::system_error("cannot start " + args[0], rc);
        return false;
    }
    pid_ = pid;
    fd_ = fds[1];
    return true;
}

bool PipedProgram::write(const void* data, size_t bytes)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (bytes > 0) {
        ssize_t n = ::write(fd_, p, bytes);
        if (n < 0) {
            if (errno == EINTR && !cli::interrupted()) continue;
            return false;
        }
        p += n;
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

int PipedProgram::finish()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    int status = pid_ > 0 ? wait_status(pid_) : -1;
    pid_ = -1;
    return status;
}

void PipedProgram::stop()
{
    if (pid_ > 0) kill(pid_, SIGTERM);
    finish();
}

std::string last_log_line(const std::string& log)
{
    std::ifstream in(log);
    std::string line, last;
    while (std::getline(in, line)) {
        const auto text = line.find_first_not_of(" \t\r");
        if (text != std::string::npos) last = line.substr(text);
    }
    while (!last.empty() && (last.back() == '\r' || last.back() == ' ')) last.pop_back();
    return last;
}

namespace {

// What ffmpeg prints to its standard output, or empty.
std::string program_output(const std::vector<std::string>& args)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    SpawnActions actions({});
    posix_spawn_file_actions_adddup2(&actions.actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = c_args(args);
    SpawnAttributes attributes;
    pid_t pid;
    const int rc = posix_spawn(&pid, argv[0], &actions.actions, &attributes.attr, argv.data(), environ);
    ::close(fds[1]);
    std::string text;
    if (rc == 0) {
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(fds[0], chunk, sizeof chunk)) != 0) {
            if (n < 0 && errno == EINTR && !cli::interrupted()) continue;
            if (n < 0) break;
            text.append(chunk, static_cast<std::size_t>(n));
        }
        wait_status(pid);
    }
    ::close(fds[0]);
    return text;
}

}  // namespace

// --- progress ----------------------------------------------------------------------------

std::string progress_text(int32_t position, int32_t to, int32_t elapsed_ms, int64_t end_ms,
                          int64_t frames, double wall_seconds)
{
    double done = to >= 0 ? static_cast<double>(std::max(position, 0)) / (to + 1.0) : 0.0;
    if (end_ms > 0) done = std::max(done, elapsed_ms / static_cast<double>(end_ms));
    done = std::clamp(done, 0.0, 1.0);
    constexpr int width = 24;
    int filled = static_cast<int>(done * width);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(width - filled), '.');
    char left[32] = "--";
    if (done >= 0.01 && done < 1.0) {
        int s = static_cast<int>(wall_seconds * (1.0 - done) / done + 0.5);
        std::snprintf(left, sizeof left, "%d:%02d", s / 60, s % 60);
    } else if (done >= 1.0) {
        std::snprintf(left, sizeof left, "0:00");
    }
    char text[160];
    std::snprintf(text, sizeof text, "[%s] %3d%%  position %4d  frame %6lld  demo %3d.%03d s  left %s",
                  bar.c_str(), static_cast<int>(done * 100), position,
                  static_cast<long long>(frames), elapsed_ms / 1000, elapsed_ms % 1000, left);
    return text;
}

SampleRange audio_for_frames(int64_t first, int64_t last, int32_t fps, int64_t rendered)
{
    if (last < first) return {0, 0};
    const int64_t begin = core::sample_at_ms(core::frame_elapsed_ms(first, fps));
    return {begin, std::max(begin, core::offline_sound_end(last, fps, rendered))};
}

// --- the run -----------------------------------------------------------------------------

namespace {

// The video's files and programs, all checked before the first frame.
struct VideoPlan {
    const VideoFormat* format = nullptr;
    std::string ffmpeg;
    std::string video_only;  // frames without sound, hidden in the output directory
    std::string partial;     // the finished video before it is renamed into place
    std::string log;         // ffmpeg's messages, kept in the output directory
    bool in_place = false;   // the video is not a regular file (/dev/null): written directly
};

// Creates the output directory, and refuses (or with --force clears) the frames of an earlier
// capture: frames.tsv and audio.wav would otherwise no longer describe the PNG files beside them.
bool prepare_directory(const Options& o, std::string& error)
{
    if (!cli::make_directories(o.out, error)) return false;
    std::vector<fs::path> old;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(o.out, ec)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("frame_") && name.ends_with(".png")) old.push_back(e.path());
    }
    if (ec) {
        error = "cannot read " + o.out + ": " + ec.message();
        return false;
    }
    if (old.empty()) return true;
    if (!o.force) {
        error = o.out + " already holds " + std::to_string(old.size()) +
                " frames of an earlier capture (frame_*.png); choose another --out, or add --force to "
                "replace them";
        return false;
    }
    for (const fs::path& p : old) {
        if (!fs::remove(p, ec) && ec) {
            error = "cannot remove " + p.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

bool has_encoder(const std::string& list, const char* name)
{
    return list.find(std::string(" ") + name + " ") != std::string::npos;
}

// Everything the video needs, checked in a second instead of after the whole capture.
bool check_video(const Options& o, VideoPlan& plan, std::string& error)
{
    plan.format = video_format(o.video);
    plan.ffmpeg = find_in_path("ffmpeg");
    if (plan.ffmpeg.empty()) {
        error = "--video needs ffmpeg, which is not installed (not found in PATH); install it (Debian: "
                "apt-get install ffmpeg) or leave out --video";
        return false;
    }
    const std::string encoders = program_output({plan.ffmpeg, "-hide_banner", "-encoders"});
    for (const char* codec : {plan.format->video_codec, plan.format->audio_codec}) {
        if (!has_encoder(encoders, codec)) {
            error = std::string("--video ") + o.video + ": this ffmpeg has no " + codec + " encoder for " +
                    plan.format->extension;
            return false;
        }
    }
    plan.in_place = cli::write_directly(o.video);
    plan.partial = plan.in_place ? o.video : cli::temporary_name(o.video);
    // Creating the file now shows that its folder exists and takes files.
    const int fd = ::open(plan.partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = cli::system_error("cannot write " + o.video, errno);
        return false;
    }
    ::close(fd);
    plan.video_only = cli::temporary_name((fs::path(o.out) / "video-only.mkv").string());
    plan.log = (fs::path(o.out) / "ffmpeg.log").string();
    std::ofstream(plan.log, std::ios::trunc).close();
    return true;
}

// Everything one capture run carries from frame to frame.
struct Run {
    const Options& o;
    fs::path dir;
    VideoPlan video;
    core::OfflineRun engine;

    // audio
    std::vector<int16_t> pending;  // rendered before the first written frame
    int64_t pending_start = 0;     // sample index of pending[0]
    cli::WavWriter wav;

    // frames
    bool writing = false;
    int64_t first_frame = 0, last_frame = -1;  // the frames written
    int32_t first_position = 0, last_position = 0;
    int32_t first_ms = 0;                      // the first written frame's elapsed_ms
    const core::TargetEnd end = core::target_end(o.to);
    std::vector<TimedText> chapters;           // the scenes of the frames written
    cli::OutputFile tsv;
    uint64_t tsv_whole = 0;  // bytes of frames.tsv up to its last whole line
    std::array<uint8_t, base::screen_bytes> screen{};
    std::vector<uint8_t> rgb;
    PipedProgram encoder;
    std::string error;

    // flashes
    std::unique_ptr<FlashReport> flashes;  // with --flash-report
    cli::OutputFile flash_file;
    cli::OutputFile captions_file;         // with --captions

    // progress
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point shown{};
    bool tty = isatty(STDERR_FILENO) != 0;

    explicit Run(const Options& options) : o(options), dir(options.out)
    {
        engine.fps = options.fps;
        engine.context = this;
        engine.audio_out = [](void* context, std::span<const int16_t> block) {
            static_cast<Run*>(context)->take_audio(block);
        };
    }

    int64_t written() const { return last_frame - first_frame + 1; }
    int64_t rendered() const { return core::offline_rendered(engine); }

    void fail(const std::string& message)
    {
        if (error.empty()) error = message;
    }

    void take_audio(std::span<const int16_t> block)
    {
        if (writing) {
            if (!wav.append(block)) fail(wav.error());
        } else {
            pending.insert(pending.end(), block.begin(), block.end());
        }
    }

    // Samples before `first` can no longer be heard in any written frame.
    void drop_pending_before(int64_t first)
    {
        int64_t n = std::clamp<int64_t>(first - pending_start, 0, static_cast<int64_t>(pending.size()));
        pending.erase(pending.begin(), pending.begin() + n);
        pending_start += n;
    }

    bool open_files()
    {
        std::string message;
        if (!tsv.open((dir / "frames.tsv").string(), cli::OutputFile::direct, message) ||
            !wav.open((dir / "audio.wav").string(), cli::OutputFile::direct, sample_rate, 16,
                      cli::WavWriter::unknown_length, message)) {
            fail(message);
            return false;
        }
        if (!o.video.empty()) {
            const std::vector<std::string> args =
                ffmpeg_encode_args(video.ffmpeg, *video.format, base::screen_width * o.scale,
                                   base::screen_height * o.scale, o.fps, o.crf, o.preset, video.video_only);
            if (!encoder.start(args, video.log, message)) {
                fail(message);
                return false;
            }
        }
        return true;
    }

    // Whether the frame just drawn is the first to write: the frame on screen at a time, or the
    // first at or above a position.
    bool reached_from() const
    {
        using K = core::Target::Kind;
        switch (o.from.kind) {
        case K::time: return core::frame_elapsed_ms(engine.frame + 1, o.fps) > o.from.ms;
        case K::position: return engine.position >= o.from.position;
        case K::scene: return engine.position >= o.from.scene->range.first;
        case K::none: break;
        }
        return true;
    }

    void start_writing()
    {
        writing = true;
        first_frame = engine.frame;
        first_position = engine.position;
        first_ms = engine.elapsed_ms;
        drop_pending_before(core::sample_at_ms(engine.elapsed_ms));
        if (!wav.append(pending)) fail(wav.error());
        pending.clear();
    }

    void write_png(std::span<const uint8_t> palette)
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%05lld.png", static_cast<long long>(engine.frame));
        const std::string path = (dir / name).string();
        const std::string temporary = cli::temporary_name(path);
        std::string message;
        errno = 0;
        if (!tools::write_png_indexed(temporary, base::screen_width, base::screen_height, screen, palette, o.scale,
                                     message)) {
            const int cause = errno;
            std::remove(temporary.c_str());
            fail(cause != 0 ? cli::system_error("cannot write " + path, cause) : message);
            return;
        }
        if (!cli::rename_into_place(temporary, path, message)) fail(message);
    }

    void write_video_frame(std::span<const uint8_t> palette)
    {
        const int32_t w = base::screen_width * o.scale;
        const int32_t h = base::screen_height * o.scale;
        rgb.resize(static_cast<size_t>(w) * h * 3);
        uint8_t* out = rgb.data();
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* row = screen.data() + (y / o.scale) * base::screen_width;
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* c = palette.data() + row[x / o.scale] * 3;
                *out++ = c[0];
                *out++ = c[1];
                *out++ = c[2];
            }
        }
        if (!encoder.write(rgb.data(), rgb.size()) && !cli::interrupted())
            fail("ffmpeg stopped taking frames: " + last_log_line(video.log) + " (its log: " + video.log + ")");
    }

    // The PNG first, then the frame's line: frames.tsv lists only frames that are on disk.
    void write_frame(std::span<const uint8_t> frame_pixels, const core::PaletteBytes& palette)
    {
        core::present_rows(screen, frame_pixels);
        if (!o.no_frames) write_png(palette);
        if (!o.video.empty() && error.empty()) write_video_frame(palette);
        if (!error.empty()) return;
        char line[64];
        const int n = std::snprintf(line, sizeof line, "%lld\t%d\t%d\n", static_cast<long long>(engine.frame),
                                    engine.elapsed_ms, engine.position);
        if (!tsv.write(line, static_cast<std::size_t>(n))) {
            fail(tsv.error());
            return;
        }
        tsv_whole = tsv.written();
        last_frame = engine.frame;
        last_position = engine.position;
        // A chapter for every scene window the frames pass through, named after it.
        const core::SceneWindowInfo* w = core::window_at(engine.position);
        const char* scene = w ? w->name : "end";
        if (chapters.empty() || chapters.back().text != scene) chapters.push_back({engine.elapsed_ms - first_ms, 0, scene});
    }

    void show_progress(bool last)
    {
        auto now = std::chrono::steady_clock::now();
        auto every = tty ? std::chrono::milliseconds(250) : std::chrono::milliseconds(10000);
        if (!last && now - shown < every) return;
        shown = now;
        double wall = std::chrono::duration<double>(now - started).count();
        std::string text = progress_text(engine.position, end.position, engine.elapsed_ms, end_ms(), engine.frame + 1, wall);
        std::fprintf(stderr, tty ? "\r%s%s" : "%s%s\n", text.c_str(), tty && last ? "\n" : "");
        std::fflush(stderr);
    }

    // A capture at 50 frames a second from --from starts at the compiled-in snapshot nearest
    // before it instead of drawing every frame from the demo's start: the snapshots are those of
    // this very run. The last buffer rendered before the snapshot holds the first frame's sound.
    // (At another rate the frames before are those of another run; the reduced-flash mode and the
    // flash report look at every frame from the start.)
    void start_near_from()
    {
        const core::SnapshotStore& store = tools::compiled_snapshots();
        if (o.fps != core::seek_fps || o.reduce_flashing || !o.flash_report.empty() || !store.complete) return;
        const int64_t frame = core::target_start_frame(store, o.from);
        // A run whose end comes before its start writes nothing: it is drawn to its end instead.
        if (frame < core::snapshot_interval || store.positions[static_cast<size_t>(frame)] > end.position ||
            core::frame_elapsed_ms(frame, o.fps) > end.ms)
            return;
        if (!core::snapshot_restore(store, static_cast<size_t>(frame / core::snapshot_interval), engine)) return;
        pending.assign(engine.block.begin(), engine.block.end());
        pending_start = (engine.callbacks - 1) * core::offline_buffer_samples;
        started_at_ms = engine.elapsed_ms + 1000 / o.fps;
    }
    int64_t started_at_ms = -1;  // the time of the snapshot the run started from, if it did

    // One frame: drawn, then written from --from on; true when the run ends after it.
    bool step()
    {
        std::span<const uint8_t> pixels = core::offline_next_frame(engine);
        const core::PaletteBytes* palette = &core::screen_palette();
        // The reduced-flash mode sees every frame from the start, so that a capture from --from
        // shows what a whole one shows there.
        if (o.reduce_flashing) {
            const core::ShownFrame shown = core::flash_guard(pixels, *palette, engine.position, engine.elapsed_ms);
            pixels = shown.pixels;
            palette = shown.palette;
        }
        if (!writing && reached_from()) start_writing();
        if (writing && error.empty())
            write_frame(pixels, *palette);
        if (flashes) flashes->add(pixels, *palette, engine.elapsed_ms, writing && last_frame == engine.frame);
        else if (!writing)
            drop_pending_before(core::sample_at_ms(engine.elapsed_ms));
        const bool past = engine.position > end.position || engine.elapsed_ms > end.ms ||
                          (writing && o.seconds > 0 && engine.elapsed_ms >= end_ms());
        const bool ends = core::offline_finished(engine) || past || !error.empty() || cli::interrupted();
        show_progress(ends);
        return ends;
    }

    // The time limit of --seconds once writing started (from the first frame written), or of a
    // --to time; -1 for none.
    int64_t end_ms() const
    {
        if (o.seconds > 0 && writing) return first_ms + static_cast<int64_t>(o.seconds * 1000 + 0.5);
        return end.ms == core::TargetEnd{}.ms ? -1 : end.ms;
    }

    // frames.tsv and audio.wav end with the last frame written, whatever stopped the run: the
    // lines of the frames on disk, and their sound up to at most one frame past the last one.
    void finish_files(bool complete)
    {
        // The sound has to last as long as the last frame is shown.
        if (complete && written() > 0) core::offline_finish_sound(engine, last_frame);
        const SampleRange range = audio_for_frames(first_frame, last_frame, o.fps, rendered());
        wav.keep_first(static_cast<uint64_t>(range.end - range.begin));
        std::string message;
        if (!wav.finish(message)) fail(message);
        tsv.truncate(tsv_whole);
        if (!tsv.commit(message)) fail(message);
    }

    // --flash-report: the file opened (under its temporary name) before the first frame, so that
    // a path that cannot be written fails at once.
    bool open_flash_report(std::string& message)
    {
        flashes = std::make_unique<FlashReport>();
        return flash_file.open(o.flash_report, cli::OutputFile::atomic, message);
    }

    // The report describes a finished capture only; any other run leaves no report.
    void finish_flash_report(bool complete)
    {
        if (!complete || written() <= 0) {
            flash_file.discard();
            return;
        }
        const std::string text = flash_report_text(flashes->seconds());
        std::string message;
        if (!flash_file.write(text.data(), text.size()) || !flash_file.commit(message))
            fail(message.empty() ? flash_file.error() : message);
    }

    // Encodes what the encoder was given and muxes it with audio.wav into the video, renamed
    // into place only once ffmpeg has succeeded.
    // The recording's length: up to the end of the last frame's time on screen.
    int64_t recorded_ms() const { return core::frame_elapsed_ms(last_frame + 1, o.fps) - first_ms; }

    // The chapters as an ffmpeg metadata file beside the video; its path, or empty.
    std::string write_chapters()
    {
        if (chapters.empty()) return {};
        for (size_t i = 0; i < chapters.size(); ++i)
            chapters[i].end_ms = i + 1 < chapters.size() ? chapters[i + 1].start_ms : recorded_ms();
        const std::string path = video.video_only + ".chapters.txt";
        std::FILE* f = std::fopen(path.c_str(), "w");
        const std::string text = ffmetadata_text(chapters);
        const bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (f && std::fclose(f) != 0) return {};
        return ok ? path : std::string();
    }

    // --captions: the file opened (under its temporary name) before the first frame, so that a
    // path that cannot be written fails at once.
    bool open_captions(std::string& message) { return captions_file.open(o.captions, cli::OutputFile::atomic, message); }

    // Every caption cue that runs during the frames written, with its times from the first
    // frame's, cut to the recording.
    void finish_captions(bool complete)
    {
        if (!complete || written() <= 0) {
            captions_file.discard();
            return;
        }
        std::vector<TimedText> cues;
        const scenes::CaptionLines started = scenes::captions_started();
        for (int32_t i = 0; i < started.count; ++i) {
            const scenes::CaptionLine& c = started.lines[static_cast<size_t>(i)];
            const int64_t start = std::max<int64_t>(0, c.start_ms - first_ms);
            const int64_t stop = std::min<int64_t>(recorded_ms(), c.end_ms - first_ms);
            if (stop > start) cues.push_back({start, stop, assets::caption_texts[c.strip]});
        }
        std::sort(cues.begin(), cues.end(), [](const TimedText& a, const TimedText& b) { return a.start_ms < b.start_ms; });
        const std::string text = webvtt_text(cues);
        std::string message;
        if (!captions_file.write(text.data(), text.size()) || !captions_file.commit(message))
            fail(message.empty() ? captions_file.error() : message);
    }

    void finish_video(bool complete)
    {
        std::error_code ec;
        const std::string chapter_file = complete && written() > 0 ? write_chapters() : std::string();
        if (!complete || written() == 0) {
            encoder.stop();
        } else if (encoder.finish() != 0) {
            fail("ffmpeg could not encode the frames: " + last_log_line(video.log) + " (its log: " + video.log + ")");
        } else if (run_program(ffmpeg_mux_args(video.ffmpeg, *video.format, video.video_only,
                                               (dir / "audio.wav").string(), video.partial, chapter_file),
                               video.log) != 0) {
            if (!cli::interrupted())
                fail("ffmpeg could not write " + o.video + ": " + last_log_line(video.log) + " (its log: " +
                     video.log + ")");
        } else if (!video.in_place && !cli::interrupted()) {
            std::string message;
            if (cli::rename_into_place(video.partial, o.video, message))
                video.partial.clear();
            else
                fail(message);
        } else if (video.in_place) {
            video.partial.clear();
        }
        fs::remove(video.video_only, ec);
        if (!chapter_file.empty()) fs::remove(chapter_file, ec);
        if (!video.in_place && !video.partial.empty()) fs::remove(video.partial, ec);
    }
};

int report(const Run& r)
{
    const Options& o = r.o;
    if (cli::interrupted()) {
        std::fprintf(stderr, "morlavex-capture: interrupted; %s holds the %lld frames written, with their audio\n",
                     o.out.c_str(), static_cast<long long>(std::max<int64_t>(r.written(), 0)));
        return cli::interrupted_status();
    }
    if (!r.error.empty()) return cli::failure(tool, r.error);
    if (r.written() <= 0) return cli::failure(tool, "no frame reached " + core::target_text(o.from) + " before the end");
    std::fprintf(stderr, "morlavex-capture: %lld frames (positions %d to %d), %.2f s of audio in %s\n",
                 static_cast<long long>(r.written()), r.first_position, r.last_position,
                 static_cast<double>(r.wav.samples()) / sample_rate, o.out.c_str());
    if (!o.video.empty()) std::fprintf(stderr, "morlavex-capture: video in %s\n", o.video.c_str());
    if (r.started_at_ms >= 0)
        std::fprintf(stderr, "morlavex-capture: started from the snapshot at %s, not from the demo's start\n",
                     core::target_text({core::Target::Kind::time, r.started_at_ms}).c_str());
    if (o.reduce_flashing)
        std::fprintf(stderr, "morlavex-capture: reduced flashing: %lld of the %lld frames computed were eased\n",
                     static_cast<long long>(core::flash_guard_eased_frames()),
                     static_cast<long long>(r.engine.frame + 1));
    if (r.flashes)
        std::fprintf(stderr, "morlavex-capture: flashes in %s: %s\n", o.flash_report.c_str(),
                     flash_summary(r.flashes->seconds()).c_str());
    return cli::exit_ok;
}

}  // namespace

int run(const Options& o)
{
    std::string error;
    if (!prepare_directory(o, error)) return cli::failure(tool, error);
    Run r(o);
    if (!o.video.empty() && !check_video(o, r.video, error)) return cli::failure(tool, error);
    if (!o.flash_report.empty() && !r.open_flash_report(error)) return cli::failure(tool, error);
    if (!o.captions.empty() && !r.open_captions(error)) return cli::failure(tool, error);
    std::signal(SIGPIPE, SIG_IGN);  // a failed ffmpeg shows as a write error instead
    cli::catch_interrupts();

    if (r.open_files()) {
        core::offline_start(r.engine);
        core::flash_guard_reset();
        r.start_near_from();
        while (!r.step()) {
        }
    }
    const bool complete = r.error.empty() && !cli::interrupted();
    r.finish_files(complete);
    if (!o.video.empty()) r.finish_video(complete && r.error.empty());
    if (r.flashes) r.finish_flash_report(complete && r.error.empty());
    if (!o.captions.empty()) r.finish_captions(complete && r.error.empty());
    return report(r);
}

}  // namespace capture
