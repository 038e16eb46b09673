// The score: tracker-style text (sample table, order list, one block of 64 rows per pattern) and its checks.
#pragma once
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace music {

constexpr int channels = 4;
constexpr int rows_per_pattern = 64;
constexpr int no_note = -1;

struct Cell {
    int note = no_note;  // 24 (C-1) .. 59 (B-3), or no_note
    int sample = 0;      // 1..31, 0 = none
    int effect = 0;      // 0..15
    int param = 0;       // 0..255
};

struct Pattern {
    std::array<std::array<Cell, channels>, rows_per_pattern> rows{};
};

struct SampleSlot {
    std::string id;   // instrument id; empty for an unused slot
    int volume = 0;   // 0..64
    int line = 0;     // where the slot was declared, for messages
};

struct Score {
    std::string title;
    std::array<SampleSlot, 32> slots{};  // index 1..31
    std::vector<int> orders;
    std::vector<Pattern> patterns;
};

// A mistake in the score, reported as "FILE:LINE: message".
struct ScoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses and checks the score; throws ScoreError on the first mistake.
Score parse_score(const std::string& text, const std::string& file_name);

// "C-1" .. "B-3" -> 24 .. 59; -1 for anything else.
int parse_note(const std::string& s);
std::string note_name(int note);

}  // namespace music
