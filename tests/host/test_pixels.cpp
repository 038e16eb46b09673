// The palette-to-pixels scaler: every index through the table, repeated scale x scale times, into
// rows a pitch apart that leaves what lies between them alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/pixels.h"

namespace {

TEST(Pixels, EachIndexBecomesAScaledBlockOfItsColour)
{
    const uint8_t indices[] = {1, 2, 3, 4, 5, 6};  // 3 x 2
    host::Colours<uint32_t> colours{};
    // Each index gets its own colour (index 2 becomes 0x207), so a pixel read from the wrong index
    // shows.
    for (uint32_t i = 0; i < 256; ++i) colours[i] = 0x100u * i + 7;
    struct Case {
        int32_t scale;
        size_t pitch;  // in pixels
    };
    // Pitch 11 at scale 3 leaves two pixels past the nine written in each row, and they must keep
    // the untouched value.
    for (const Case c : {Case{1, 3}, Case{2, 6}, Case{3, 11}}) {
        SCOPED_TRACE(c.scale);
        const uint32_t untouched = 0xdeadbeefu;
        std::vector<uint32_t> out(c.pitch * 2 * static_cast<size_t>(c.scale), untouched);
        // The pitch is passed in bytes.
        host::scale_pixels(indices, 3, 2, colours, c.scale, out.data(), c.pitch * sizeof(uint32_t));
        for (size_t y = 0; y < 2 * static_cast<size_t>(c.scale); ++y)
            for (size_t x = 0; x < c.pitch; ++x) {
                // For scale 3, x = 9 or 10 gives sx = 3, past the 3-wide image, so those pixels
                // must stay untouched.
                const size_t sx = x / static_cast<size_t>(c.scale), sy = y / static_cast<size_t>(c.scale);
                const uint32_t want = sx < 3 ? colours[indices[sy * 3 + sx]] : untouched;
                ASSERT_EQ(out[y * c.pitch + x], want) << x << "," << y;
            }
    }
}

TEST(Pixels, RgbTriplesComeFromThePaletteInOrder)
{
    std::vector<uint8_t> palette(768);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 7);
    const uint8_t indices[] = {0, 255, 9};
    std::vector<uint8_t> out(3 * 3 * 2 * 2);
    // A pitch of 18 bytes is 3 pixels doubled at 3 bytes each, with no gap, so out holds exactly
    // two rows.
    host::scale_pixels(indices, 3, 1, host::rgb_colours(palette), 2, reinterpret_cast<host::Rgb*>(out.data()), 3 * 3 * 2);
    // Palette byte i is i * 7 mod 256: index 255 starts at byte 765 (235, 242, 249), index 9 at
    // byte 27 (189, 196, 203), and each triple appears twice.
    const std::vector<uint8_t> row = {0, 7, 14, 0, 7, 14, 235, 242, 249, 235, 242, 249, 189, 196, 203, 189, 196, 203};
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 18), row);
    // Scale 2 repeats the row, so the second 18 bytes match the first.
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 18, out.end()), row);
}

}  // namespace
