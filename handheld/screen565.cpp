// The palette frame through a 565 table onto the handheld's screen.
#include "handheld/screen565.h"

#include "handheld/device.h"

namespace handheld {

void screen565_palette(Screen565& t, const core::PaletteBytes& palette)
{
    if (t.made && t.palette == palette) return;
    for (size_t i = 0; i < 256; ++i) {
        const uint16_t c = rgb565(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
        t.colours[i] = c;
        t.left[i] = c;
        t.right[i] = static_cast<uint32_t>(c) << 16;
    }
    t.palette = palette;
    t.made = true;
}

void screen565_present(Screen565& t, std::span<const uint8_t> frame, uint16_t* screen)
{
    if (!t.border_painted || t.border != t.colours[0]) {
        const int32_t rows = frame_first_row() * screen_width();
        const int32_t below = (frame_first_row() + static_cast<int32_t>(frame.size()) / screen_width()) * screen_width();
        for (int32_t i = 0; i < rows; ++i) screen[i] = t.colours[0];
        for (int32_t i = below; i < screen_width() * screen_height(); ++i) screen[i] = t.colours[0];
        t.border = t.colours[0];
        t.border_painted = true;
    }
    const uint32_t* left = t.left.data();
    const uint32_t* right = t.right.data();
    const uint8_t* from = frame.data();
    uint32_t* to = reinterpret_cast<uint32_t*>(screen + frame_first_row() * screen_width());
    // Eight pixels a step (the frame is 320 pixels wide), two a word store; the frame's rows are
    // contiguous, as are the screen's. All loads come before the stores, so that each has time to
    // arrive before its value is used.
    for (size_t n = frame.size() / 8; n; --n, from += 8, to += 4) {
        const uint32_t p0 = from[0], p1 = from[1], p2 = from[2], p3 = from[3];
        const uint32_t p4 = from[4], p5 = from[5], p6 = from[6], p7 = from[7];
        const uint32_t a = left[p0] | right[p1];
        const uint32_t b = left[p2] | right[p3];
        const uint32_t c = left[p4] | right[p5];
        const uint32_t d = left[p6] | right[p7];
        to[0] = a;
        to[1] = b;
        to[2] = c;
        to[3] = d;
    }
    for (size_t n = frame.size() % 8 / 2; n; --n, from += 2) *to++ = left[from[0]] | right[from[1]];
}

void screen565_clear(uint16_t* screen)
{
    for (int32_t i = 0; i < screen_width() * screen_height(); ++i) screen[i] = 0;
}

namespace {
constexpr std::array<uint32_t, 256> crc_table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int32_t k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}();
}  // namespace

uint32_t screen_crc32(const uint16_t* screen)
{
    uint32_t c = 0xFFFFFFFFu;
    for (int32_t i = 0; i < screen_width() * screen_height(); ++i) {
        const uint16_t v = screen[i];
        c = crc_table[(c ^ v) & 0xFF] ^ (c >> 8);
        c = crc_table[(c ^ (v >> 8)) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

}  // namespace handheld
