// The page's picture: the 320x240 indexed screen turned into the canvas's RGBA pixels through
// the palette, with no SDL (the browser's SDL emulation handles a palettised screen badly).
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "base/frame.h"
#include "core/video.h"
#include "host/pixels.h"

namespace web {

// One canvas pixel per palette entry: red, green, blue and an opaque alpha in memory order, as
// ImageData holds them (a little-endian word 0xffBBGGRR).
using PaletteWords = host::Colours<uint32_t>;
void palette_words(const core::PaletteBytes& palette, PaletteWords& words);

// Every screen index looked up in the words: out[i] = words[screen[i]].
void expand_screen(std::span<const uint8_t, base::screen_bytes> screen, const PaletteWords& words,
                   std::span<uint32_t, base::screen_bytes> out);

// The screen as the desktop shows it: black rows (index 0) above and below the frame, the frame
// in rows 20 to 219, all through the current palette into `out`.
struct ScreenState {
    std::array<uint8_t, base::screen_bytes> indices{};
    PaletteWords words{};
};
void compose_screen(ScreenState& state, std::span<const uint8_t> frame, const core::PaletteBytes& palette,
                    std::span<uint32_t, base::screen_bytes> out);
void screen_reset(ScreenState& state);

}  // namespace web
