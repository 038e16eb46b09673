// Command lines: "--name value" and "--name=value" read alike, and whole-number values checked
// with one wording of the error, for the demo and the tools.
#include "core/args.h"

#include <climits>

#include "base/parse.h"

namespace core {

namespace {

// An option's name: "-" and a letter, or "--" and more. A negative number ("-6", "-.5") and "-"
// alone (standard input or output) are values.
bool names_an_option(std::string_view arg)
{
    if (arg.size() < 2 || arg[0] != '-') return false;
    const char c = arg[1];
    return c == '-' ? arg.size() > 2 : (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

bool Args::next()
{
    if (++at_ >= argc_) return false;
    std::string_view arg = argv_[at_];
    has_inline_value_ = false;
    inline_value_ = {};
    name_ = arg;
    if (arg.starts_with("--")) {
        if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
            name_ = arg.substr(0, eq);
            inline_value_ = arg.substr(eq + 1);
            has_inline_value_ = true;
        }
    }
    return true;
}

bool Args::value(std::string& value, std::string& error)
{
    if (has_inline_value_) {
        value = inline_value_;
        return true;
    }
    if (at_ + 1 >= argc_) {
        error = std::string(name_) + " needs a value";
        return false;
    }
    // "--scale --mute" left the value out; "--gain -6" and "-o -" have theirs.
    const std::string_view next = argv_[at_ + 1];
    if (names_an_option(next)) {
        error = std::string(name_) + " needs a value before " + std::string(next);
        return false;
    }
    value = next;
    ++at_;
    return true;
}

bool Args::no_value(std::string& error) const
{
    if (!has_inline_value_) return true;
    error = std::string(name_) + " takes no value";
    return false;
}

bool whole_number(std::string_view option, std::string_view text, int64_t low, int64_t high, int64_t& value,
                  std::string& error)
{
    if (base::parse_int<int64_t>(text, low, high, value)) return true;
    error = std::string(option) + " " + std::string(text) + ": must be a whole number";
    if (low > INT32_MIN || high < INT32_MAX) error += " from " + std::to_string(low) + " to " + std::to_string(high);
    return false;
}

}  // namespace core
