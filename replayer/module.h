// The MOD module: its loaded form and the loader that decodes the image in place.
#pragma once
#include <cstddef>
#include <cstdint>

namespace replayer {

struct SampleInfo {
    int32_t length;      // bytes
    int32_t finetune;    // 0..15
    int32_t volume;      // 0..64
    int32_t loop_start;  // bytes
    int32_t loop_length; // bytes
};

// A decoded pattern cell: sample number, note index 0..84 (84 = none), effect 0..15, parameter.
struct PatternCell {
    uint8_t sample;
    uint8_t note;
    uint8_t effect;
    uint8_t parameter;
};

struct Module {
    uint8_t* image;
    std::size_t size;
    SampleInfo samples[32];  // 1..31; index 0 all zero
    uint8_t song_length;
    int32_t restart_position;
    uint8_t orders[128];
    char tag[5];
    int32_t channel_count;
    uint8_t highest_pattern;
    uint8_t* patterns[128];
    const char* last_error;
};

struct FormatTag {
    char tag[5];
    int32_t channels;
};

// Searched in order; "STOP" ends the table.
inline constexpr FormatTag format_tags[] = {
    {"2CHN", 2},  {"M.K.", 4},  {"M!K!", 4},  {"FLT4", 4},  {"4CHN", 4},  {"FLT8", 8},
    {"OCTA", 8},  {"6CHN", 6},  {"8CHN", 8},  {"10CH", 10}, {"12CH", 12}, {"14CH", 14},
    {"16CH", 16}, {"18CH", 18}, {"20CH", 20}, {"22CH", 22}, {"24CH", 24}, {"26CH", 26},
    {"28CH", 28}, {"30CH", 30}, {"32CH", 32}, {"STOP", 0},
};

constexpr std::size_t header_size = 1084;

extern Module module;

// The loader's messages (last_error points at one of these).
inline constexpr const char* error_unknown_type = "pt_takemod error: unknown module type!";
inline constexpr const char* error_truncated_header = "pt_takemod error: module shorter than its header!";
inline constexpr const char* error_song_length = "pt_takemod error: song length must be 1 to 128!";
inline constexpr const char* error_order_entry = "pt_takemod error: order list entry above 127!";
inline constexpr const char* error_truncated_patterns = "pt_takemod error: module shorter than its patterns!";

// Parses the image of size bytes: fills `module`, decodes every pattern in place and registers
// the samples with the sound driver. Returns 1, or 0 with last_error set; on 0 no pattern is
// decoded, no sample registered and channel_count is 0. Never reads outside the image. Sample
// data that runs past the end of the image is clipped to what is there (with its loop).
int32_t pt_takemod(uint8_t* image, std::size_t size);

// The same for an image that pt_takemod has already taken once in this process: its patterns are
// decoded already, so only the header is read and the samples registered again. Loading in place
// makes the first take the only one that may decode.
int32_t take_module(uint8_t* image, std::size_t size, bool patterns_decoded);

// Decodes channel_count x 64 raw cells in place into PatternCells.
void pt_decode_pattern(uint8_t* first_cell, int32_t channel_count);

// The note index of a raw period: the first row-0 entry not above it, 84 if none.
int32_t note_of_period(int32_t period);

void module_reset();

}  // namespace replayer
