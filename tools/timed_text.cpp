// Timed text of a recording: chapters for ffmpeg's metadata file, captions as WebVTT.
#include "tools/timed_text.h"

#include <cstdio>

namespace capture {

namespace {

// "HH:MM:SS.mmm", as WebVTT writes a time.
std::string vtt_time(int64_t ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3600000),
                  static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                  static_cast<long long>(ms % 1000));
    return text;
}

// A value of an ffmpeg metadata file: "=", ";", "#", "\" and line ends escaped.
std::string metadata_value(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

std::string ffmetadata_text(const std::vector<TimedText>& chapters)
{
    std::string text = ";FFMETADATA1\n";
    for (const TimedText& c : chapters)
        text += "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" + std::to_string(c.start_ms) + "\nEND=" + std::to_string(c.end_ms) +
                "\ntitle=" + metadata_value(c.text) + "\n";
    return text;
}

std::string webvtt_text(const std::vector<TimedText>& cues)
{
    std::string text = "WEBVTT\n";
    for (const TimedText& c : cues) {
        text += '\n';
        text += vtt_time(c.start_ms);
        text += " --> ";
        text += vtt_time(c.end_ms);
        text += '\n';
        text += c.text;
        text += '\n';
    }
    return text;
}

}  // namespace capture
