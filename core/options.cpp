// The demo's command line: what a user can ask of the program besides the plain run.
#include "core/options.h"

#include "core/args.h"
#include "core/keys.h"
#include "core/timeline.h"

namespace core {

const char* const demo_usage_line =
    "Usage: morlavex [--fullscreen | --window] [--scale N] [--stretch] [--from WHERE] [--to WHERE] [--loop] [--mute] "
    "[--paused] [--reduce-flashing] [--no-notice] [--av-offset MS] [--in-step] [--help] [--version]";

const char* const flash_notice =
    "Photosensitivity warning: the demo flashes, in places more than three times a second, which\n"
    "may trigger seizures in people with photosensitive epilepsy. --reduce-flashing keeps every\n"
    "second to at most three flashes.";

namespace {

// A --from or --to target; otherwise `error` names the option, its value and what it must be.
bool target_option(std::string_view option, const std::string& value, Target& target, std::string& error)
{
    // parse_target explains in why what went wrong. The message puts the option and its value in
    // front of that.
    std::string why;
    if (parse_target(value, target, why)) return true;
    error = std::string(option) + " " + value + ": " + why;
    return false;
}

// Which comes first, where both are known without running the demo: two positions or two times.
bool after(const Target& a, const Target& b)
{
    using K = Target::Kind;
    // Scenes are compared by their ranges: a counts as after b only when a begins past b's last
    // position. A --from and --to naming the same scene therefore pass.
    const auto first_position = [](const Target& t) { return t.kind == K::scene ? t.scene->range.first : t.position; };
    const auto last_position_of = [](const Target& t) { return t.kind == K::scene ? t.scene->range.last() : t.position; };
    // Two times are compared in milliseconds. A time against a position or scene, or an unset
    // target, returns false. How a time maps to a music position is known only by running the
    // demo, so such a pair is never rejected.
    if (a.kind == K::time && b.kind == K::time) return a.ms > b.ms;
    if (a.kind != K::time && a.kind != K::none && b.kind != K::time && b.kind != K::none)
        return first_position(a) > last_position_of(b);
    return false;
}

}  // namespace

OptionsResult parse_demo_options(int argc, const char* const* argv, DemoOptions& o, std::string& error)
{
    Args args(argc, argv);
    std::string value;
    while (args.next()) {
        const std::string_view arg = args.name();
        const bool takes_value = arg == "--scale" || arg == "--from" || arg == "--to" || arg == "--av-offset";
        // The value check runs before the name is matched. An option that takes a value must have
        // one, and any other must not. So "--help" given a value is a usage error, not help.
        if (takes_value ? !args.value(value, error) : !args.no_value(error)) return OptionsResult::usage_error;
        // Help and version return at once, so options after them go unread. Errors in options
        // before them are still reported.
        if (arg == "-h" || arg == "--help") return OptionsResult::help;
        if (arg == "--version") return OptionsResult::version;
        // Each option only sets its field, so the last one given wins. For example, "--fullscreen
        // --window" starts in a window.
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
        } else if (arg == "--stretch") {
            o.stretch = true;
        } else if (arg == "--in-step") {
            o.in_step = true;
        } else if (arg == "--reduce-flashing") {
            o.reduce_flashing = true;
        } else if (arg == "--no-notice") {
            o.no_notice = true;
        } else if (arg == "--scale") {
            // The scale is accepted from 1 to 8. Only an explicit N reaches here; 0, the automatic
            // scale, cannot be given on the command line.
            if (!whole_number<int32_t>(arg, value, 1, 8, o.scale, error)) return OptionsResult::usage_error;
        } else if (arg == "--av-offset") {
            // The accepted range is symmetric: -1000 to 1000 milliseconds.
            if (!whole_number<int32_t>(arg, value, -max_av_offset_ms, max_av_offset_ms, o.av_offset_ms, error))
                return OptionsResult::usage_error;
        } else if (arg == "--from" || arg == "--to") {
            // A repeated --from or --to replaces the earlier one.
            if (!target_option(arg, value, arg == "--from" ? o.from : o.to, error)) return OptionsResult::usage_error;
        } else {
            error = "unknown option " + std::string(arg);
            return OptionsResult::usage_error;
        }
    }
    // This check runs after every option has been read, so the order of --from and --to does not
    // matter. "--from 2:00 --to 1:00" is rejected, while "--from 2:00 --to 100" is not checked.
    if (after(o.from, o.to)) {
        error = "--from " + target_text(o.from) + " is after --to " + target_text(o.to);
        return OptionsResult::usage_error;
    }
    return OptionsResult::run;
}

std::string demo_help_text()
{
    // The default av offset is spliced in from default_av_offset_ms, so the help text follows the
    // constant.
    std::string text = std::string(demo_usage_line) + "\n\n" +
                       "Plays the Morlavex demo in a window, with its music.\n\n" + flash_notice + "\n\n"
                       "  --fullscreen    start in full screen\n"
                       "  --window        start in a window (the default)\n"
                       "  --scale N       window size as N times 320x240 (default: the largest that fits\n"
                       "                  the desktop, at most 3); SDL12COMPAT_WINDOW_SCALING set in the\n"
                       "                  environment wins; a scale the desktop cannot hold is said and\n"
                       "                  made the largest that fits\n"
                       "  --stretch       full screen filled as far as 4:3 allows, instead of the\n"
                       "                  largest whole scale centred on black (crisp pixels)\n"
                       "  --from WHERE    start there: picture and sound are exactly those of a run watched\n"
                       "                  from the start. WHERE is a time (1:23, 1:23.5, 83.5 or 83s), a\n"
                       "                  music position (a bare number, 0 to 2999) or a scene (below)\n"
                       "  --to WHERE      end after the first frame past WHERE (a scene: at its end)\n"
                       "  --loop          start again from the beginning (or from --from) at the end\n"
                       "  --mute          open no sound device; the music's clock runs on the system's\n"
                       "  --paused        start paused on the first frame\n"
                       "  --reduce-flashing\n"
                       "                  at most three flashes in any second: where a second would hold\n"
                       "                  more, blackouts become a short dimming and sudden brightness is\n"
                       "                  held back a few frames and let out as a ramp\n"
                       "  --no-notice     no photosensitivity notice before the demo (the window shows\n"
                       "                  it until a choice is made: R for reduced flashing, any other\n"
                       "                  key as it is; remembered in ~/.config/morlavex/flashing)\n"
                       "  --av-offset MS  how much later than SDL is handed it the sound is heard, -1000\n"
                       "                  to 1000 (default " +
                       std::to_string(default_av_offset_ms) +
                       "); the picture waits for it. [ and ] change it while\n"
                       "                  the demo runs\n"
                       "  --in-step       each frame drawn for the sound being heard (the handheld's\n"
                       "                  build draws for the sound mixed unless this is given)\n"
                       "  --help          this text\n"
                       "  --version       the version\n\n"
                       "Scenes for --from and --to (any case), with their music positions:";
    // Each scene name is padded with spaces to 12 columns, then followed by its range. For
    // example, "intro" gets 7 spaces and then "first-last".
    for (const SceneWindowInfo& w : scene_windows())
        text += "\n  " + std::string(w.name) + std::string(12 - std::string_view(w.name).size(), ' ') +
                std::to_string(w.range.first) + "-" + std::to_string(w.range.last());
    // keys_help_text is called with its default host, the window. So this list includes the
    // display, screenshot and clock keys that the page's list leaves out.
    text += "\n\nKeys:\n" + keys_help_text();
    return text;
}

}  // namespace core
