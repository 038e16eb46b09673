// Falling dust: specks that darken a 320x200 picture, falling down and to the left.
#include "scenes/dust.h"

#include "assets/catalog.h"
#include "base/frame.h"
#include "base/wrapping.h"

namespace scenes {

namespace {
constexpr int32_t width = base::frame_width;
constexpr int32_t height = base::frame_height;
using base::wrap;
}  // namespace

// Only the bottom edge is checked here, so x must lie in 0 to 319 and y must not be negative; a
// pattern row that reaches past the frame's last row is not drawn.
void draw_dust_speck(uint8_t* buffer, const uint8_t* pattern, int32_t rows, int32_t x, int32_t y, int32_t guard)
{
    // For example, x = 318 becomes 314, and the four cells land on columns 314 to 317 of one row.
    if (y > guard && x > 316) x -= 4;
    for (int32_t r = 0; r < rows && y + r < height; ++r) {
        uint8_t* out = buffer + (y + r) * width + x;
        for (int32_t c = 0; c < 4; ++c)
            if (pattern[r * 4 + c] == 'x') out[c] = static_cast<uint8_t>(out[c] >> 1);
    }
}

void dust_apply_patterns(std::span<uint8_t> buffer, int32_t e, const uint8_t* streak, const uint8_t* drop)
{
    if (buffer.size() < static_cast<size_t>(width * height)) return;
    uint8_t* out = buffer.data();
    for (int32_t i = 0; i < 100; ++i) {
        // y grows by one row every 3 ms and x falls by one column every 7 ms, so each streak moves
        // down and to the left.
        const int32_t y = wrap(e / 3 + 123 * i, height);
        const int32_t x = wrap(27 * i - e / 7, width);
        // The guards are 199 minus the pattern's rows: 195 for the 4-row streak, and 193 for the
        // 6-row drop below.
        draw_dust_speck(out, streak, 4, x, y, 195);
    }
    // 12 * e is a 32-bit product; it wraps only after some 50 hours of running.
    const int32_t fall = static_cast<int32_t>(12u * static_cast<uint32_t>(e)) / 40;
    for (int32_t i = 0; i < 50; ++i) {
        const int32_t y = wrap(fall + 123 * i, height);
        const int32_t x = wrap(27 * i - e / 8, width);
        draw_dust_speck(out, drop, 6, x, y, 193);
    }
}

void dust_apply(std::span<uint8_t> buffer, int32_t e)
{
    dust_apply_patterns(buffer, e, assets::streak_pattern, assets::drop_pattern);
}

}  // namespace scenes
