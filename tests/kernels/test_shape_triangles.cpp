// The shape rasteriser's triangles against the triangle rules it states (nearest rows and
// columns, edges stepped in 16.16 from their upper ends), worked out row by row in closed form:
// byte for byte, across the frame, its edges and the limits of 32-bit arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "base/wrapping.h"
#include "shapes/raster.h"

namespace plain {

using base::wadd;
using base::wmul;
using base::wsub;

// The pixel row or column of a quarter-pixel value: nearest, halves upwards.
inline int32_t quarter_to_pixel(int32_t q) { return wadd(q, 2) >> 2; }

// The triangle as the rasteriser's rules state it, row by row in closed form: an edge whose end
// rows (nearest, halves upwards) are ru < rl reaches row r for ru <= r <= rl at the 16.16 x
// xu x 16384 + (r - ru) x step, step = (xl - xu) x 16384 / (rl - ru) rounded toward zero, all in
// wrapping 32-bit arithmetic; a row's span runs from the least to the greatest x of the edges
// reaching it (starting from the empty-row markers 655360000 and -655360000), its columns are the
// nearest ones, halves downwards, cut to the frame; a row whose span lies wholly off the frame is
// left alone. Rows are those of the vertices, cut to 0 .. 199.
void fill_triangle(uint8_t* target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   uint8_t colour)
{
    const int32_t xs[3] = {x0, x1, x2}, ys[3] = {y0, y1, y2};
    const int32_t top = std::max(quarter_to_pixel(std::min({y0, y1, y2})), 0);
    const int32_t bottom = std::min(quarter_to_pixel(std::max({y0, y1, y2})), shapes::frame_height - 1);
    for (int32_t r = top; r <= bottom; ++r) {
        int32_t left = 655360000, right = -655360000;
        for (int e = 0; e < 3; ++e) {
            int32_t xu = xs[e], ru = quarter_to_pixel(ys[e]);
            int32_t xl = xs[(e + 1) % 3], rl = quarter_to_pixel(ys[(e + 1) % 3]);
            if (ru > rl) std::swap(xu, xl), std::swap(ru, rl);
            if (ru == rl || r < ru || r > rl) continue;
            const int32_t step = wmul(wsub(xl, xu), 16384) / (rl - ru);
            const int32_t x = wadd(wmul(xu, 16384), wmul(r - ru, step));
            left = std::min(left, x);
            right = std::max(right, x);
        }
        const int32_t first = wadd(left, 32767) >> 16, last = wadd(right, 32767) >> 16;
        if (last < 0 || first > shapes::frame_width - 1) continue;
        for (int32_t c = std::max(first, 0); c <= std::min(last, shapes::frame_width - 1); ++c)
            target[r * shapes::frame_width + c] = colour;
    }
}

}  // namespace plain

namespace {

TEST(ShapeTriangles, MatchThePlainFiller)
{
    std::mt19937 rng(18);
    std::vector<uint8_t> got(shapes::frame_width * shapes::frame_height);
    std::vector<uint8_t> want(got.size());
    int64_t filled = 0;
    // Small swarm-sized triangles, large ones, and ones reaching far off the buffer (quarter pixels).
    for (int32_t k = 0; k < 30000; ++k) {
        const int32_t spread = k % 3 == 0 ? 60 : k % 3 == 1 ? 1400 : 20000;
        const int32_t cx = static_cast<int32_t>(rng() % 1600) - 160, cy = static_cast<int32_t>(rng() % 1000) - 100;
        int32_t p[6];
        for (int32_t i = 0; i < 6; ++i) p[i] = (i % 2 ? cy : cx) + static_cast<int32_t>(rng() % (2 * spread + 1)) - spread;
        const uint8_t colour = static_cast<uint8_t>(rng());
        std::fill(got.begin(), got.end(), 0);
        std::fill(want.begin(), want.end(), 0);
        shapes::fill_triangle(got, p[0], p[1], p[2], p[3], p[4], p[5], colour);
        plain::fill_triangle(want.data(), p[0], p[1], p[2], p[3], p[4], p[5], colour);
        ASSERT_TRUE(got == want) << "triangle " << k;
        for (uint8_t v : want) filled += v != 0;
    }
    EXPECT_GT(filled, 1000000);
}

// Vertices on both sides of the range where the filler's sums cannot wrap (65535 quarter pixels
// from the origin), far beyond it, and at the extremes of 32 bits.
TEST(ShapeTriangles, MatchThePlainFillerAtTheEdgesOfTheRange)
{
    std::mt19937 rng(23);
    const int32_t special[] = {0, 1, 2, -1, -2, -3, 639, 640, 1277, 1278, 1279, 797, 798, 799, 800,
                               65534, 65535, 65536, 65537, -65534, -65535, -65536, -65537,
                               1 << 28, -(1 << 28), INT32_MAX, INT32_MAX - 2, INT32_MIN, INT32_MIN + 2};
    std::vector<uint8_t> got(shapes::frame_width * shapes::frame_height);
    std::vector<uint8_t> want(got.size());
    for (int32_t k = 0; k < 20000; ++k) {
        int32_t p[6];
        for (int32_t& v : p) {
            const uint32_t pick = rng() % 4;
            v = pick == 0 ? special[rng() % std::size(special)]
                : pick == 1 ? static_cast<int32_t>(rng() % 131073) - 65536
                : static_cast<int32_t>(rng() % 1400) - 40;
        }
        std::fill(got.begin(), got.end(), 7);
        std::fill(want.begin(), want.end(), 7);
        shapes::fill_triangle(got, p[0], p[1], p[2], p[3], p[4], p[5], 200);
        plain::fill_triangle(want.data(), p[0], p[1], p[2], p[3], p[4], p[5], 200);
        ASSERT_TRUE(got == want) << "triangle " << k << ": " << p[0] << "," << p[1] << " " << p[2] << ","
                                 << p[3] << " " << p[4] << "," << p[5];
    }
}

// Long thin slivers and level edges: the middle row, where three edges meet, decides most spans.
TEST(ShapeTriangles, MatchThePlainFillerOnSliversAndLevelEdges)
{
    std::vector<uint8_t> got(shapes::frame_width * shapes::frame_height);
    std::vector<uint8_t> want(got.size());
    for (int32_t ya : {-9, -1, 0, 1, 2, 3, 396, 398, 399, 400, 401, 402, 797, 798, 802})
        for (int32_t yb : {-6, 0, 2, 5, 399, 400, 401, 798, 801, 900})
            for (int32_t yc : {-1, 1, 398, 402, 790, 799, 1000})
                for (int32_t xb : {-30, 0, 2, 637, 640, 1277, 1282}) {
                    std::fill(got.begin(), got.end(), 0);
                    std::fill(want.begin(), want.end(), 0);
                    shapes::fill_triangle(got, 640, ya, xb, yb, 643, yc, 9);
                    plain::fill_triangle(want.data(), 640, ya, xb, yb, 643, yc, 9);
                    ASSERT_TRUE(got == want) << ya << " " << xb << "," << yb << " " << yc;
                }
}

}  // namespace
