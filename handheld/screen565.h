// The 320x200 palette frame on the handheld's 320x240 RGB 565 screen: a table of 256 565 colours
// made from each palette; the frame goes through it sixteen pixels at a time, into eight words that
// the screen takes as one burst (on the ARM by hand, screen565_blocks.S).
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/video.h"

namespace handheld {

struct Screen565 {
    std::array<uint16_t, 256> colours{};
    // The same colours as words (the high half 0), so that a lookup is one load with a scaled
    // index and a pair of pixels one OR with a shift.
    std::array<uint32_t, 256> words{};
    core::PaletteBytes palette{};
    bool made = false;
    // The rows above and below the frame are colour 0 of the 8-bit screen: painted again only
    // when that colour changes.
    uint16_t border = 0;
    bool border_painted = false;
};

// The 565 colour of 8-bit red, green and blue: their top 5, 6 and 5 bits (truncated).
constexpr uint16_t rgb565(uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// Makes the table again when the palette changed.
void screen565_palette(Screen565& t, const core::PaletteBytes& palette);

// The frame through the table into rows 20 to 219 of the 320x240 screen (stride 320 pixels),
// and rows 0 to 19 and 220 to 239 in colour 0 where it changed.
void screen565_present(Screen565& t, std::span<const uint8_t> frame, uint16_t* screen);

// The whole screen black (the rows above and below the frame stay so).
void screen565_clear(uint16_t* screen);

// CRC-32 (the zlib polynomial) of the screen's 320x240x2 bytes, little-endian pixels.
uint32_t screen_crc32(const uint16_t* screen);

}  // namespace handheld
