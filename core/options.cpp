// The demo's command line: what a user can ask of the program besides the plain run.
#include "core/options.h"

#include "base/parse.h"
#include "core/args.h"
#include "core/timeline.h"

namespace core {

const char* const demo_usage_line =
    "Usage: morlavex [--fullscreen | --window] [--scale N] [--from POS] [--to POS] [--loop] [--mute] "
    "[--paused] [--reduce-flashing] [--help] [--version]";

const char* const flash_notice =
    "Photosensitivity warning: the demo flashes, in places more than three times a second, which\n"
    "may trigger seizures in people with photosensitive epilepsy. --reduce-flashing keeps every\n"
    "second to at most three flashes.";

bool parse_position(std::string_view text, int32_t& position, bool scene_end)
{
    if (base::parse_int<int32_t>(text, 0, last_position, position)) return true;
    const SceneWindowInfo* w = window_named(text);
    if (!w) return false;
    position = scene_end ? w->range.last() : w->range.first;
    return true;
}

OptionsResult parse_demo_options(int argc, const char* const* argv, DemoOptions& o, std::string& error)
{
    Args args(argc, argv);
    std::string value;
    while (args.next()) {
        const std::string_view arg = args.name();
        const bool takes_value = arg == "--scale" || arg == "--from" || arg == "--to";
        if (takes_value ? !args.value(value, error) : !args.no_value(error)) return OptionsResult::usage_error;
        if (arg == "-h" || arg == "--help") return OptionsResult::help;
        if (arg == "--version") return OptionsResult::version;
        if (arg == "--fullscreen") {
            o.screen = ScreenMode::fullscreen;
        } else if (arg == "--window") {
            o.screen = ScreenMode::window;
        } else if (arg == "--loop") {
            o.loop = true;
        } else if (arg == "--mute") {
            o.mute = true;
        } else if (arg == "--paused") {
            o.paused = true;
        } else if (arg == "--reduce-flashing") {
            o.reduce_flashing = true;
        } else if (arg == "--scale") {
            if (!whole_number<int32_t>(arg, value, 1, 8, o.scale, error)) return OptionsResult::usage_error;
        } else if (arg == "--from" || arg == "--to") {
            int32_t p = 0;
            if (!parse_position(value, p, arg == "--to")) {
                error = std::string(arg) + " " + value +
                        ": must be a position from 0 to 2999 or a scene name (see --help)";
                return OptionsResult::usage_error;
            }
            (arg == "--from" ? o.from : o.to) = p;
        } else {
            error = "unknown option " + std::string(arg);
            return OptionsResult::usage_error;
        }
    }
    if (o.from > o.to) {
        error = "--from " + std::to_string(o.from) + " is after --to " + std::to_string(o.to);
        return OptionsResult::usage_error;
    }
    return OptionsResult::run;
}

std::string demo_help_text()
{
    std::string text = std::string(demo_usage_line) + "\n\n" +
                       "Plays the Morlavex demo in a window, with its music.\n\n" + flash_notice + "\n\n"
                       "  --fullscreen   start in full screen\n"
                       "  --window       start in a window (the default)\n"
                       "  --scale N      window size as N times 320x240 (default: the largest that fits\n"
                       "                 the desktop, at most 3); SDL12COMPAT_WINDOW_SCALING set in the\n"
                       "                 environment wins\n"
                       "  --from POS     start at music position POS (0 to 2999) or at a scene: picture and\n"
                       "                 sound are exactly those of a run watched from the start\n"
                       "  --to POS       end after the first frame above POS (a scene: at its end)\n"
                       "  --loop         start again from the beginning (or from --from) at the end\n"
                       "  --mute         open no sound device; the music's clock runs on a timer\n"
                       "  --paused       start paused on the first frame\n"
                       "  --reduce-flashing  at most three flashes in any second: where a second\n"
                       "                     would hold more, blackouts become a short dimming and\n"
                       "                     sudden brightness is held back a few frames\n"
                       "  --help         this text\n"
                       "  --version      the version\n\n"
                       "Scenes for --from and --to:";
    for (const SceneWindowInfo& w : scene_windows())
        text += "\n  " + std::string(w.name) + std::string(12 - std::string_view(w.name).size(), ' ') +
                std::to_string(w.range.first) + "-" + std::to_string(w.range.last());
    text +=
        "\n\nKeys: Escape or Q quit; Space pause; Left and Right previous and next scene; + and - volume;\n"
        "Page Up and Page Down CPU clock (handheld); F11 or Alt+Enter full screen; F12 screenshot.\n";
    return text;
}

}  // namespace core
