// morlavex-capture: the demo recorded frame-exactly, with the two clocks replaced by exact ones.
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "core/offline.h"
#include "core/timeline.h"

namespace capture {

constexpr int32_t sample_rate = core::offline_sample_rate;
constexpr int32_t end_position = core::last_position;  // the demo ends after the frame above this position

struct Options {
    std::string out;            // output directory
    int32_t fps = 50;
    int32_t from = INT32_MIN;   // frames below this position are computed, not written
    int32_t to = end_position;  // the run ends after the first frame above this position
    int32_t scale = 1;
    std::string video;          // empty: no video
    bool no_frames = false;
    int32_t seconds = -1;       // > 0: also end after the frame at or past this many seconds
};

enum class ParseResult { run, help, usage_error };

// Reads the command line; on usage_error `error` says what was wrong.
ParseResult parse_args(int argc, char** argv, Options& options, std::string& error);

extern const char* const usage_line;

// A 16-bit mono WAV file written as the samples arrive; the sizes are filled in by close().
class WavWriter {
public:
    ~WavWriter();
    bool open(const std::string& path, int32_t rate, std::string& error);
    bool append(std::span<const int16_t> samples);
    bool close(std::string& error);
    int64_t samples() const { return count_; }

private:
    std::FILE* file_ = nullptr;
    int64_t count_ = 0;
    bool failed_ = false;
};

// The ffmpeg command lines: frames of rgb24 from standard input into a video-only file,
// then that video muxed with the WAV into the requested file. The audio codec follows
// the container: AAC for .mp4/.mov/.m4v, FLAC otherwise.
std::vector<std::string> ffmpeg_encode_args(const std::string& ffmpeg, int32_t width,
                                            int32_t height, int32_t fps,
                                            const std::string& video_only);
std::vector<std::string> ffmpeg_mux_args(const std::string& ffmpeg, const std::string& video_only,
                                         const std::string& wav, const std::string& out);

// The full path of an executable found in PATH, or empty.
std::string find_in_path(const std::string& name);

// Starts a program with an argument list (no shell) and waits for it; its exit status,
// or -1 when it could not be started.
int run_program(const std::vector<std::string>& args);

// A program started with an argument list whose standard input is a pipe we write to.
class PipedProgram {
public:
    ~PipedProgram();
    bool start(const std::vector<std::string>& args, std::string& error);
    bool write(const void* data, size_t bytes);
    int finish();  // closes the pipe and waits; the exit status, or -1

private:
    int pid_ = -1;
    int fd_ = -1;
};

// The progress line: a bar, the position, the frames so far and an estimate of the time
// left, from how far the position (or, with a time limit, the clock) has come.
std::string progress_text(int32_t position, int32_t to, int32_t elapsed_ms, int32_t seconds,
                          int64_t frames, double wall_seconds);

// The whole run; returns the process exit status.
int run(const Options& options);

}  // namespace capture
