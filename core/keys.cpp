// The viewer's keys, the same in the window and in the page: what each one asks of the session.
#include "core/keys.h"

#include <iterator>

#include "base/parse.h"

namespace core {

namespace {

// Following common video players where they agree: Space or K pauses, J and L (or Shift with the
// arrows) step seconds, comma and full stop step frames while paused, the digits jump to tenths.
constexpr KeyBinding bindings[] = {
    {"Escape", false, Action::quit, 0},
    {"q", false, Action::quit, 0},
    {" ", false, Action::pause, 0},
    {"k", false, Action::pause, 0},
    {"ArrowLeft", true, Action::seconds_back, 0},
    {"ArrowRight", true, Action::seconds_forward, 0},
    {"ArrowLeft", false, Action::previous_scene, 0},
    {"ArrowRight", false, Action::next_scene, 0},
    {"j", false, Action::seconds_back, 0},
    {"l", false, Action::seconds_forward, 0},
    {",", false, Action::frame_back, 0},
    {".", false, Action::frame_forward, 0},
    {"Home", false, Action::to_start, 0},
    {"0", false, Action::to_tenth, 0},
    {"1", false, Action::to_tenth, 1},
    {"2", false, Action::to_tenth, 2},
    {"3", false, Action::to_tenth, 3},
    {"4", false, Action::to_tenth, 4},
    {"5", false, Action::to_tenth, 5},
    {"6", false, Action::to_tenth, 6},
    {"7", false, Action::to_tenth, 7},
    {"8", false, Action::to_tenth, 8},
    {"9", false, Action::to_tenth, 9},
    {"+", false, Action::volume_up, 0},
    {"=", false, Action::volume_up, 0},
    {"-", false, Action::volume_down, 0},
    {"_", false, Action::volume_down, 0},
    {"PageUp", false, Action::clock_up, 0},
    {"PageDown", false, Action::clock_down, 0},
    {"[", false, Action::av_offset_down, 0},
    {"]", false, Action::av_offset_up, 0},
    {"i", false, Action::display, 0},
    {"r", false, Action::reduce_flashing, 0},
    {"c", false, Action::captions, 0},
    {"f", false, Action::fullscreen, 0},
    {"F11", false, Action::fullscreen, 0},
    {"F12", false, Action::screenshot, 0},
};

// A common pad's buttons, in the window (SDL's numbers) and in the page (the standard mapping) alike:
// the d-pad steps scenes and changes the volume, the shoulders step seconds, A or Start pauses, B
// or Select shows the display, Guide quits. Then the handheld's own buttons, as its SDL numbers
// them: the shoulders change the CPU clock, B and Y quit, its volume keys change the volume.
constexpr ButtonBinding buttons[] = {
    {PadLayout::sdl, 0, "A", Action::pause},
    {PadLayout::sdl, 7, "Start", Action::pause},
    {PadLayout::sdl, hat_left, "D-pad Left", Action::previous_scene},
    {PadLayout::sdl, hat_right, "D-pad Right", Action::next_scene},
    {PadLayout::sdl, 4, "LB", Action::seconds_back},
    {PadLayout::sdl, 5, "RB", Action::seconds_forward},
    {PadLayout::sdl, hat_up, "D-pad Up", Action::volume_up},
    {PadLayout::sdl, hat_down, "D-pad Down", Action::volume_down},
    {PadLayout::sdl, 1, "B", Action::display},
    {PadLayout::sdl, 6, "Select", Action::display},
    {PadLayout::sdl, 8, "Guide", Action::quit},
    {PadLayout::standard, 0, "A", Action::pause},
    {PadLayout::standard, 9, "Start", Action::pause},
    {PadLayout::standard, 14, "D-pad Left", Action::previous_scene},
    {PadLayout::standard, 15, "D-pad Right", Action::next_scene},
    {PadLayout::standard, 4, "LB", Action::seconds_back},
    {PadLayout::standard, 5, "RB", Action::seconds_forward},
    {PadLayout::standard, 12, "D-pad Up", Action::volume_up},
    {PadLayout::standard, 13, "D-pad Down", Action::volume_down},
    {PadLayout::standard, 1, "B", Action::display},
    {PadLayout::standard, 8, "Select", Action::display},
    {PadLayout::standard, 16, "Guide", Action::quit},
    {PadLayout::handheld, 11, "11", Action::clock_up},
    {PadLayout::handheld, 10, "10", Action::clock_down},
    {PadLayout::handheld, 16, "16", Action::volume_up},
    {PadLayout::handheld, 17, "17", Action::volume_down},
    {PadLayout::handheld, 13, "13", Action::quit},
    {PadLayout::handheld, 15, "15", Action::quit},
};

struct ActionHelp {
    Action action;
    const char* what;
    bool in_page = true;  // the key acts in the page too (the window's keys all act in the window)
};

constexpr ActionHelp help[] = {
    {Action::pause, "pause and resume"},
    {Action::previous_scene, "the previous scene / the next scene"},
    {Action::seconds_back, "5 seconds back / forward"},
    {Action::frame_back, "while paused: one frame back / forward (50 frames a second)"},
    {Action::to_start, "the start"},
    {Action::to_tenth, "0 % to 90 % of the demo"},
    {Action::volume_up, "volume up / down"},
    {Action::av_offset_down, "the sound taken as 10 ms sooner / later (picture against sound)"},
    {Action::display, "the on-screen display always on, or only after a key and while paused", false},
    {Action::reduce_flashing, "the reduced-flash mode on / off"},
    {Action::captions, "the captions as text"},
    {Action::fullscreen, "full screen (the window: also Alt+Enter)"},
    {Action::screenshot, "the screen as shown to morlavex-NNNN.png (the window)", false},
    {Action::clock_up, "the CPU clock up / down by 10 MHz (the handheld)", false},
    {Action::quit, "quit"},
};

// The partner shown after a slash in the help: the second of a pair of actions.
constexpr Action partner(Action a)
{
    switch (a) {
    case Action::previous_scene: return Action::next_scene;
    case Action::seconds_back: return Action::seconds_forward;
    case Action::frame_back: return Action::frame_forward;
    case Action::volume_up: return Action::volume_down;
    case Action::av_offset_down: return Action::av_offset_up;
    case Action::clock_up: return Action::clock_down;
    default: return Action::none;
    }
}

// A letter's key in either case; a named key ("Home") exactly.
bool same_key(std::string_view binding, std::string_view key)
{
    return binding.size() == 1 ? base::same_name(key, binding) : binding == key;
}

std::string binding_text(const KeyBinding& b)
{
    const std::string_view k = b.key;
    std::string name = k == " " ? "Space" : k == "ArrowLeft" ? "Left" : k == "ArrowRight" ? "Right" : std::string(k);
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return b.shift ? "Shift+" + name : name;
}

std::string keys_of(Action a)
{
    std::string keys;
    for (const KeyBinding& b : bindings) {
        if (b.action != a) continue;
        if (a == Action::to_tenth && b.arg != 0) continue;  // "0 to 9" below
        if (!keys.empty()) keys += ", ";
        keys += a == Action::to_tenth ? "0 to 9" : binding_text(b);
    }
    return keys;
}

// The buttons of an action for the help: the common pad's (its names are the same in both of its
// layouts) and the handheld's.
std::string buttons_of(Action a)
{
    std::string names;
    for (const ButtonBinding& b : buttons) {
        if (b.action != a || b.layout == PadLayout::standard) continue;
        if (!names.empty()) names += ", ";
        names += b.name;
    }
    return names;
}

void add_help_line(std::string& text, std::string names, const char* what)
{
    text += "  " + names;
    text += std::string(names.size() < 34 ? 34 - names.size() : 1, ' ');
    text += what;
    text += '\n';
}

}  // namespace

Action action_for_button(PadLayout layout, int32_t button)
{
    for (const ButtonBinding& b : buttons) {
        if (b.layout == layout && b.button == button) return b.action;
    }
    return Action::none;
}

const char* action_name(Action action)
{
    switch (action) {
    case Action::none: return "none";
    case Action::quit: return "quit";
    case Action::pause: return "pause";
    case Action::previous_scene: return "previous_scene";
    case Action::next_scene: return "next_scene";
    case Action::seconds_back: return "seconds_back";
    case Action::seconds_forward: return "seconds_forward";
    case Action::frame_back: return "frame_back";
    case Action::frame_forward: return "frame_forward";
    case Action::to_start: return "to_start";
    case Action::to_tenth: return "to_tenth";
    case Action::volume_up: return "volume_up";
    case Action::volume_down: return "volume_down";
    case Action::clock_up: return "clock_up";
    case Action::clock_down: return "clock_down";
    case Action::av_offset_down: return "av_offset_down";
    case Action::av_offset_up: return "av_offset_up";
    case Action::display: return "display";
    case Action::captions: return "captions";
    case Action::fullscreen: return "fullscreen";
    case Action::screenshot: return "screenshot";
    case Action::to_frame: return "to_frame";
    case Action::reduce_flashing: return "reduce_flashing";
    }
    return "none";
}

Action action_for_key(std::string_view key, bool shift, int32_t& arg)
{
    // A binding that needs Shift comes first when Shift is held.
    for (const bool with_shift : {true, false}) {
        if (with_shift && !shift) continue;
        for (const KeyBinding& b : bindings) {
            if (b.shift == with_shift && same_key(b.key, key)) {
                arg = b.arg;
                return b.action;
            }
        }
    }
    arg = 0;
    return Action::none;
}

std::string keys_help_text(KeyHost host)
{
    std::string text;
    for (const ActionHelp& h : help) {
        if (host == KeyHost::page && !h.in_page) continue;
        std::string keys = keys_of(h.action);
        if (const Action p = partner(h.action); p != Action::none) keys += " / " + keys_of(p);
        add_help_line(text, keys, h.what);
    }
    text += "Gamepad (the window: SDL's joystick; the page: the standard mapping; a number is the\n"
            "handheld's own button):\n";
    for (const ActionHelp& h : help) {
        if (host == KeyHost::page && !h.in_page) continue;
        std::string names = buttons_of(h.action);
        if (names.empty()) continue;
        if (const Action p = partner(h.action); p != Action::none) names += " / " + buttons_of(p);
        add_help_line(text, names, h.what);
    }
    return text;
}

}  // namespace core
