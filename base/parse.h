// Whole numbers from command-line text, for the demo's options and the tools'.
#pragma once
#include <charconv>
#include <cstdint>
#include <string_view>

namespace base {

// True when text is exactly a decimal integer (an optional minus sign, digits, nothing else)
// within low .. high; value is set only then.
template <typename T>
bool parse_int(std::string_view text, T low, T high, T& value)
{
    T v{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || ptr != end || v < low || v > high) return false;
    value = v;
    return true;
}

}  // namespace base
