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
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "base/frame.h"
#include "core/frame.h"
#include "core/png_writer.h"
#include "core/video.h"

extern char** environ;

namespace capture {

const char* const usage_line =
    "usage: morlavex-capture --out DIR [--fps N] [--from POS] [--to POS] [--scale N] "
    "[--video FILE] [--no-frames] [--seconds S]";

namespace {

bool parse_int(const std::string& text, int32_t low, int32_t high, int32_t& value)
{
    int32_t v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end || text.empty() || v < low || v > high) return false;
    value = v;
    return true;
}

void put_le(std::FILE* f, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xff), f);
}

void write_wav_header(std::FILE* f, int32_t rate, int64_t samples)
{
    uint32_t data_bytes = static_cast<uint32_t>(std::min<int64_t>(samples * 2, 0xffffffffLL - 36));
    std::fwrite("RIFF", 1, 4, f);
    put_le(f, 36 + data_bytes, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put_le(f, 16, 4);                   // fmt chunk size
    put_le(f, 1, 2);                    // PCM
    put_le(f, 1, 2);                    // mono
    put_le(f, static_cast<uint32_t>(rate), 4);
    put_le(f, static_cast<uint32_t>(rate) * 2, 4);  // bytes per second
    put_le(f, 2, 2);                    // bytes per frame
    put_le(f, 16, 2);                   // bits per sample
    std::fwrite("data", 1, 4, f);
    put_le(f, data_bytes, 4);
}

std::string lower_extension(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::vector<char*> c_args(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Spawn attributes that give the child SIGPIPE's default action back: we ignore it ourselves,
// and an ignored signal would stay ignored across the exec.
struct SpawnAttributes {
    posix_spawnattr_t attr;
    SpawnAttributes()
    {
        posix_spawnattr_init(&attr);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
};

int wait_status(int pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ParseResult parse_args(int argc, char** argv, Options& o, std::string& error)
{
    bool have_out = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inline_value = false;
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inline_value = true;
        }
        if (arg == "-h" || arg == "--help") return ParseResult::help;
        if (arg == "--no-frames") {
            if (inline_value) {
                error = "--no-frames takes no value";
                return ParseResult::usage_error;
            }
            o.no_frames = true;
            continue;
        }
        static constexpr std::array valued{"--out", "--fps", "--from", "--to", "--scale", "--video",
                                           "--seconds"};
        if (std::find(valued.begin(), valued.end(), arg) == valued.end()) {
            error = "unknown option " + arg;
            return ParseResult::usage_error;
        }
        if (!inline_value) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return ParseResult::usage_error;
            }
            value = argv[++i];
        }
        bool ok = true;
        if (arg == "--out") {
            ok = !value.empty();
            o.out = value;
            have_out = ok;
        } else if (arg == "--video") {
            ok = !value.empty();
            o.video = value;
        } else if (arg == "--fps") {
            ok = parse_int(value, 1, 1000, o.fps);
        } else if (arg == "--from") {
            ok = parse_int(value, INT32_MIN, INT32_MAX, o.from);
        } else if (arg == "--to") {
            ok = parse_int(value, INT32_MIN, INT32_MAX, o.to);
        } else if (arg == "--scale") {
            ok = parse_int(value, 1, 16, o.scale);
        } else if (arg == "--seconds") {
            ok = parse_int(value, 1, 1000000, o.seconds);
        }
        if (!ok) {
            error = "bad value for " + arg + ": '" + value + "'";
            return ParseResult::usage_error;
        }
    }
    if (!have_out) {
        error = "--out DIR is required";
        return ParseResult::usage_error;
    }
    if (o.from > o.to) {
        error = "--from is above --to";
        return ParseResult::usage_error;
    }
    return ParseResult::run;
}

// --- WAV ---------------------------------------------------------------------------------

WavWriter::~WavWriter()
{
    if (file_) std::fclose(file_);
}

bool WavWriter::open(const std::string& path, int32_t rate, std::string& error)
{
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    write_wav_header(file_, rate, 0);
    count_ = 0;
    failed_ = false;
    return true;
}

bool WavWriter::append(std::span<const int16_t> samples)
{
    if (!file_) return false;
    std::array<uint8_t, 4096> bytes;
    size_t i = 0;
    while (i < samples.size()) {
        size_t n = std::min(samples.size() - i, bytes.size() / 2);
        for (size_t j = 0; j < n; ++j) {
            uint16_t v = static_cast<uint16_t>(samples[i + j]);
            bytes[j * 2] = static_cast<uint8_t>(v & 0xff);
            bytes[j * 2 + 1] = static_cast<uint8_t>(v >> 8);
        }
        if (std::fwrite(bytes.data(), 2, n, file_) != n) failed_ = true;
        i += n;
    }
    count_ += static_cast<int64_t>(samples.size());
    return !failed_;
}

bool WavWriter::close(std::string& error)
{
    if (!file_) return true;
    // The sizes are known only now: rewrite the header in place.
    std::rewind(file_);
    write_wav_header(file_, sample_rate, count_);
    bool ok = !failed_ && std::ferror(file_) == 0;
    if (std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    if (!ok) error = "cannot write the WAV file";
    return ok;
}

// --- ffmpeg ------------------------------------------------------------------------------

std::vector<std::string> ffmpeg_encode_args(const std::string& ffmpeg, int32_t width,
                                            int32_t height, int32_t fps,
                                            const std::string& video_only)
{
    return {ffmpeg,    "-hide_banner", "-loglevel", "error", "-nostats", "-y",
            "-f",      "rawvideo",     "-pix_fmt",  "rgb24",
            "-s",      std::to_string(width) + "x" + std::to_string(height),
            "-framerate", std::to_string(fps), "-i", "pipe:0",
            "-c:v",    "libx264",      "-preset",   "veryfast", "-crf", "18",
            "-pix_fmt", "yuv420p",     video_only};
}

std::vector<std::string> ffmpeg_mux_args(const std::string& ffmpeg, const std::string& video_only,
                                         const std::string& wav, const std::string& out)
{
    std::string ext = lower_extension(out);
    bool mp4_family = ext == ".mp4" || ext == ".mov" || ext == ".m4v";
    std::vector<std::string> args{ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                  "-i",   video_only,     "-i",        wav,     "-map",     "0:v",
                                  "-map", "1:a",          "-c:v",      "copy"};
    if (mp4_family) {
        for (const char* a : {"-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart"})
            args.emplace_back(a);
    } else {
        args.emplace_back("-c:a");
        args.emplace_back("flac");
    }
    args.push_back(out);
    return args;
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

int run_program(const std::vector<std::string>& args)
{
    std::vector<char*> argv = c_args(args);
    SpawnAttributes attributes;
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, &attributes.attr, argv.data(), environ) != 0) return -1;
    return wait_status(pid);
}

PipedProgram::~PipedProgram()
{
    if (pid_ > 0) finish();
}

bool PipedProgram::start(const std::vector<std::string>& args, std::string& error)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("cannot create a pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    std::vector<char*> argv = c_args(args);
    SpawnAttributes attributes;
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &actions, &attributes.attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        error = "cannot start " + args[0] + ": " + std::strerror(rc);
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
            if (errno == EINTR) continue;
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

// --- progress ----------------------------------------------------------------------------

std::string progress_text(int32_t position, int32_t to, int32_t elapsed_ms, int32_t seconds,
                          int64_t frames, double wall_seconds)
{
    double done = to >= 0 ? static_cast<double>(std::max(position, 0)) / (to + 1.0) : 0.0;
    if (seconds > 0) done = std::max(done, elapsed_ms / (seconds * 1000.0));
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

// --- the run -----------------------------------------------------------------------------

namespace {

// Everything one capture run carries from frame to frame.
struct Run {
    const Options& o;
    std::filesystem::path dir;
    std::string ffmpeg;
    std::string video_only;
    core::OfflineRun engine;

    // audio
    std::vector<int16_t> pending;  // rendered, not yet written (before the first written frame)
    int64_t pending_start = 0;     // sample index of pending[0]
    WavWriter wav;

    // frames
    bool writing = false;
    int64_t written = 0;
    int32_t first_position = 0, last_position = 0;
    std::FILE* tsv = nullptr;
    std::array<uint8_t, base::screen_bytes> screen{};
    std::vector<uint8_t> rgb;
    PipedProgram encoder;
    std::string error;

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

    void take_audio(std::span<const int16_t> block)
    {
        if (writing) {
            if (!wav.append(block) && error.empty()) error = "cannot write audio.wav";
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

    void start_writing()
    {
        writing = true;
        first_position = engine.position;
        drop_pending_before(core::sample_at_ms(engine.elapsed_ms));
        if (!wav.append(pending) && error.empty()) error = "cannot write audio.wav";
        pending.clear();
    }

    void write_frame(std::span<const uint8_t> frame_pixels)
    {
        last_position = engine.position;
        ++written;
        std::fprintf(tsv, "%lld\t%d\t%d\n", static_cast<long long>(engine.frame), engine.elapsed_ms,
                     engine.position);
        core::present_rows(screen, frame_pixels);
        const core::PaletteBytes& palette = core::screen_palette();
        if (!o.no_frames) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%05lld.png", static_cast<long long>(engine.frame));
            std::string png_error;
            if (!core::write_png_indexed((dir / name).string(), base::screen_width, base::screen_height, screen,
                                         palette, o.scale, png_error))
                error = png_error;
        }
        if (!o.video.empty()) {
            int32_t w = base::screen_width * o.scale;
            int32_t h = base::screen_height * o.scale;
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
            if (!encoder.write(rgb.data(), rgb.size()) && error.empty())
                error = "ffmpeg stopped taking frames";
        }
    }

    void show_progress(bool last)
    {
        auto now = std::chrono::steady_clock::now();
        auto every = tty ? std::chrono::milliseconds(250) : std::chrono::milliseconds(10000);
        if (!last && now - shown < every) return;
        shown = now;
        double wall = std::chrono::duration<double>(now - started).count();
        std::string text =
            progress_text(engine.position, o.to, engine.elapsed_ms, o.seconds, engine.frame + 1, wall);
        std::fprintf(stderr, tty ? "\r%s%s" : "%s%s\n", text.c_str(), tty && last ? "\n" : "");
        std::fflush(stderr);
    }

    // One frame: drawn, then written from --from on; true when the run ends after it.
    bool step()
    {
        const std::span<const uint8_t> pixels = core::offline_next_frame(engine);
        if (!writing && engine.position >= o.from) start_writing();
        if (writing)
            write_frame(pixels);
        else
            drop_pending_before(core::sample_at_ms(engine.elapsed_ms));
        const bool time_up = o.seconds > 0 && engine.elapsed_ms >= static_cast<int64_t>(o.seconds) * 1000;
        const bool end = core::offline_finished(engine) || engine.position > o.to || time_up || !error.empty();
        show_progress(end);
        return end;
    }
};

}  // namespace

int run(const Options& o)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(o.out, ec);
    if (ec || !fs::is_directory(o.out)) {
        std::fprintf(stderr, "morlavex-capture: cannot create the directory %s\n", o.out.c_str());
        return 1;
    }
    Run r(o);
    if (!o.video.empty()) {
        r.ffmpeg = find_in_path("ffmpeg");
        if (r.ffmpeg.empty()) {
            std::fprintf(stderr,
                         "morlavex-capture: --video needs ffmpeg, which is not installed (not found "
                         "in PATH); install it (Debian: apt-get install ffmpeg) or leave out --video\n");
            return 1;
        }
    }
    std::signal(SIGPIPE, SIG_IGN);  // a failed ffmpeg shows as a write error instead

    std::string error;
    r.tsv = std::fopen((r.dir / "frames.tsv").c_str(), "w");
    if (!r.tsv) {
        std::fprintf(stderr, "morlavex-capture: cannot create %s\n", (r.dir / "frames.tsv").c_str());
        return 1;
    }
    if (!r.wav.open((r.dir / "audio.wav").string(), sample_rate, error)) {
        std::fprintf(stderr, "morlavex-capture: %s\n", error.c_str());
        return 1;
    }
    if (!o.video.empty()) {
        r.video_only = (r.dir / ".video-only.mkv").string();
        if (!r.encoder.start(ffmpeg_encode_args(r.ffmpeg, base::screen_width * o.scale,
                                                base::screen_height * o.scale, o.fps, r.video_only),
                             error)) {
            std::fprintf(stderr, "morlavex-capture: %s\n", error.c_str());
            return 1;
        }
    }

    core::offline_start(r.engine);
    while (!r.step()) {
    }

    int status = 0;
    bool tsv_failed = std::ferror(r.tsv) != 0;
    if (std::fclose(r.tsv) != 0) tsv_failed = true;
    if (tsv_failed && r.error.empty()) r.error = "cannot write frames.tsv";
    if (!r.wav.close(error)) {
        r.error = error;
    }
    if (!r.error.empty()) {
        std::fprintf(stderr, "morlavex-capture: %s\n", r.error.c_str());
        status = 1;
    }
    if (!o.video.empty()) {
        int encoded = r.encoder.finish();
        if (status == 0 && encoded != 0) {
            std::fprintf(stderr, "morlavex-capture: ffmpeg failed to encode the frames\n");
            status = 1;
        }
        if (status == 0 && r.written > 0) {
            if (run_program(ffmpeg_mux_args(r.ffmpeg, r.video_only, (r.dir / "audio.wav").string(),
                                            o.video)) != 0) {
                std::fprintf(stderr, "morlavex-capture: ffmpeg failed to write %s\n", o.video.c_str());
                status = 1;
            }
        }
        fs::remove(r.video_only, ec);
    }
    if (r.written == 0) {
        std::fprintf(stderr, "morlavex-capture: no frame reached position %d before the end\n", o.from);
        return 1;
    }
    if (status == 0) {
        std::fprintf(stderr,
                     "morlavex-capture: %lld frames (positions %d to %d), %.2f s of audio in %s\n",
                     static_cast<long long>(r.written), r.first_position, r.last_position,
                     static_cast<double>(r.wav.samples()) / sample_rate, o.out.c_str());
        if (!o.video.empty()) std::fprintf(stderr, "morlavex-capture: video in %s\n", o.video.c_str());
    }
    return status;
}

}  // namespace capture
