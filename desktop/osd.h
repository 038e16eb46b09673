// The window's on-screen display: time, scene, music position, volume and state, drawn into the
// screen's black border rows (0 to 19 above the picture, 220 to 239 below), never over it.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/session.h"
#include "scenes/captions.h"

namespace desktop {

constexpr int32_t osd_width = 320;
constexpr int32_t osd_rows = 20;
constexpr int32_t osd_bytes = osd_width * osd_rows;

// Grey levels (0 black .. 255 white) of one border band.
using OsdBand = std::span<uint8_t, osd_bytes>;

// Writes text into a band from column x, its glyphs 5 pixels wide on a 6-pixel pitch, their top
// row at `row`: capitals and digits 7 rows high, lowercase letters with their ascenders and
// descenders (9 rows from `row`), and " :./-+%(),'!?[]=" (anything else is a space). Returns the
// column after the text.
int32_t osd_text(OsdBand band, int32_t x, int32_t row, std::string_view text, uint8_t level);

// "m:ss.s" for a time in milliseconds.
std::string osd_time(int32_t ms);

// Both bands for a session's view: above, the time and the demo's length, the scene and the music
// position; below, the volume, the av offset, "reduced flashing", "paused", and a bar of the time through the demo
// with a mark at each scene's start. Clears both bands first.
void osd_draw(OsdBand top, OsdBand bottom, const core::SessionView& view, std::span<const int32_t> scene_starts_ms);

// The captions running, as text in a band (C, as in the page): their words joined by " / ",
// centred on up to two rows, cut at the band's width. Clears the band first; false when no
// caption runs (the band is then left clear).
bool osd_captions(OsdBand band, const scenes::CaptionLines& lines);

}  // namespace desktop
