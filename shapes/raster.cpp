// Rasteriser for vector shapes: filled triangles and thick polylines in quarter-pixel coordinates.
#include "shapes/raster.h"

#include <algorithm>
#include <cstring>

#include "base/reciprocal.h"
#include "base/wrapping.h"

namespace shapes {

namespace {

constexpr std::size_t raster_bytes = frame_width * frame_height;

using base::wadd;
using base::wmul;
using base::wsub;
// Small positive divisors (row counts, span widths) take a reciprocal instead of a division.
inline int32_t safe_div(int32_t a, int32_t b) { return base::divide_any(a, b); }
// The pixel row or column of a quarter-pixel value: nearest, halves upwards.
inline int32_t quarter_to_pixel(int32_t q) { return wadd(q, 2) >> 2; }

constexpr int32_t empty_left = 655360000;    // 10000 pixels in 16.16
constexpr int32_t empty_right = -655360000;

inline void plot(uint8_t* target, int32_t x, int32_t y, uint8_t colour)
{
    const int32_t column = quarter_to_pixel(x);
    const int32_t row = quarter_to_pixel(y);
    if (column >= 0 && column < frame_width && row >= 0 && row < frame_height)
        target[row * frame_width + column] = colour;
}

// Ceiling and floor of n / 4 for 64-bit n.
inline int64_t ceil_div4(int64_t n) { return n >= 0 ? (n + 3) / 4 : -((-n) / 4); }
inline int64_t floor_div4(int64_t n) { return n >= 0 ? n / 4 : -((-n + 3) / 4); }

// One line along its major axis: `major` runs from major0 to major1 (major0 <= major1), the
// minor coordinate a carries 14 fraction bits. Strokes are spread along the minor axis.
// Only the stretch of the major axis and the strokes that can land on the buffer are visited;
// the pixels written are the same as visiting every one.
void draw_major(uint8_t* target, bool x_major, int32_t major0, int32_t major1, int32_t minor0,
                int32_t minor1, int32_t width, uint8_t colour)
{
    if (width <= 0) return;
    int32_t a = wadd(wmul(minor0, 16384), 8192);
    const int32_t step = safe_div(wmul(wsub(minor1, minor0), 16384), wsub(major1, major0));
    // Quarter-pixel values whose nearest pixel lies on the buffer: -2 .. 4 * size - 3.
    const int32_t major_limit = 4 * (x_major ? frame_width : frame_height) - 3;
    const int32_t minor_limit = 4 * (x_major ? frame_height : frame_width) - 3;
    int32_t m = major0;
    if (m < -2) {
        const int64_t skipped = std::min<int64_t>(int64_t{-2} - m, int64_t{major1} - m + 1);
        a = wadd(a, wmul(step, static_cast<int32_t>(skipped)));
        m = static_cast<int32_t>(m + skipped);
    }
    const int32_t last = std::min(major1, major_limit);
    for (; m <= last; ++m) {
        const int32_t centre = a >> 14;
        if (width == 1) {
            if (x_major)
                plot(target, m, centre, colour);
            else
                plot(target, centre, m, colour);
        } else {
            // Strokes at centre - 2w + 4k for k = 0 .. w-1; visit only those inside the buffer.
            const int64_t base = int64_t{centre} - 2 * int64_t{width};
            const int64_t k_first = std::max<int64_t>(0, ceil_div4(-2 - base));
            const int64_t k_last = std::min<int64_t>(width - 1, floor_div4(minor_limit - base));
            for (int64_t k = k_first; k <= k_last; ++k) {
                const int32_t minor = static_cast<int32_t>(base + 4 * k);
                if (x_major)
                    plot(target, m, minor, colour);
                else
                    plot(target, minor, m, colour);
            }
        }
        a = wadd(a, step);
    }
}

// Sets n >= 1 bytes. Most spans of the swarms are a few pixels wide, where the call to memset
// costs more than the stores: those take a jump into a run of single stores.
inline void fill_bytes(uint8_t* p, int32_t n, uint8_t colour)
{
    switch (n) {
    default: std::memset(p, colour, static_cast<std::size_t>(n)); return;
    case 16: p[15] = colour; [[fallthrough]];
    case 15: p[14] = colour; [[fallthrough]];
    case 14: p[13] = colour; [[fallthrough]];
    case 13: p[12] = colour; [[fallthrough]];
    case 12: p[11] = colour; [[fallthrough]];
    case 11: p[10] = colour; [[fallthrough]];
    case 10: p[9] = colour; [[fallthrough]];
    case 9: p[8] = colour; [[fallthrough]];
    case 8: p[7] = colour; [[fallthrough]];
    case 7: p[6] = colour; [[fallthrough]];
    case 6: p[5] = colour; [[fallthrough]];
    case 5: p[4] = colour; [[fallthrough]];
    case 4: p[3] = colour; [[fallthrough]];
    case 3: p[2] = colour; [[fallthrough]];
    case 2: p[1] = colour; [[fallthrough]];
    case 1: p[0] = colour;
    }
}

// The general filler through a row table (per row, left and right x in 16.16 pixels, of the
// rows top to bottom only): any coordinates, the 32-bit sums wrapping as they go.
void fill_triangle_general(uint8_t* target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                           int32_t x2, int32_t y2, uint8_t colour)
{
    struct {
        int32_t row_left[frame_height];
        int32_t row_right[frame_height];
    } st;
    const int32_t top = std::max(quarter_to_pixel(std::min({y0, y1, y2})), 0);
    const int32_t bottom = std::min(quarter_to_pixel(std::max({y0, y1, y2})), frame_height - 1);
    for (int32_t r = top; r <= bottom; ++r) {
        st.row_left[r] = empty_left;
        st.row_right[r] = empty_right;
    }
    const int32_t xs[3] = {x0, x1, x2};
    const int32_t ys[3] = {y0, y1, y2};
    for (int e = 0; e < 3; ++e) {
        int32_t xu = xs[e], ru = quarter_to_pixel(ys[e]);
        int32_t xl = xs[(e + 1) % 3], rl = quarter_to_pixel(ys[(e + 1) % 3]);
        if (ru > rl) {
            std::swap(xu, xl);
            std::swap(ru, rl);
        }
        if (ru == rl) continue;
        const int32_t step = safe_div(wmul(wsub(xl, xu), 16384), wsub(rl, ru));
        int32_t x = wmul(xu, 16384);  // quarter pixels as 16.16 pixels, no row rounding correction
        int32_t r = ru;
        if (r < 0) {
            const int64_t skipped = std::min<int64_t>(-int64_t{r}, int64_t{rl} - r + 1);
            x = wadd(x, wmul(step, static_cast<int32_t>(skipped)));
            r = static_cast<int32_t>(r + skipped);
        }
        const int32_t last = std::min(rl, bottom);
        for (; r <= last; ++r) {
            if (x < st.row_left[r]) st.row_left[r] = x;
            if (x > st.row_right[r]) st.row_right[r] = x;
            x = wadd(x, step);
        }
    }
    for (int32_t r = top; r <= bottom; ++r) {
        // Nearest column, halves downwards.
        int32_t first = wadd(st.row_left[r], 32767) >> 16;
        int32_t last = wadd(st.row_right[r], 32767) >> 16;
        if (last < 0 || first > frame_width - 1) continue;
        last = std::min(last, frame_width - 1);
        first = std::max(first, 0);
        if (last < first) continue;
        uint8_t* span = target + r * frame_width + first;
        const int32_t n = last - first + 1;
        fill_bytes(span, n, colour);
    }
}

// Coordinates within this many quarter pixels of the origin keep every 16.16 value, every
// difference times 16384 and every interpolated x inside 32 bits, so nothing wraps.
constexpr int32_t near_limit = 65535;

// Fills one row from two 16.16 x values that already carry the +32767 of the column rounding.
template <bool clip>
inline void fill_row(uint8_t* row, int32_t a, int32_t b, uint8_t colour)
{
    int32_t first = std::min(a, b) >> 16;
    int32_t last = std::max(a, b) >> 16;
    if constexpr (clip) {
        if (last < 0 || first > frame_width - 1) return;
        last = std::min(last, frame_width - 1);
        first = std::max(first, 0);
    }
    fill_bytes(row + first, last - first + 1, colour);
}

// The rows of a triangle whose vertices are sorted by row (ra <= rb <= rc, ra < rc). Each row
// takes the smallest and the largest x of the edges that reach it, as the row-table walk does:
// above the middle row the edges A-C and A-B, below it A-C and B-C, and on the middle row all
// that reach it. Edge x values start at the upper end, x x 16384, and advance by the truncated
// quotient of the edge's x change times 16384 by its row count.
template <bool clip>
void fill_sorted(uint8_t* target, int32_t xa, int32_t ra, int32_t xb, int32_t rb, int32_t xc, int32_t rc,
                 uint8_t colour)
{
    constexpr int32_t round = 32767;  // nearest column, halves downwards
    const int32_t bottom = std::min(rc, frame_height - 1);
    const int32_t step_ac = safe_div((xc - xa) * 16384, rc - ra);
    const int32_t xa16 = xa * 16384 + round;
    // B's x (xb * 16384 + round) is formed where it is used: held across the row loops it costs a
    // register there, some 9000 instructions a frame of the swarms on ARM.
    if (ra < rb) {
        const int32_t step_ab = safe_div((xb - xa) * 16384, rb - ra);
        const int32_t first = std::max(ra, 0);
        const int32_t last = std::min(rb - 1, bottom);
        if (first <= last) {
            // Starting values are taken only for rows that are drawn, where they cannot overflow.
            int32_t ac = xa16 + (first - ra) * step_ac;
            int32_t ab = xa16 + (first - ra) * step_ab;
            uint8_t* row = target + first * frame_width;
            for (int32_t r = first; r <= last; ++r, row += frame_width) {
                fill_row<clip>(row, ac, ab, colour);
                ac += step_ac;
                ab += step_ab;
            }
        }
        if (rb >= 0 && rb <= bottom) {
            // The middle row: A-C, the end of A-B, and the start of B-C if that edge has rows.
            int32_t lo = xa16 + (rb - ra) * step_ac;
            int32_t hi = lo;
            const int32_t ab_end = xa16 + (rb - ra) * step_ab;
            lo = std::min(lo, ab_end);
            hi = std::max(hi, ab_end);
            if (rb < rc) {
                lo = std::min(lo, xb * 16384 + round);
                hi = std::max(hi, xb * 16384 + round);
            }
            fill_row<clip>(target + rb * frame_width, lo, hi, colour);
        }
    } else if (rb >= 0 && rb <= bottom) {
        // ra = rb: the top row holds the upper ends of A-C and B-C.
        fill_row<clip>(target + rb * frame_width, xa16, xb * 16384 + round, colour);
    }
    if (rb < rc) {
        const int32_t step_bc = safe_div((xc - xb) * 16384, rc - rb);
        const int32_t first = std::max(rb + 1, 0);
        if (first > bottom) return;
        int32_t ac = xa16 + (first - ra) * step_ac;
        int32_t bc = xb * 16384 + round + (first - rb) * step_bc;
        uint8_t* row = target + first * frame_width;
        for (int32_t r = first; r <= bottom; ++r, row += frame_width) {
            fill_row<clip>(row, ac, bc, colour);
            ac += step_ac;
            bc += step_bc;
        }
    }
}

}  // namespace

namespace detail {

void fill_triangle_unchecked(uint8_t* target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                             int32_t x2, int32_t y2, uint8_t colour)
{
    const auto near = [](int32_t v) { return static_cast<uint32_t>(v) + near_limit <= 2u * near_limit; };
    if (!(near(x0) && near(y0) && near(x1) && near(y1) && near(x2) && near(y2))) {
        fill_triangle_general(target, x0, y0, x1, y1, x2, y2, colour);
        return;
    }
    // Sort the vertices by row; which of two equal rows comes first does not change the edges.
    int32_t ra = (y0 + 2) >> 2, rb = (y1 + 2) >> 2, rc = (y2 + 2) >> 2;
    int32_t xa = x0, xb = x1, xc = x2;
    if (rb < ra) std::swap(ra, rb), std::swap(xa, xb);
    if (rc < rb) std::swap(rb, rc), std::swap(xb, xc);
    if (rb < ra) std::swap(ra, rb), std::swap(xa, xb);
    // One row only: every edge is level and no row gets a span. Rows wholly off the buffer: none.
    if (ra == rc || rc < 0 || ra > frame_height - 1) return;
    // Columns need no clipping when every x lies on the buffer's columns (the spans lie between
    // the vertices' x values).
    const int32_t x_min = std::min({xa, xb, xc});
    const int32_t x_max = std::max({xa, xb, xc});
    if (x_min >= 0 && ((x_max * 16384 + 32767) >> 16) <= frame_width - 1)
        fill_sorted<false>(target, xa, ra, xb, rb, xc, rc, colour);
    else
        fill_sorted<true>(target, xa, ra, xb, rb, xc, rc, colour);
}

void draw_thick_line_unchecked(uint8_t* target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                               int32_t width, uint8_t colour)
{
    if (x0 == x1 && y0 == y1) {
        plot(target, x0, y0, colour);
        return;
    }
    const int64_t adx = x1 > x0 ? int64_t{x1} - x0 : int64_t{x0} - x1;
    const int64_t ady = y1 > y0 ? int64_t{y1} - y0 : int64_t{y0} - y1;
    if (adx > ady) {
        if (x0 <= x1)
            draw_major(target, true, x0, x1, y0, y1, width, colour);
        else
            draw_major(target, true, x1, x0, y1, y0, width, colour);
    } else {
        if (y0 <= y1)
            draw_major(target, false, y0, y1, x0, x1, width, colour);
        else
            draw_major(target, false, y1, y0, x1, x0, width, colour);
    }
}

}  // namespace detail

void fill_triangle(std::span<uint8_t> target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                   int32_t x2, int32_t y2, uint8_t colour)
{
    if (target.size() < raster_bytes) return;
    detail::fill_triangle_unchecked(target.data(), x0, y0, x1, y1, x2, y2, colour);
}

void draw_thick_line(std::span<uint8_t> target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     int32_t width, uint8_t colour)
{
    if (target.size() < raster_bytes) return;
    detail::draw_thick_line_unchecked(target.data(), x0, y0, x1, y1, width, colour);
}

void plot_quarter_pixel(std::span<uint8_t> target, int32_t x, int32_t y, uint8_t colour)
{
    if (target.size() < raster_bytes) return;
    plot(target.data(), x, y, colour);
}

void clear_buffer(std::span<uint8_t> target, uint8_t value, int32_t length)
{
    if (length <= 0) return;
    const std::size_t count = std::min(static_cast<std::size_t>(length), target.size());
    std::memset(target.data(), value, count);
}

void shape_draw(const Shape& shape, std::span<uint8_t> target, VertexMap map, const void* context)
{
    if (map == nullptr) return;
    shape_draw_with(shape, target, [map, context](int32_t x, int32_t y, int32_t& screen_x, int32_t& screen_y) {
        map(context, x, y, screen_x, screen_y);
    });
}

}  // namespace shapes
