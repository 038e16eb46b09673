// Timed text of a recording: its chapters as an ffmpeg metadata file, its captions as WebVTT.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace capture {

// A chapter or a caption of a recording: its times from the recording's start, in milliseconds.
struct TimedText {
    int64_t start_ms;
    int64_t end_ms;
    std::string text;
};
// The chapters as an ffmpeg metadata file, and the captions as WebVTT.
std::string ffmetadata_text(const std::vector<TimedText>& chapters);
std::string webvtt_text(const std::vector<TimedText>& cues);

}  // namespace capture
