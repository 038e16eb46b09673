// The viewer's keys, the same in the window and in the page: what each one asks of the session.
// The browser's names for keys (KeyboardEvent.key) are the names here; the window names its keys
// the same way before looking them up.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

enum class Action : uint8_t {
    none,
    quit,
    pause,            // pause and resume
    previous_scene,
    next_scene,
    seconds_back,     // seek_step_ms earlier
    seconds_forward,
    frame_back,       // while paused: the frame before, at 50 frames a second
    frame_forward,
    to_start,
    to_tenth,         // arg 0 .. 9: that many tenths into the demo
    volume_up,
    volume_down,
    clock_up,         // the handheld's CPU clock
    clock_down,
    av_offset_down,   // the sound taken as arriving av_offset_step_ms sooner (the picture earlier)
    av_offset_up,     // ... later (the picture waits longer for it)
    display,          // the on-screen display: always on, or only after a key and while paused
    captions,         // the captions as text
    fullscreen,
    screenshot,       // the window: the screen as shown to a PNG file
    to_frame,         // arg: a frame of the 50 fps run (the page's scrubber and links; no key)
};

constexpr int32_t seek_step_ms = 5000;
constexpr int32_t av_offset_step_ms = 10;

struct KeyBinding {
    const char* key;  // KeyboardEvent.key; letters in lower case match either case
    bool shift;       // only with Shift held (a binding without it matches either way)
    Action action;
    int32_t arg;
};

// An action's name, as the page's script receives it: "fullscreen", "captions", ...
const char* action_name(Action action);

// The action of a key, and its argument; Action::none for a key that does nothing.
Action action_for_key(std::string_view key, bool shift, int32_t& arg);

// The keys for --help, the man page and the page: one line per action, "  Space, K   pause and
// resume", as the table gives them. The page's list leaves out the keys that do nothing there
// (the display, screenshots, the handheld's clock).
enum class KeyHost : uint8_t { window, page };
std::string keys_help_text(KeyHost host = KeyHost::window);

}  // namespace core
