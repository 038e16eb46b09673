// The palette frame through a 565 table onto the handheld's screen.
#include "handheld/screen565.h"

#include "base/bursts.h"
#include "handheld/device.h"

#if defined(__arm__) && !defined(__thumb__)
// The hand-written loop exists only in ARM-state builds. Each block is sixteen 8-bit pixels, which
// become eight words of two 565 pixels each.
extern "C" void screen565_blocks(const uint8_t* from, uint32_t* to, const uint32_t* colours, uint32_t blocks);
#endif

namespace handheld {

void screen565_palette(Screen565& t, const core::PaletteBytes& palette)
{
    // The palette is compared by value, so the table is made on the first call and remade only
    // after a change.
    if (t.made && t.palette == palette) return;
    for (size_t i = 0; i < 256; ++i) {
        // The palette holds 256 red-green-blue triples, 768 bytes.
        const uint16_t c = rgb565(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
        t.colours[i] = c;
        t.words[i] = c;
    }
    t.palette = palette;
    t.made = true;
}

void screen565_present(Screen565& t, std::span<const uint8_t> frame, uint16_t* screen)
{
    // The frame starts after the rows above it. With 20 rows of 320 pixels, above is 6400, below
    // is 6400 + 64000 = 70400, and end is 76800.
    const int32_t above = frame_first_row() * screen_width();
    const int32_t below = above + static_cast<int32_t>(frame.size());
    const int32_t end = screen_width() * screen_height();
    if (!t.border_painted || t.border != t.colours[0]) {
        // Both halves of a word, in whole bursts where the rows allow (they do: 20 rows of 640 bytes).
        const uint16_t c = t.colours[0];
        const auto paint = [&](int32_t from, int32_t to) {
            int32_t i = from;
            // Bursts are used only when the start is word-aligned; otherwise the pixel loop paints
            // the whole range.
            if (reinterpret_cast<uintptr_t>(screen + i) % 4 == 0) {
                const uint32_t bursts = static_cast<uint32_t>(to - from) * 2 / base::burst_bytes;
                // Multiplying by 0x10001 puts the colour in both halves of the word: 0xF800
                // becomes 0xF800F800.
                base::fill_bursts(screen + i, static_cast<uint32_t>(c) * 0x10001u, bursts);
                // Each burst covers burst_bytes / 2 pixels; any pixels left over go to the loop
                // below.
                i += static_cast<int32_t>(bursts) * base::burst_bytes / 2;
            }
            for (; i < to; ++i) screen[i] = c;
        };
        paint(0, above);
        paint(below, end);
        t.border = c;
        t.border_painted = true;
    }
    const uint32_t* words = t.words.data();
    const uint8_t* from = frame.data();
    uint16_t* to = screen + above;
    // A 64000-pixel frame is 4000 blocks.
    size_t blocks = frame.size() / 16;
    // If either pointer is not word-aligned, there are no blocks and the tail loop converts every
    // pixel.
    if ((reinterpret_cast<uintptr_t>(from) | reinterpret_cast<uintptr_t>(to)) % 4 != 0) blocks = 0;
#if defined(__arm__) && !defined(__thumb__)
    screen565_blocks(from, reinterpret_cast<uint32_t*>(to), words, static_cast<uint32_t>(blocks));
#else
    // Sixteen pixels a step, two to a word, as the ARM loop does them.
    base::burst_word* out = reinterpret_cast<base::burst_word*>(to);
    // Word n holds pixel 2n in its low half and pixel 2n+1 in its high half, which puts pixel 2n
    // first in memory on a little-endian screen.
    for (size_t n = 0; n < blocks * 8; ++n) out[n] = words[from[2 * n]] | words[from[2 * n + 1]] << 16;
#endif
    // This loop converts the pixels after the last whole block, or all of them when the pointers
    // are misaligned.
    for (size_t i = blocks * 16; i < frame.size(); ++i) to[i] = t.colours[from[i]];
}

void screen565_clear(uint16_t* screen)
{
    for (int32_t i = 0; i < screen_width() * screen_height(); ++i) screen[i] = 0;
}

namespace {
// The table is built at compile time. Each entry is one byte run through eight steps of the
// reflected CRC with polynomial 0xEDB88320.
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
        // The low byte is fed first, then the high byte, so the CRC matches the pixels' bytes as
        // they lie in memory on a little-endian machine.
        c = crc_table[(c ^ v) & 0xFF] ^ (c >> 8);
        c = crc_table[(c ^ (v >> 8)) & 0xFF] ^ (c >> 8);
    }
    // The register starts at all ones and is inverted at the end, as in zlib's CRC-32.
    return c ^ 0xFFFFFFFFu;
}

}  // namespace handheld
