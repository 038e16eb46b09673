// Read-only view of the raw bytes of a 4-channel module, for checking the form of the music.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace music_test {

struct RawSample {
    std::string name;
    uint32_t length = 0, loop_start = 0, loop_length = 0;  // bytes
    int finetune = 0, volume = 0;
    uint32_t offset = 0;  // where its data starts in the image
};

struct RawCell {
    int sample, period, effect, param;
};

struct ModuleView {
    std::vector<uint8_t> image;
    RawSample samples[32];  // 1..31
    int song_length = 0, restart = 0;
    uint8_t orders[128] = {};
    std::string tag;
    int pattern_count = 0;

    explicit ModuleView(std::vector<uint8_t> bytes);
    RawCell cell(int pattern, int row, int channel) const;
    const int8_t* sample_data(int s) const { return reinterpret_cast<const int8_t*>(image.data()) + samples[s].offset; }
};

// A copy of the module the demo embeds, taken before anything decodes it.
std::vector<uint8_t> embedded_module();

}  // namespace music_test
