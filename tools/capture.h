// morlavex-capture: the demo recorded frame-exactly, with the two clocks replaced by exact ones.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/offline.h"
#include "core/target.h"
#include "core/timeline.h"
#include "tools/cli.h"

namespace capture {

constexpr int32_t sample_rate = core::offline_sample_rate;
constexpr int32_t end_position = core::last_position;  // the demo ends after the frame above this position

extern const cli::Tool tool;

// A container the tool can write, and the codecs it gets.
struct VideoFormat {
    const char* extension;    // lower case, with the dot
    const char* muxer;        // ffmpeg's name of the container
    const char* video_codec;  // ffmpeg encoder
    const char* audio_codec;  // ffmpeg encoder
    int32_t max_crf;          // the encoder's quality scale, 0 (best) to max_crf
    int32_t default_crf;
};

// The format of a video file name by its extension (any case), or null.
const VideoFormat* video_format(const std::string& path);
// "x264 presets": ultrafast .. placebo.
bool known_preset(const std::string& name);

struct Options {
    std::string out;            // output directory
    int32_t fps = 50;
    core::Target from;          // where writing starts (none: the first frame)
    core::Target to;            // the run ends after the first frame past it (none: the demo's end)
    int32_t scale = 1;
    std::string video;          // empty: no video
    int32_t crf = -1;           // -1: the format's default
    std::string preset = "veryfast";
    bool no_frames = false;
    bool force = false;         // replace the frames of an earlier capture
    double seconds = -1;        // > 0: also end after the frame this many seconds after the first written
    std::string captions;       // empty: no WebVTT file of the captions
    std::string flash_report;   // empty: no flash report
    bool reduce_flashing = false;  // frames through the flash guard
};

enum class ParseResult { run, help, version, usage_error };

// Reads the command line; on usage_error `error` says which option and why.
ParseResult parse_args(int argc, char** argv, Options& options, std::string& error);

// The ffmpeg command lines: frames of rgb24 from standard input into a video-only Matroska file,
// then that video muxed with the WAV into `out` in the format's container (written under a
// temporary name, hence the explicit container).
std::vector<std::string> ffmpeg_encode_args(const std::string& ffmpeg, const VideoFormat& format, int32_t width,
                                            int32_t height, int32_t fps, int32_t crf, const std::string& preset,
                                            const std::string& video_only);
// With `chapters`, an ffmpeg metadata file whose chapters the video gets.
std::vector<std::string> ffmpeg_mux_args(const std::string& ffmpeg, const VideoFormat& format,
                                         const std::string& video_only, const std::string& wav,
                                         const std::string& out, const std::string& chapters = {});

// A chapter or a caption of a recording: its times from the recording's start, in milliseconds.
struct TimedText {
    int64_t start_ms;
    int64_t end_ms;
    std::string text;
};
// The chapters as an ffmpeg metadata file, and the captions as WebVTT.
std::string ffmetadata_text(const std::vector<TimedText>& chapters);
std::string webvtt_text(const std::vector<TimedText>& cues);

// The full path of an executable found in PATH, or empty.
std::string find_in_path(const std::string& name);

// Starts a program with an argument list (no shell) in its own process group, so that the
// terminal's Ctrl-C reaches only this tool, which then stops it. Its standard error is appended
// to `log` when given. Waits for it; its exit status, or -1 when it could not be started or
// was stopped.
int run_program(const std::vector<std::string>& args, const std::string& log = {});

// The same with a standard input that is a pipe we write to.
class PipedProgram {
public:
    ~PipedProgram();
    bool start(const std::vector<std::string>& args, const std::string& log, std::string& error);
    bool write(const void* data, size_t bytes);
    int finish();  // closes the pipe and waits; the exit status, or -1
    void stop();   // ends the program at once

private:
    int pid_ = -1;
    int fd_ = -1;
};

// The last line of a log that says something, for a one-line summary of a failure.
std::string last_log_line(const std::string& log);

// The progress line: a bar, the position, the frames so far and an estimate of the time
// left, from how far the position (or, with a time limit, the clock) has come; end_ms < 0 for no
// time limit.
std::string progress_text(int32_t position, int32_t to, int32_t elapsed_ms, int64_t end_ms,
                          int64_t frames, double wall_seconds);

// The audio that goes with frames first .. last of a run at fps: from the first frame's moment
// to no more than one frame past the end of the last frame, whatever the callbacks rendered
// beyond; so audio and video end within one frame of each other. `rendered` is the number of
// samples the callbacks produced. Returns the sample range [begin, end).
struct SampleRange {
    int64_t begin;
    int64_t end;
};
SampleRange audio_for_frames(int64_t first, int64_t last, int32_t fps, int64_t rendered);

// The whole run; returns the process exit status.
int run(const Options& options);

}  // namespace capture
