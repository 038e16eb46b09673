// Rasteriser for vector shapes: filled triangles and thick polylines in quarter-pixel coordinates.
#include "shapes/raster.h"

#include <algorithm>
#include <cstring>

#include "core/small_div.h"

namespace shapes {

RasterState raster_state;

namespace {

constexpr std::size_t raster_bytes = raster_width * raster_height;

// Wrapping 32-bit arithmetic: the rasteriser's sums and products are 32-bit, and coordinates far
// outside the screen must not make them undefined.
inline int32_t wmul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t wadd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wsub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
// Small positive divisors (row counts, span widths) take a reciprocal instead of a division.
inline int32_t safe_div(int32_t a, int32_t b) { return core::divide_any(a, b); }
// The pixel row or column of a quarter-pixel value: nearest, halves upwards.
inline int32_t quarter_to_pixel(int32_t q) { return wadd(q, 2) >> 2; }

constexpr int32_t empty_left = 655360000;    // 10000 pixels in 16.16
constexpr int32_t empty_right = -655360000;

inline void plot(uint8_t* target, int32_t x, int32_t y, uint8_t colour)
{
    const int32_t column = quarter_to_pixel(x);
    const int32_t row = quarter_to_pixel(y);
    if (column >= 0 && column < raster_width && row >= 0 && row < raster_height)
        target[row * raster_width + column] = colour;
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
    const int32_t major_limit = 4 * (x_major ? raster_width : raster_height) - 3;
    const int32_t minor_limit = 4 * (x_major ? raster_height : raster_width) - 3;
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

void fill_triangle_unchecked(uint8_t* target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                             int32_t x2, int32_t y2, uint8_t colour)
{
    RasterState& st = raster_state;
    const int32_t top = std::max(quarter_to_pixel(std::min({y0, y1, y2})), 0);
    const int32_t bottom = std::min(quarter_to_pixel(std::max({y0, y1, y2})), raster_height - 1);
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
        if (last < 0 || first > raster_width - 1) continue;
        last = std::min(last, raster_width - 1);
        first = std::max(first, 0);
        if (last < first) continue;
        uint8_t* span = target + r * raster_width + first;
        const int32_t n = last - first + 1;
        // Most spans of the swarms are a few pixels wide, where the call to memset costs more than
        // the stores themselves.
        if (n <= 12) {
            for (int32_t c = 0; c < n; ++c) {
                span[c] = colour;
                __asm__("" ::: "memory");  // keeps the compiler from turning the loop into a memset call
            }
        } else {
            std::memset(span, colour, static_cast<std::size_t>(n));
        }
    }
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

}  // namespace

void fill_triangle(std::span<uint8_t> target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                   int32_t x2, int32_t y2, uint8_t colour)
{
    if (target.size() < raster_bytes) return;
    fill_triangle_unchecked(target.data(), x0, y0, x1, y1, x2, y2, colour);
}

void draw_thick_line(std::span<uint8_t> target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     int32_t width, uint8_t colour)
{
    if (target.size() < raster_bytes) return;
    draw_thick_line_unchecked(target.data(), x0, y0, x1, y1, width, colour);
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

void shape_draw(const Shape& shape, std::span<uint8_t> target, VertexMap map)
{
    if (target.size() < raster_bytes || map == nullptr) return;
    uint8_t* pixels = target.data();
    for (const ShapePrimitive& primitive : shape.primitives) {
        if ((primitive.kind & kind_filled) && primitive.triangle_count > 0) {
            const std::size_t count =
                std::min(static_cast<std::size_t>(primitive.triangle_count), primitive.triangles.size() / 3);
            const uint8_t colour = static_cast<uint8_t>(primitive.fill_colour & 255u);
            for (std::size_t t = 0; t < count; ++t) {
                const ShapePoint* v = &primitive.triangles[3 * t];
                int32_t sx[3], sy[3];
                for (int i = 0; i < 3; ++i) map(v[i].x, v[i].y, sx[i], sy[i]);
                fill_triangle_unchecked(pixels, sx[0], sy[0], sx[1], sy[1], sx[2], sy[2], colour);
            }
        }
        if (primitive.kind & kind_polyline) {
            const int64_t count = std::min<int64_t>(primitive.point_count, static_cast<int64_t>(primitive.points.size()));
            const uint8_t colour = static_cast<uint8_t>(primitive.line_colour & 255u);
            for (int64_t i = 0; i + 1 < count; ++i) {
                int32_t ax, ay, bx, by;
                map(primitive.points[i].x, primitive.points[i].y, ax, ay);
                map(primitive.points[i + 1].x, primitive.points[i + 1].y, bx, by);
                draw_thick_line_unchecked(pixels, ax, ay, bx, by, primitive.line_width, colour);
            }
        }
    }
}

}  // namespace shapes
