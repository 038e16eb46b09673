// Rasteriser for vector shapes: filled triangles and thick polylines in quarter-pixel coordinates.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "shapes/shape.h"

namespace shapes {

constexpr int32_t raster_width = 320;
constexpr int32_t raster_height = 200;

// Maps model (x, y) in 16.16 to screen (x, y) in quarter pixels: pixel (160, 100) is (640, 400).
using VertexMap = void (*)(int32_t x, int32_t y, int32_t& screen_x, int32_t& screen_y);

// Draws every primitive in order into the 320x200 target (at least 64000 bytes): first its
// triangles (if kind bit 1 and triangle_count > 0), then its polyline (if kind bit 0).
// Later primitives overwrite earlier ones.
void shape_draw(const Shape& shape, std::span<uint8_t> target, VertexMap map);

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

// The row table of fill_triangle: per row, left and right x in 16.16 pixels.
struct RasterState {
    std::array<int32_t, raster_height> row_left{};
    std::array<int32_t, raster_height> row_right{};
};
extern RasterState raster_state;

}  // namespace shapes
