// The page's picture: the indexed screen turned into RGBA pixels through the palette.
#include "web/screen.h"

#include "core/frame.h"
#include "host/pixels.h"

namespace web {

void palette_words(const core::PaletteBytes& palette, PaletteWords& words)
{
    for (int32_t i = 0; i < 256; ++i) {
        // Each palette entry takes three bytes, red then green then blue, so entry i starts at
        // byte 3*i.
        const uint8_t* c = palette.data() + 3 * i;
        // Red goes in the low byte and alpha on top: the entry (0x10, 0x20, 0x30) gives
        // 0xff302010, which sits in little-endian memory as 10 20 30 ff.
        words[i] = 0xff000000u | static_cast<uint32_t>(c[2]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[0];
    }
}

void expand_screen(std::span<const uint8_t, base::screen_bytes> screen, const PaletteWords& words,
                   std::span<uint32_t, base::screen_bytes> out)
{
    host::scale_pixels(screen.data(), base::screen_width, base::screen_height, words, 1, out.data(),
                       base::screen_width * sizeof(uint32_t));
}

void compose_screen(ScreenState& state, std::span<const uint8_t> frame, const core::PaletteBytes& palette,
                    std::span<uint32_t, base::screen_bytes> out)
{
    core::present_rows(state.indices, frame);
    // The words are rebuilt on every call, so a palette change shows in the next picture.
    palette_words(palette, state.words);
    expand_screen(state.indices, state.words, out);
}

// This zeroes both the indices and the words.
void screen_reset(ScreenState& state) { state = ScreenState{}; }

}  // namespace web
