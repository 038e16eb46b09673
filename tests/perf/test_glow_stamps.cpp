// The glow's per-gain stamp tables give exactly the cell rules applied one cell at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "assets/catalog.h"
#include "scenes/glow.h"

namespace {

// The glow cell by cell: sample average, gain, then for each kernel cell inside the disc 255
// where k < g, the fade where k < g + 85, nothing elsewhere.
void plain_glow(std::vector<uint8_t>& dst, const std::vector<uint8_t>& src, int32_t width, int32_t height,
                int32_t level)
{
    // glow_setup fills the 7x7 kernel. Negative entries lie outside the disc and are never
    // written.
    const auto& kernel = scenes::glow_state().kernel;
    // Stamps are placed every 5 rows, starting 3 rows above the image. The phase flips between 0
    // and 3, so each row of stamps is shifted half of the 6-column step.
    for (int32_t y0 = -3, phase = 0;; y0 += 5, phase ^= 3) {
        for (int32_t x = phase; x < width; x += 6) {
            int64_t sum = 0, count = 0;
            // The average takes up to four source pixels: rows y0 and y0+3, columns x-3 and x.
            // Pixels outside the image are left out of the count.
            for (int32_t y : {y0, y0 + 3})
                for (int32_t xs : {x - 3, x})
                    if (y >= 0 && y < height && xs >= 0) sum += src[y * width + xs], ++count;
            if (count == 0) continue;
            const int32_t v = static_cast<int32_t>(sum / count);
            // The product is taken in unsigned arithmetic, so a huge level wraps around instead of
            // overflowing. A negative result then falls under the g <= 3 test. Capping works like
            // this: 65280 / 255 = 256, so anything above 65279 becomes 255. For example, v = 100
            // at level 80 gives 8000 / 255 = 31.
            const int32_t vl = static_cast<int32_t>(static_cast<uint32_t>(v) * static_cast<uint32_t>(level));
            const int32_t g = vl > 65279 ? 255 : vl / 255;
            if (g <= 3) continue;
            for (int32_t r = 0; r < 7; ++r)
                for (int32_t c = 0; c < 7; ++c) {
                    const int32_t py = y0 + r, px = x - 3 + c;
                    if (py < 0 || py >= height || px < 0 || px >= width) continue;
                    const int32_t k = kernel[r * 7 + c];
                    uint8_t& out = dst[py * width + px];
                    if (k < 0) continue;
                    // The fade adds 256 at k = g, clamped to 255, down to 256 / 85 = 3 at k = g +
                    // 84.
                    if (k < g)
                        out = 255;
                    else if (k < g + 85)
                        out = static_cast<uint8_t>(std::min(255, out + (21760 - 256 * (k - g)) / 85));
                }
        }
        // The loop stops once this row of stamps reaches the bottom edge.
        if (y0 + 8 >= height) break;
    }
}

TEST(GlowStamps, MatchCellByCellRules)
{
    std::mt19937 rng(15);
    struct Size {
        int32_t w, h;
    };
    // The tiny sizes make stamps hang over every side.
    for (const Size size : {Size{320, 200}, Size{7, 5}, Size{31, 17}, Size{2, 9}}) {
        scenes::glow_setup(size.w, size.h);
        const size_t n = static_cast<size_t>(size.w) * static_cast<size_t>(size.h);
        // The levels cover zero, gains that cap at 255, and products that wrap.
        for (int32_t level : {0, 1, 40, 80, 255, 256, 400, 1000, 20000000}) {
            for (int32_t source = 0; source < 2; ++source) {
                std::vector<uint8_t> src(n), dst(n);
                for (size_t i = 0; i < n; ++i) {
                    src[i] = source == 0 && n == 64000 ? assets::gallery_backdrop[i] : static_cast<uint8_t>(rng());
                    dst[i] = static_cast<uint8_t>(rng());
                }
                // The glow adds onto pixels already there, so both paths start from the same
                // random frame.
                std::vector<uint8_t> want = dst;
                plain_glow(want, src, size.w, size.h, level);
                scenes::glow_apply(dst, src, level);
                int32_t wrong = 0;
                for (size_t i = 0; i < n; ++i) wrong += dst[i] != want[i];
                ASSERT_EQ(wrong, 0) << size.w << "x" << size.h << " level " << level << " source " << source;
            }
        }
    }
    // Sets the demo's frame size back up for the tests that follow.
    scenes::glow_setup(320, 200);
}

}  // namespace
