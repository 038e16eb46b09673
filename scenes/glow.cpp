// The glow: bright pixels bloom into their neighbourhood.
#include "scenes/glow.h"

#include <algorithm>
#include <cmath>

#include "core/small_div.h"

namespace scenes {

namespace {
GlowState glow;
}  // namespace

GlowState& glow_state() { return glow; }

void glow_reset() { glow = GlowState{}; }

void glow_setup(int32_t width, int32_t height)
{
    glow.width = width;
    glow.height = height;
    for (int32_t r = 0; r < 7; ++r) {
        for (int32_t c = 0; c < 7; ++c) {
            const double d = std::sqrt(static_cast<double>((c - 3) * (c - 3) + (r - 3) * (r - 3)));
            glow.kernel[r * 7 + c] = d > 3.5 ? -1 : static_cast<int32_t>((d + 0.25) * (256.0 / 3.0));
        }
    }
    // The stamp's rows that a gain can reach: a row whose nearest cell has K >= g + 85 gets nothing.
    for (int32_t r = 0; r < 7; ++r) {
        int32_t nearest = 1 << 30;
        for (int32_t c = 0; c < 7; ++c)
            if (glow.kernel[r * 7 + c] >= 0) nearest = std::min(nearest, glow.kernel[r * 7 + c]);
        glow.row_nearest[r] = nearest;
    }
}

void glow_apply(std::span<uint8_t> target, std::span<const uint8_t> source, int32_t level)
{
    const int32_t width = glow.width;
    const int32_t height = glow.height;

    // fade[k]: the light a rim cell k kernel units beyond the disc's edge gains (256 down to 3).
    std::array<int32_t, 256> fade;
    for (int32_t k = 0; k < 256; ++k) fade[k] = (21760 - 256 * k) / 85;
    // gain[v]: how far a sample of brightness v reaches, v scaled by level/255, capped at 255.
    // The product is 32-bit and wraps like the rest of the frame arithmetic.
    std::array<int32_t, 256> gain;
    for (int32_t v = 0; v < 256; ++v) {
        const int32_t vl = static_cast<int32_t>(static_cast<uint32_t>(v) * static_cast<uint32_t>(level));
        gain[v] = vl > 65279 ? 255 : vl / 255;
    }
    if (height <= 0 || width <= 0) return;
    // Guard: the size set up must fit both buffers, or the stamps would reach past them.
    const size_t frame = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (target.size() < frame || source.size() < frame) return;

    const uint8_t* src = source.data();
    uint8_t* dst = target.data();

    // What a stamp of gain g adds to each of its cells, made the first time g occurs in the call:
    // 255 inside the disc (k < g), the fade over the rim (k < g + 85), else 0. A saturating add
    // of these values gives exactly the cell rules (255 sets the cell; a fade of 256 is the same
    // as 255 once clamped; 0 leaves the cell alone).
    static uint8_t stamp_add[256][49];
    bool made[256] = {};
    const int32_t* kernel = glow.kernel.data();

    int32_t y0 = -3;
    int32_t phase = 0;
    for (;;) {
        // Kernel rows that land on the buffer; the stamp's top-left cell sits on (x - 3, y0).
        const int32_t r_first = std::max(0, -y0);
        const int32_t r_end = std::min(7, height - y0);
        for (int32_t x = phase; x < width; x += 6) {
            // Average of up to four source pixels: rows y0 and y0 + 3, columns x - 3 and x.
            uint32_t sum = 0;
            uint32_t count = 0;
            for (int32_t y = y0; y <= y0 + 3; y += 3) {
                if (y < 0) continue;
                if (y >= height) break;
                const uint8_t* row = src + static_cast<size_t>(y) * static_cast<size_t>(width);
                if (x - 3 >= 0) {
                    sum += row[x - 3];
                    ++count;
                }
                sum += row[x];  // x < width always
                ++count;
            }
            if (count == 0) continue;  // a sample that covers no pixel stamps nothing
            const int32_t g = gain[count == 1 ? sum : core::divide_unsigned_small(sum, count)];
            if (g <= 3) continue;
            uint8_t* adds = stamp_add[g];
            if (!made[g]) {
                for (int32_t i = 0; i < 49; ++i) {
                    const int32_t k = kernel[i];
                    adds[i] = static_cast<uint8_t>(k < 0 ? 0 : k < g ? 255 : k < g + 85 ? std::min(255, fade[k - g]) : 0);
                }
                made[g] = true;
            }

            const int32_t c_first = std::max(0, 3 - x);
            const int32_t c_end = std::min(7, width - (x - 3));
            for (int32_t r = r_first; r < r_end; ++r) {
                if (glow.row_nearest[r] >= g + 85) continue;  // the halo does not reach this row
                uint8_t* out = dst + static_cast<size_t>(y0 + r) * static_cast<size_t>(width) + (x - 3);
                const uint8_t* arow = adds + r * 7;
                if (c_first == 0 && c_end == 7) {
                    // A stamp wholly inside the row: seven cells without bounds.
#pragma GCC unroll 7
                    for (int32_t c = 0; c < 7; ++c) {
                        const int32_t a = arow[c];
                        if (a != 0) out[c] = static_cast<uint8_t>(std::min(255, out[c] + a));
                    }
                    continue;
                }
                for (int32_t c = c_first; c < c_end; ++c) {
                    const int32_t a = arow[c];
                    if (a != 0) out[c] = static_cast<uint8_t>(std::min(255, out[c] + a));
                }
            }
        }
        if (y0 + 8 >= height) break;
        y0 += 5;
        phase ^= 3;
    }
}

}  // namespace scenes
