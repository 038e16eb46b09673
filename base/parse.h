// Whole numbers and names from text a viewer writes, for the demo's options, keys and the tools'.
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

// True when text is name, which is written in lower case, in any mix of ASCII cases.
constexpr bool same_name(std::string_view text, std::string_view name)
{
    if (text.size() != name.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != name[i]) return false;
    }
    return true;
}

}  // namespace base
