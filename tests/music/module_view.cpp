// Raw module parsing for the music tests (independent of the replayer's loader).
#include "tests/music/module_view.h"

#include <algorithm>

#include "assets/catalog.h"

namespace music_test {

namespace {
// Reads a big-endian 16-bit value. at() throws std::out_of_range when the image is too short.
uint32_t u16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint32_t>(b.at(at) << 8 | b.at(at + 1)); }
}  // namespace

ModuleView::ModuleView(std::vector<uint8_t> bytes) : image(std::move(bytes))
{
    for (int s = 1; s <= 31; ++s) {
        // Each sample header is 30 bytes and they start at offset 20, so sample 1 is at 20 and
        // sample 31 at 920.
        size_t h = 20 + 30 * static_cast<size_t>(s - 1);
        RawSample& r = samples[s];
        // The name stops at the first zero byte or after 22 bytes.
        for (size_t i = 0; i < 22 && image.at(h + i); ++i) r.name += static_cast<char>(image[h + i]);
        // Lengths are stored in 16-bit words and doubled here to bytes.
        r.length = u16(image, h + 22) * 2;
        r.finetune = image[h + 24];
        r.volume = image[h + 25];
        r.loop_start = u16(image, h + 26) * 2;
        r.loop_length = u16(image, h + 28) * 2;
    }
    song_length = image.at(950);
    restart = image.at(951);
    std::copy(image.begin() + 952, image.begin() + 1080, orders);
    tag.assign(image.begin() + 1080, image.begin() + 1084);
    // The pattern count is the highest entry among all 128 orders plus one, including entries past
    // song_length.
    pattern_count = *std::max_element(orders, orders + 128) + 1;
    // Sample data follows the patterns, packed in sample order.
    uint32_t at = 1084 + static_cast<uint32_t>(pattern_count) * 1024;
    for (int s = 1; s <= 31; ++s) {
        samples[s].offset = at;
        at += samples[s].length;
    }
}

RawCell ModuleView::cell(int pattern, int row, int channel) const
{
    // Each pattern takes 64 rows × 4 channels × 4 bytes = 1024 bytes. For example, pattern 1, row
    // 0, channel 0 starts at 1084 + 1024 = 2108.
    size_t at = 1084 + static_cast<size_t>((pattern * 64 + row) * 4 + channel) * 4;
    const uint8_t* c = &image.at(at);
    // The sample number is split between the high nibbles of bytes 0 and 2, and the period is 12
    // bits.
    return {(c[0] & 0xF0) | (c[2] >> 4), (c[0] & 0x0F) << 8 | c[1], c[2] & 0x0F, c[3]};
}

std::vector<uint8_t> embedded_module()
{
    return std::vector<uint8_t>(assets::module_data, assets::module_data + assets::module_data_size);
}

}  // namespace music_test
