// morlavex-capture's run: the demo drawn with exact clocks, its frames, sound, list of frames,
// video, captions and flash report written, and what happened said in a few lines.
#include "tools/capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

#include "base/frame.h"
#include "core/flash_guard.h"
#include "core/frame.h"
#include "core/seek.h"
#include "core/video.h"
#include "host/pixels.h"
#include "host/png_writer.h"
#include "host/snapshot_data.h"
#include "scenes/captions.h"
#include "tools/flash_report.h"

namespace capture {

namespace fs = std::filesystem;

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

// "1 frame", "2 frames".
std::string frames_text(int64_t n)
{
    return std::to_string(n) + (n == 1 ? " frame" : " frames");
}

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
        error = o.out + " already holds " + frames_text(static_cast<int64_t>(old.size())) +
                " of an earlier capture (frame_*.png); choose another --out, or add --force to "
                "replace " + (old.size() == 1 ? "it" : "them");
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
        if (!host::write_png_indexed(temporary, base::screen_width, base::screen_height, screen, palette, o.scale,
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
        host::scale_pixels(screen.data(), base::screen_width, base::screen_height, host::rgb_colours(palette), o.scale,
                           reinterpret_cast<host::Rgb*>(rgb.data()), static_cast<size_t>(w) * 3);
        if (!encoder.write(rgb.data(), rgb.size()) && !cli::interrupted())
            fail("ffmpeg stopped taking frames: " + failure_cause(video.log) + " (its log: " + video.log + ")");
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
        // A chapter for every scene window the frames pass through, named after it; the demo's
        // last frame, past the last window, ends the last chapter rather than making one of its own.
        const core::SceneWindowInfo* w = core::window_at(engine.position);
        if (w && (chapters.empty() || chapters.back().text != w->name))
            chapters.push_back({engine.elapsed_ms - first_ms, 0, w->name});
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
        const core::SnapshotStore& store = host::compiled_snapshots();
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
        // --seconds S: the frames that start within S seconds of the first one, S x fps of them.
        const bool past = engine.position > end.position || engine.elapsed_ms > end.ms ||
                          (writing && o.seconds > 0 && core::frame_elapsed_ms(engine.frame + 1, o.fps) >= end_ms());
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

    // The recording's length: up to the end of the last frame's time on screen.
    int64_t recorded_ms() const { return core::frame_elapsed_ms(last_frame + 1, o.fps) - first_ms; }

    // A file that goes into the video, beside the video-only file; its path, or empty when there
    // is nothing to write or it cannot be written.
    std::string write_video_input(const char* suffix, const std::string& text)
    {
        const std::string path = video.video_only + suffix;
        std::FILE* f = std::fopen(path.c_str(), "w");
        const bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (f && std::fclose(f) != 0) return {};
        return ok ? path : std::string();
    }

    // The chapters as an ffmpeg metadata file; its path, or empty.
    std::string write_chapters()
    {
        if (chapters.empty()) return {};
        for (size_t i = 0; i < chapters.size(); ++i)
            chapters[i].end_ms = i + 1 < chapters.size() ? chapters[i + 1].start_ms : recorded_ms();
        return write_video_input(".chapters.txt", ffmetadata_text(chapters));
    }

    // Every caption cue that runs during the frames written, with its times from the first
    // frame's, cut to the recording.
    std::vector<TimedText> caption_cues() const
    {
        std::vector<TimedText> cues;
        const scenes::CaptionLines lines = scenes::captions_during(first_ms, first_ms + static_cast<int32_t>(recorded_ms()));
        for (int32_t i = 0; i < lines.count; ++i) {
            const scenes::CaptionLine& c = lines.lines[static_cast<size_t>(i)];
            cues.push_back({c.start_ms - first_ms, c.end_ms - first_ms, c.text});
        }
        return cues;
    }

    // --captions: the file opened (under its temporary name) before the first frame, so that a
    // path that cannot be written fails at once.
    bool open_captions(std::string& message) { return captions_file.open(o.captions, cli::OutputFile::atomic, message); }

    void finish_captions(bool complete)
    {
        if (!complete || written() <= 0) {
            captions_file.discard();
            return;
        }
        const std::string text = webvtt_text(caption_cues());
        std::string message;
        if (!captions_file.write(text.data(), text.size()) || !captions_file.commit(message))
            fail(message.empty() ? captions_file.error() : message);
    }

    // Encodes what the encoder was given and muxes it with audio.wav, the chapters and the
    // captions into the video, renamed into place only once ffmpeg has succeeded.
    void finish_video(bool complete)
    {
        std::error_code ec;
        MuxInputs inputs{video.video_only, (dir / "audio.wav").string(), {}, {}, "Morlavex"};
        if (complete && written() > 0) {
            inputs.chapters = write_chapters();
            const std::vector<TimedText> cues = caption_cues();
            if (!cues.empty()) inputs.captions = write_video_input(".captions.vtt", webvtt_text(cues));
        }
        if (!complete || written() == 0) {
            encoder.stop();
        } else if (encoder.finish() != 0) {
            fail("ffmpeg could not encode the frames: " + failure_cause(video.log) + " (its log: " + video.log + ")");
        } else if (run_program(ffmpeg_mux_args(video.ffmpeg, *video.format, inputs, video.partial), video.log) != 0 ||
                   !system_error_in_log(video.log).empty()) {
            if (!cli::interrupted())
                fail("ffmpeg could not write " + o.video + ": " + failure_cause(video.log) + " (its log: " +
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
        if (!inputs.chapters.empty()) fs::remove(inputs.chapters, ec);
        if (!inputs.captions.empty()) fs::remove(inputs.captions, ec);
        if (!video.in_place && !video.partial.empty()) fs::remove(video.partial, ec);
    }
};

int report(const Run& r)
{
    const Options& o = r.o;
    if (cli::interrupted()) {
        const int64_t written = std::max<int64_t>(r.written(), 0);
        if (o.no_frames)
            std::fprintf(stderr, "morlavex-capture: interrupted; %s holds frames.tsv and audio.wav of the %s computed\n",
                         o.out.c_str(), frames_text(written).c_str());
        else
            std::fprintf(stderr, "morlavex-capture: interrupted; %s holds the %s written, with their audio\n",
                         o.out.c_str(), frames_text(written).c_str());
        return cli::interrupted_status();
    }
    if (!r.error.empty()) return cli::failure(tool, r.error);
    if (r.written() <= 0) return cli::failure(tool, "no frame reached " + core::target_text(o.from) + " before the end");
    std::fprintf(stderr, "morlavex-capture: %s (positions %d to %d), %.2f s of audio in %s\n",
                 frames_text(r.written()).c_str(), r.first_position, r.last_position,
                 static_cast<double>(r.wav.samples()) / sample_rate, o.out.c_str());
    if (!o.video.empty()) std::fprintf(stderr, "morlavex-capture: video in %s\n", o.video.c_str());
    if (r.started_at_ms >= 0)
        std::fprintf(stderr, "morlavex-capture: started from the snapshot at %s, not from the demo's start\n",
                     core::target_text({core::Target::Kind::time, r.started_at_ms}).c_str());
    if (o.reduce_flashing)
        std::fprintf(stderr, "morlavex-capture: reduced flashing: %lld of the %s computed were eased\n",
                     static_cast<long long>(core::flash_guard_eased_frames()),
                     frames_text(r.engine.frame + 1).c_str());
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
