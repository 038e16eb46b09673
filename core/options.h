// The demo's command line: what a user can ask of the program besides the plain run.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/target.h"

namespace core {

enum class ScreenMode { unset, window, fullscreen };

// The av offset the window takes when none is given: what the sound system adds beyond SDL's own
// buffer, which SDL does not tell (see the README).
constexpr int32_t default_av_offset_ms = 30;
constexpr int32_t max_av_offset_ms = 1000;

struct DemoOptions {
    ScreenMode screen = ScreenMode::unset;
    int32_t scale = 0;   // 0: the largest whole scale that fits the desktop, at most 3
    bool stretch = false;  // full screen filled (4:3 kept) instead of the largest whole scale
    Target from;         // none: from the start, live
    Target to;           // none: to the demo's end
    bool loop = false;   // start again (from `from`, or the start) instead of ending
    bool mute = false;   // no sound device: the music's clock runs on the clock of the system
    bool paused = false; // the first frame stays on the screen until Space
    bool reduce_flashing = false;  // frames shown through the flash guard (core/flash_guard.h)
    bool no_notice = false;        // no photosensitivity notice before the demo, whatever was chosen
    int32_t av_offset_ms = default_av_offset_ms;  // the sound arrives this much later than handed over
#ifdef MORLAVEX_HANDHELD
    bool in_step = false;  // frames drawn for the sample heard (--in-step), not where the mixer is
#else
    bool in_step = true;
#endif
};

enum class OptionsResult { run, help, version, usage_error };

// Reads argv[1 ..]; on usage_error `error` says which option and why, in one line.
OptionsResult parse_demo_options(int argc, const char* const* argv, DemoOptions& options, std::string& error);

extern const char* const demo_usage_line;

// The photosensitivity warning, as --help and the documentation give it.
extern const char* const flash_notice;

// The --help text: the usage line, every option, the scene names and the keys.
std::string demo_help_text();

}  // namespace core
