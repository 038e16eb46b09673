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
    reduce_flashing,  // the reduced-flash mode on or off, from the frame shown on
};

constexpr int32_t seek_step_ms = 5000;
constexpr int32_t av_offset_step_ms = 10;

struct KeyBinding {
    const char* key;  // KeyboardEvent.key; letters in lower case match either case
    bool shift;       // only with Shift held (a binding without it matches either way)
    Action action;
    int32_t arg;
};

// Gamepads: which numbering of buttons a host reads.
enum class PadLayout : uint8_t {
    handheld,  // SDL joystick 0 as the handheld's SDL numbers its buttons (10, 11, 13, 15, 16, 17 act)
    sdl,       // a common pad through SDL's joystick on Linux: A 0, B 1, X 2, Y 3, LB 4, RB 5,
               // Back/Select 6, Start 7, Guide 8; its d-pad is hat 0 (the hat_* numbers below)
    standard,  // the Gamepad API's standard mapping (the page): A 0, B 1, LB 4, RB 5, Select 8,
               // Start 9, the d-pad 12 to 15 (up, down, left, right), Guide 16
};

// A direction of the SDL layout's hat 0, looked up as a button: 1000 plus SDL's bit for it.
constexpr int32_t hat_up = 1001;
constexpr int32_t hat_right = 1002;
constexpr int32_t hat_down = 1004;
constexpr int32_t hat_left = 1008;

struct ButtonBinding {
    PadLayout layout;
    int32_t button;
    const char* name;  // as the help names it: "A", "D-pad Left", "13" (the handheld's)
    Action action;
};

// The action of a gamepad's button in a layout; Action::none for one that does nothing there.
Action action_for_button(PadLayout layout, int32_t button);

// An action's name, as the page's script receives it: "fullscreen", "captions", ...
const char* action_name(Action action);

// The action of a key, and its argument; Action::none for a key that does nothing.
Action action_for_key(std::string_view key, bool shift, int32_t& arg);

// The keys for --help, the man page and the page: one line per action, "  Space, K   pause and
// resume", as the table gives them; then the gamepad's buttons the same way. The page's list
// leaves out the keys and buttons that do nothing there (the display, screenshots, the handheld's
// clock).
enum class KeyHost : uint8_t { window, page };
std::string keys_help_text(KeyHost host = KeyHost::window);

}  // namespace core
