// morlavex-capture's command line: what a run is asked to do.
#pragma once
#include <cstdint>
#include <string>

#include "core/target.h"
#include "tools/cli.h"
#include "tools/ffmpeg.h"

namespace capture {

extern const cli::Tool tool;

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

}  // namespace capture
