// The demo's command line: what a user can ask of the program besides the plain run.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

enum class ScreenMode { unset, window, fullscreen };

struct DemoOptions {
    ScreenMode screen = ScreenMode::unset;
    int32_t scale = 0;   // 0: the largest whole scale that fits the desktop, at most 3
    int32_t from = -1;   // -1: from the start, live; else the first frame at or above this position
    int32_t to = 2999;   // the run ends after the first frame above this position
    bool loop = false;   // start again (from `from`, or the start) instead of ending
    bool mute = false;   // no sound device: the replayer runs on a timer
    bool paused = false; // the first frame stays on the screen until Space
    bool reduce_flashing = false;  // frames shown through the flash guard (core/flash_guard.h)
};

enum class OptionsResult { run, help, version, usage_error };

// Reads argv[1 ..]; on usage_error `error` says which option and why, in one line.
OptionsResult parse_demo_options(int argc, const char* const* argv, DemoOptions& options, std::string& error);

// A music position from a number (0 to 2999) or a scene window's name (its first position, or its
// last with scene_end); false when it is neither.
bool parse_position(std::string_view text, int32_t& position, bool scene_end = false);

extern const char* const demo_usage_line;

// The photosensitivity warning, as --help and the documentation give it.
extern const char* const flash_notice;

// The --help text: the usage line, every option, the scene names and the keys.
std::string demo_help_text();

}  // namespace core
