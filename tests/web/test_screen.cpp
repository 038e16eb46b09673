// The page's picture: the indexed screen through the palette into canvas bytes, black rows
// (index 0) above and below the frame, as the desktop's window and the capture's PNGs show it.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "base/frame.h"
#include "core/video.h"
#include "web/screen.h"

namespace {

// A palette whose entries are all different: entry i is (i, 255 - i, i ^ 0x5a).
core::PaletteBytes distinct_palette()
{
    core::PaletteBytes p{};
    for (int i = 0; i < 256; ++i) {
        p[3 * i] = static_cast<uint8_t>(i);
        p[3 * i + 1] = static_cast<uint8_t>(255 - i);
        p[3 * i + 2] = static_cast<uint8_t>(i ^ 0x5a);
    }
    return p;
}

// The canvas bytes of one pixel: red, green, blue, alpha.
std::array<uint8_t, 4> pixel(const std::array<uint32_t, base::screen_bytes>& out, int x, int y)
{
    std::array<uint8_t, 4> b{};
    std::memcpy(b.data(), &out[static_cast<size_t>(y) * base::screen_width + x], 4);
    return b;
}

TEST(WebScreen, PaletteEntriesBecomeCanvasBytes)
{
    const core::PaletteBytes palette = distinct_palette();
    web::PaletteWords words{};
    web::palette_words(palette, words);
    for (int i : {0, 1, 127, 200, 255}) {
        std::array<uint8_t, 4> b{};
        std::memcpy(b.data(), &words[i], 4);
        EXPECT_EQ(b, (std::array<uint8_t, 4>{palette[3 * i], palette[3 * i + 1], palette[3 * i + 2], 255})) << i;
    }
}

TEST(WebScreen, FrameInRowsTwentyToTwoHundredNineteenBlackRowsAround)
{
    const core::PaletteBytes palette = distinct_palette();
    std::vector<uint8_t> frame(base::frame_bytes);
    for (int i = 0; i < base::frame_bytes; ++i) frame[i] = static_cast<uint8_t>(1 + i % 251);  // never 0
    web::ScreenState state;
    std::array<uint32_t, base::screen_bytes> out{};
    web::compose_screen(state, frame, palette, out);
    const auto colour = [&](int index) {
        return std::array<uint8_t, 4>{palette[3 * index], palette[3 * index + 1], palette[3 * index + 2], 255};
    };
    struct Case {
        int x, y, index;
    };
    const Case cases[] = {
        {0, 0, 0},     {319, 19, 0},   // above the frame: entry 0
        {0, 220, 0},   {319, 239, 0},  // below it
        {0, 20, frame[0]},
        {319, 20, frame[319]},
        {5, 21, frame[320 + 5]},
        {319, 219, frame[base::frame_bytes - 1]},
    };
    for (const Case& c : cases) EXPECT_EQ(pixel(out, c.x, c.y), colour(c.index)) << c.x << "," << c.y;
    // A later frame with another palette: the black rows follow the palette's entry 0.
    core::PaletteBytes tinted = palette;
    tinted[0] = 10;
    tinted[1] = 20;
    tinted[2] = 30;
    web::compose_screen(state, frame, tinted, out);
    EXPECT_EQ(pixel(out, 7, 3), (std::array<uint8_t, 4>{10, 20, 30, 255}));
}

}  // namespace
