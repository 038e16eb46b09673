// Places in the demo as a viewer names them: a time, a music position or a scene.
#include "core/target.h"

#include <cstdio>

#include "base/parse.h"

namespace core {

namespace {

// True only for a non-empty run of ASCII digits, so an empty string, a sign or a space fails
// before base::parse_int sees the text.
bool digits(std::string_view t) { return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos; }

// Whole seconds with an optional fraction ("5", "05.25"), in milliseconds rounded down.
bool seconds_ms(std::string_view t, int64_t& ms)
{
    const size_t dot = t.find('.');
    const std::string_view whole = t.substr(0, dot);
    int64_t s = 0;
    // At most nine digits, up to 999999999, so s * 1000 stays under 10^12 in int64_t.
    if (!digits(whole) || whole.size() > 9 || !base::parse_int<int64_t>(whole, 0, 999999999, s)) return false;
    ms = s * 1000;
    if (dot == std::string_view::npos) return true;
    const std::string_view fraction = t.substr(dot + 1);
    if (!digits(fraction)) return false;
    // Fraction digits weigh 100, 10 and 1 ms. Later digits are still checked by digits() but add
    // nothing, which rounds down: "05.2567" gives 5000 + 200 + 50 + 6 = 5256. An empty fraction
    // ("5.") fails.
    int64_t scale = 100;
    for (size_t i = 0; i < fraction.size() && scale > 0; ++i, scale /= 10) ms += (fraction[i] - '0') * scale;
    return true;
}

}  // namespace

bool parse_time_ms(std::string_view text, int64_t& ms)
{
    std::string_view t = text;
    // The trailing s is stripped before anything else, so "83s" parses, and so does "1:23s".
    const bool suffix = !t.empty() && t.back() == 's';
    if (suffix) t.remove_suffix(1);
    const size_t colon = t.rfind(':');
    if (colon == std::string_view::npos) {
        // Seconds alone count as a time only with a decimal point or the "s".
        return (suffix || t.find('.') != std::string_view::npos) && seconds_ms(t, ms);
    }
    // After a colon, seconds below 60 with two digits ("1:05", "1:05.5").
    const std::string_view seconds = t.substr(colon + 1);
    int64_t seconds_part = 0;
    // The part before any dot must be exactly two characters and the total must be below 60000 ms:
    // "1:5" and "1:60" fail, "1:59.999" passes.
    if (seconds.substr(0, seconds.find('.')).size() != 2 || !seconds_ms(seconds, seconds_part) || seconds_part >= 60000)
        return false;
    std::string_view head = t.substr(0, colon);
    int64_t minutes = 0, hours = 0;
    // A second colon splits off hours, and the minutes then need two digits from 0 to 59; with one
    // colon the minutes alone may reach 9999999.
    const size_t colon2 = head.rfind(':');
    if (colon2 != std::string_view::npos) {
        const std::string_view m = head.substr(colon2 + 1);
        if (!digits(m) || m.size() != 2 || !base::parse_int<int64_t>(m, 0, 59, minutes) ||
            !digits(head.substr(0, colon2)) || !base::parse_int<int64_t>(head.substr(0, colon2), 0, 99999, hours))
            return false;
    } else if (!digits(head) || !base::parse_int<int64_t>(head, 0, 9999999, minutes)) {
        return false;
    }
    // "1:02:03.5" gives (1 * 60 + 2) * 60000 + 3500 = 3723500.
    ms = (hours * 60 + minutes) * 60000 + seconds_part;
    return true;
}

bool parse_target(std::string_view text, Target& target, std::string& why)
{
    // Built in a local copy: target is written only on success and keeps its old value when false
    // is returned.
    Target t;
    // Time is tried first, so "83.5" or "83s" is a time; only a bare digit string falls through to
    // a position.
    if (parse_time_ms(text, t.ms)) {
        t.kind = Target::Kind::time;
    } else if (digits(text)) {
        if (!base::parse_int<int32_t>(text, 0, last_position, t.position)) {
            why = "a position is from 0 to " + std::to_string(last_position) + " (a time is written 1:23 or 83.5)";
            return false;
        }
        t.kind = Target::Kind::position;
    } else if ((t.scene = window_named(text))) {
        t.kind = Target::Kind::scene;
    } else {
        why = "must be a time (1:23, 83.5), a position from 0 to " + std::to_string(last_position) +
              " or a scene name (see --help)";
        return false;
    }
    target = t;
    return true;
}

int64_t target_start_frame(const SnapshotStore& store, const Target& target)
{
    switch (target.kind) {
    case Target::Kind::time: return frame_at_ms(store, target.ms);
    case Target::Kind::position: return frame_at_position(store, target.position);
    case Target::Kind::scene: return frame_at_position(store, target.scene->range.first);
    case Target::Kind::none: break;
    }
    return -1;
}

TargetEnd target_end(const Target& target)
{
    // Each kind sets one bound and leaves the other at its default, last_position or INT64_MAX, so
    // only that bound ends the run. A scene ends at range.last(), 2199 for gallery (1800 + 400 -
    // 1).
    TargetEnd end;
    switch (target.kind) {
    case Target::Kind::time: end.ms = target.ms; break;
    case Target::Kind::position: end.position = target.position; break;
    case Target::Kind::scene: end.position = target.scene->range.last(); break;
    case Target::Kind::none: break;
    }
    return end;
}

std::string target_text(const Target& target)
{
    char text[48];
    switch (target.kind) {
    case Target::Kind::time:
        // Minutes are not split into hours: 3723500 ms reads "62:03.500".
        std::snprintf(text, sizeof text, "%lld:%02lld.%03lld", static_cast<long long>(target.ms / 60000),
                      static_cast<long long>(target.ms / 1000 % 60), static_cast<long long>(target.ms % 1000));
        return text;
    case Target::Kind::position: return "position " + std::to_string(target.position);
    case Target::Kind::scene: return target.scene->name;
    case Target::Kind::none: break;
    }
    return "";
}

}  // namespace core
