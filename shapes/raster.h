// Rasteriser for vector shapes: filled triangles and thick polylines in quarter-pixel coordinates.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "base/frame.h"
#include "shapes/shape.h"

namespace shapes {

using base::frame_height;
using base::frame_width;

// Maps model (x, y) in 16.16 to screen (x, y) in quarter pixels: pixel (160, 100) is (640, 400).
// `context` is what the caller handed shape_draw (a placement, a scale), passed through.
using VertexMap = void (*)(const void* context, int32_t x, int32_t y, int32_t& screen_x, int32_t& screen_y);

// Draws every primitive in order into the 320x200 target (at least 64000 bytes): first its
// triangles (if kind bit 1 and triangle_count > 0), then its polyline (if kind bit 0).
// Later primitives overwrite earlier ones.
void shape_draw(const Shape& shape, std::span<uint8_t> target, VertexMap map, const void* context);

// The same with any callable as the vertex mapping, so that a mapping known at compile time is
// inlined into the loop over the vertices (the swarms map some 7000 vertices a frame).
template <typename Map>
void shape_draw_with(const Shape& shape, std::span<uint8_t> target, const Map& map);

// Fills a triangle given in quarter pixels, either winding. Rows and columns are the nearest
// ones ((q + 2) >> 2 for rows, (x16 + 32767) >> 16 for columns); clipped to the target.
void fill_triangle(std::span<uint8_t> target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                   int32_t x2, int32_t y2, uint8_t colour);

// A segment of width strokes one pixel apart across its major axis, the first width/2 pixels
// before the centre line. Equal ends plot one pixel whatever the width; width <= 0 otherwise
// draws nothing. |dx| = |dy| counts as y-major.
void draw_thick_line(std::span<uint8_t> target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     int32_t width, uint8_t colour);

// Writes the pixel nearest the quarter-pixel point ((q + 2) >> 2) if it lies on the target.
void plot_quarter_pixel(std::span<uint8_t> target, int32_t x, int32_t y, uint8_t colour);

// Fills the first length bytes of target with value (never more than the target holds).
void clear_buffer(std::span<uint8_t> target, uint8_t value, int32_t length);

namespace detail {
// The filler and the line drawer on a target already known to hold 320x200 bytes.
void fill_triangle_unchecked(uint8_t* target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                             int32_t x2, int32_t y2, uint8_t colour);
void draw_thick_line_unchecked(uint8_t* target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                               int32_t width, uint8_t colour);
}  // namespace detail

template <typename Map>
void shape_draw_with(const Shape& shape, std::span<uint8_t> target, const Map& map)
{
    if (target.size() < static_cast<std::size_t>(frame_width * frame_height)) return;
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
                detail::fill_triangle_unchecked(pixels, sx[0], sy[0], sx[1], sy[1], sx[2], sy[2], colour);
            }
        }
        if (primitive.kind & kind_polyline) {
            const int64_t count = std::min<int64_t>(primitive.point_count, static_cast<int64_t>(primitive.points.size()));
            const uint8_t colour = static_cast<uint8_t>(primitive.line_colour & 255u);
            for (int64_t i = 0; i + 1 < count; ++i) {
                int32_t ax, ay, bx, by;
                map(primitive.points[i].x, primitive.points[i].y, ax, ay);
                map(primitive.points[i + 1].x, primitive.points[i + 1].y, bx, by);
                detail::draw_thick_line_unchecked(pixels, ax, ay, bx, by, primitive.line_width, colour);
            }
        }
    }
}

}  // namespace shapes
