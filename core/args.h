// Command lines: "--name value" and "--name=value" read alike, and whole-number values checked
// with one wording of the error, for the demo and the tools.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// Walks a command line: "--name value" and "--name=value" both give name and value.
class Args {
public:
    Args(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}
    // Moves to the next argument; false when there is none.
    bool next();
    // The argument, or its part before "=" for "--name=value".
    std::string_view name() const { return name_; }
    bool is(std::string_view option) const { return name_ == option; }
    // Starts with "-" and is not "-" alone (which names standard input or output).
    bool is_option() const { return name_.size() > 1 && name_[0] == '-'; }
    // The option's value ("=value", or the next argument). False, with `error` saying so, when
    // there is none, or when the next argument is another option ("--scale --mute"): a value that
    // looks like one is given with "=" ("--out=--odd-name").
    bool value(std::string& value, std::string& error);
    // For options without a value: false, with `error`, when one was given with "=".
    bool no_value(std::string& error) const;

private:
    int argc_;
    const char* const* argv_;
    int at_ = 0;
    std::string_view name_;
    std::string_view inline_value_;
    bool has_inline_value_ = false;
};

// A whole number within low..high (base::parse_int); otherwise false and `error` reads
// "OPTION TEXT: must be a whole number from LOW to HIGH".
bool whole_number(std::string_view option, std::string_view text, int64_t low, int64_t high, int64_t& value,
                  std::string& error);
template <typename T>
bool whole_number(std::string_view option, std::string_view text, T low, T high, T& value, std::string& error)
{
    int64_t v = 0;
    if (!whole_number(option, text, static_cast<int64_t>(low), static_cast<int64_t>(high), v, error)) return false;
    value = static_cast<T>(v);
    return true;
}

}  // namespace core
