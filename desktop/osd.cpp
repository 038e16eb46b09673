// The window's on-screen display, drawn into the screen's black border rows.
#include "desktop/osd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace desktop {

namespace {

// A glyph: up to nine rows of five pixels, written as rows of '#' and '.'. Capitals, digits and
// most signs stand on rows 0 to 6; lowercase letters have their x-height on rows 2 to 6, their
// ascenders from row 0 and their descenders (g j p q y ,) on rows 7 and 8. Rows not written are
// blank.
struct Glyph {
    char c;
    // Nine row pointers: glyphs written with seven rows leave rows 7 and 8 null, and osd_text
    // stops at the first null row.
    const char* rows[9];
};

// glyph_of searches this front to back. A character with no entry here, the space among them,
// draws nothing but still takes its 6-pixel step.
constexpr Glyph glyphs[] = {
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'b', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "####."}},
    {'c', {".....", ".....", ".###.", "#....", "#....", "#...#", ".###."}},
    {'d', {"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
    {'f', {"..##.", ".#...", "###..", ".#...", ".#...", ".#...", ".#..."}},
    {'g', {".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", ".###."}},
    {'h', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#"}},
    {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
    {'j', {"...#.", ".....", "..##.", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'k', {"#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#."}},
    {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#...#", "#...#"}},
    {'n', {".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#"}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'p', {".....", ".....", "####.", "#...#", "#...#", "#...#", "####.", "#....", "#...."}},
    {'q', {".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", "....#"}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
    {'t', {".#...", ".#...", "###..", ".#...", ".#...", ".#..#", "..##."}},
    {'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"}},
    {'v', {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'w', {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."}},
    {'x', {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
    {'y', {".....", ".....", "#...#", "#...#", "#...#", "#...#", ".####", "....#", ".###."}},
    {'z', {".....", ".....", "#####", "...#.", "..#..", ".#...", "#####"}},
    {':', {".....", "..#..", "..#..", ".....", "..#..", "..#..", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'/', {".....", "....#", "...#.", "..#..", ".#...", "#....", "....."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'%', {"##...", "##..#", "...#.", "..#..", ".#...", "#..##", "...##"}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
    {',', {".....", ".....", ".....", ".....", ".....", ".##..", ".##..", "..#..", ".#..."}},
    {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'[', {".###.", ".#...", ".#...", ".#...", ".#...", ".#...", ".###."}},
    {']', {".###.", "...#.", "...#.", "...#.", "...#.", "...#.", ".###."}},
    {'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}},
};

const Glyph* glyph_of(char c)
{
    for (const Glyph& g : glyphs)
        if (g.c == c) return &g;
    return nullptr;  // a space
}

constexpr int32_t glyph_rows = 9;
// Five pixel columns of glyph and one blank column between characters.
constexpr int32_t pitch = 6;
// text_level marks the main readings and the filled part of the bar. dim_level marks labels,
// secondary values and the scene marks.
constexpr uint8_t text_level = 220;
constexpr uint8_t dim_level = 110;

}  // namespace

// Pixels are clipped one by one against the band, so text may start at a negative column or run
// past the right edge, and only the part inside is written. Example: x 6 and "1:23" return 30.
int32_t osd_text(OsdBand band, int32_t x, int32_t row, std::string_view text, uint8_t level)
{
    for (char c : text) {
        if (const Glyph* g = glyph_of(c)) {
            for (int32_t gy = 0; gy < glyph_rows && g->rows[gy]; ++gy) {
                const int32_t y = row + gy;
                // Rows outside the band are skipped. With row 12, a descender's last row would
                // fall at 20 and is dropped.
                if (y < 0 || y >= osd_rows) continue;
                for (int32_t gx = 0; gx < 5; ++gx) {
                    const int32_t px = x + gx;
                    // Only '#' pixels are written and '.' leaves the band as it was, so text
                    // overlays whatever is already there instead of clearing a box behind it.
                    if (g->rows[gy][gx] == '#' && px >= 0 && px < osd_width) band[static_cast<size_t>(y * osd_width + px)] = level;
                }
            }
        }
        // The column advances for every character, drawn or not, so the result is x plus 6 per
        // character.
        x += pitch;
    }
    return x;
}

std::string osd_time(int32_t ms)
{
    ms = std::max(ms, 0);
    char text[32];
    // Minutes do not wrap at an hour, and tenths are truncated: 83456 ms gives "1:23.4" and
    // 3600000 ms gives "60:00.0".
    std::snprintf(text, sizeof text, "%d:%02d.%d", ms / 60000, ms / 1000 % 60, ms / 100 % 10);
    return text;
}

void osd_draw(OsdBand top, OsdBand bottom, const core::SessionView& view, std::span<const int32_t> scene_starts_ms)
{
    // Both bands are cleared because osd_text only sets pixels and never erases the previous
    // frame's text.
    std::fill(top.begin(), top.end(), 0);
    std::fill(bottom.begin(), bottom.end(), 0);
    char line[96];

    // Above: time / length, scene, position.
    int32_t x = osd_text(top, 6, 7, osd_time(view.time_ms), text_level);
    // Without a known length only the time shows. x then ends after whichever text came last and
    // bounds the scene's centring.
    if (view.total_ms > 0) x = osd_text(top, x, 7, " / " + osd_time(view.total_ms), dim_level);
    // The position is clamped at zero and padded to four digits, so the line is at least 13
    // characters.
    std::snprintf(line, sizeof line, "position %04d", std::max(view.position, 0));
    // The line is right-aligned with a 6-pixel margin: 13 characters take 78 pixels, so the text
    // starts at column 236.
    const int32_t right = osd_width - 6 - pitch * static_cast<int32_t>(std::strlen(line));
    osd_text(top, right, 7, line, dim_level);
    const std::string_view scene = view.scene;
    // The scene is centred in the gap between the end of the time and the start of the position.
    // With x at 102 and right at 236, a 10-character scene starts at 169 - 30 = 139.
    const int32_t middle = (x + right) / 2 - pitch * static_cast<int32_t>(scene.size()) / 2;
    osd_text(top, middle, 7, scene, text_level);

    // Below: volume, av offset, state; then the bar through the demo.
    std::snprintf(line, sizeof line, "volume %d   av %+d ms", view.volume, view.av_offset_ms);
    osd_text(bottom, 6, 3, line, dim_level);
    // paused ends 6 pixels from the right edge, at column 314.
    if (view.paused) osd_text(bottom, osd_width - 6 - pitch * 6, 3, "paused", text_level);
    // This starts at column 176, so its 16 characters end at 272, six pixels before paused would
    // start.
    if (view.reduced_flashing) osd_text(bottom, osd_width - 12 - pitch * 22, 3, "reduced flashing", dim_level);
    if (view.total_ms > 0) {
        // The bar lies on row 14 of the lower band, 308 pixels wide from column 6, which leaves
        // 6-pixel margins.
        constexpr int32_t bar_row = 14, left = 6, width = osd_width - 12;
        uint8_t* row = bottom.data() + bar_row * osd_width;
        // The product is taken in 64 bits so long times do not overflow, and clamping keeps a time
        // past the end at a full bar. Example: 30000 of 120000 ms fills 77 pixels.
        const int32_t done = static_cast<int32_t>(static_cast<int64_t>(width) * std::clamp(view.time_ms, 0, view.total_ms) / view.total_ms);
        for (int32_t i = 0; i < width; ++i) row[left + i] = i < done ? text_level : 50;
        for (int32_t start : scene_starts_ms) {
            // Each scene start is scaled like the time. Its mark goes on the row above the bar,
            // and a start at the bar's left end, or at or beyond its right end, gets no mark.
            const int32_t at = left + static_cast<int32_t>(static_cast<int64_t>(width) * start / view.total_ms);
            if (at > left && at < left + width) bottom[static_cast<size_t>((bar_row - 1) * osd_width + at)] = dim_level;
        }
    }
}

bool osd_captions(OsdBand band, const scenes::CaptionLines& lines)
{
    std::fill(band.begin(), band.end(), 0);
    std::string text;
    // Lines are joined in order with " / " between them. When the joined text is empty, the band
    // stays clear and false is returned.
    for (int32_t i = 0; i < lines.count; ++i) {
        if (!text.empty()) text += " / ";
        text += lines.lines[static_cast<size_t>(i)].text;
    }
    if (text.empty()) return false;
    // Two rows of at most `per_row` characters, broken at a space where there is one.
    constexpr size_t per_row = (osd_width - 8) / pitch;
    std::string rows[2];
    for (std::string& row : rows) {
        if (text.size() <= per_row) {
            row = text;
            text.clear();
            break;
        }
        // rfind from index 52 finds the last space at or before it, so a row breaks before the
        // word that would overflow it. With no space, or only one at the start, the text is cut at
        // exactly 52 characters.
        size_t cut = text.rfind(' ', per_row);
        if (cut == std::string::npos || cut == 0) cut = per_row;
        row = text.substr(0, cut);
        // The space at the break is dropped so the next row does not begin with it. Whatever
        // remains after two rows is not drawn.
        text.erase(0, text[cut] == ' ' ? cut + 1 : cut);
    }
    const bool two = !rows[1].empty();
    for (int32_t r = 0; r < (two ? 2 : 1); ++r) {
        const std::string& row = rows[r];
        const int32_t x = (osd_width - pitch * static_cast<int32_t>(row.size())) / 2;
        // Two rows go at band rows 0 and 10. A single row goes at row 5, leaving about as much
        // blank above as below a 7-row capital line.
        osd_text(band, x, two ? r * 10 : 5, row, text_level);
    }
    return true;
}

}  // namespace desktop
