// The on-screen display's letters: each character drawn alone, and where its ink lies.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "desktop/osd.h"

namespace {

// A character drawn at column 0, row 4 of a band: its ink as 9 rows of 5 columns, '#' or '.'.
std::string ink(char c)
{
    std::array<uint8_t, desktop::osd_bytes> band{};
    desktop::osd_text(band, 0, 4, std::string(1, c), 200);
    std::string rows;
    for (int32_t y = 4; y < 13; ++y)
        for (int32_t x = 0; x < 5; ++x) rows += band[static_cast<size_t>(y * desktop::osd_width + x)] ? '#' : '.';
    return rows;
}

bool inked_in_rows(const std::string& glyph, int32_t first, int32_t last)
{
    return glyph.substr(static_cast<size_t>(first) * 5, static_cast<size_t>(last - first + 1) * 5).find('#') != std::string::npos;
}

// Lowercase letters stand on the capitals' line (row 6): g j p q y reach below it, and no other
// letter or digit does; the x-height letters leave the two top rows free; the capitals are
// letters of their own, not the lowercase ones; every letter and digit has ink.
TEST(OsdLetters, LowercaseHasDescendersAndCapitalsAreCapitals)
{
    const std::string descenders = "gjpqy";
    const std::string ascenders = "bdfhijklt";
    for (char c = 'a'; c <= 'z'; ++c) {
        const std::string g = ink(c);
        EXPECT_TRUE(inked_in_rows(g, 2, 6)) << c;
        EXPECT_EQ(inked_in_rows(g, 7, 8), descenders.find(c) != std::string::npos) << c;
        EXPECT_EQ(inked_in_rows(g, 0, 1), ascenders.find(c) != std::string::npos) << c;
        const char capital = static_cast<char>(c - 'a' + 'A');
        const std::string G = ink(capital);
        EXPECT_TRUE(inked_in_rows(G, 0, 1)) << capital;
        EXPECT_FALSE(inked_in_rows(G, 7, 8)) << capital;
        EXPECT_NE(G, g) << capital;
    }
    for (char c = '0'; c <= '9'; ++c) {
        EXPECT_TRUE(inked_in_rows(ink(c), 0, 6)) << c;
        EXPECT_FALSE(inked_in_rows(ink(c), 7, 8)) << c;
    }
    // The shapes that were confused: g against 9, p against P.
    EXPECT_NE(ink('g'), ink('9'));
    EXPECT_NE(ink('p'), ink('P'));
    // Anything without a glyph is a space, and each character takes 6 columns.
    EXPECT_EQ(ink('~'), std::string(45, '.'));
    std::array<uint8_t, desktop::osd_bytes> band{};
    EXPECT_EQ(desktop::osd_text(band, 10, 0, "two-layer", 200), 10 + 9 * 6);
}

}  // namespace
