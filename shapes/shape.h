// Flat vector figures: the Shape record format and its loader.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace shapes {

// A point in 16.16 model units (65536 = 1.0); a figure spans about -1.0 to +1.0.
struct ShapePoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const ShapePoint&, const ShapePoint&) = default;
};

constexpr uint32_t kind_polyline = 1;  // the primitive has a polyline
constexpr uint32_t kind_filled = 2;    // the primitive has filled triangles

struct ShapePrimitive {
    uint32_t kind = 0;
    int32_t line_width = 0;       // polyline width in pixels
    uint32_t fill_colour = 0;     // low 8 bits are the triangles' pixel value
    uint32_t line_colour = 0;     // low 8 bits are the polyline's pixel value
    int32_t triangle_count = 0;
    int32_t point_count = 0;
    std::vector<ShapePoint> points;     // point_count polyline points, not closed
    std::vector<ShapePoint> triangles;  // triangle_count x 3 vertices
};

constexpr int32_t shape_palette_size = 200;

// Primitives are kept in record or file order; new ones are appended at the end.
struct Shape {
    std::array<uint32_t, shape_palette_size> palette{};  // 0x00RRGGBB; entry 0 is always 0
    int32_t palette_count = 0;                           // entries 1..palette_count are filled
    uint32_t background = 0;                             // 0x00RRGGBB
    std::vector<ShapePrimitive> primitives;
};

// Reads a shape record: palette count P, P colour triples (entry k gets the k-th), then
// primitives (colour byte, triangle count T, 6T big-endian 16-bit coordinates, 16384 = 1.0,
// stored x4 as 16.16) until a colour byte of 255. Nothing after the terminator is read.
// A record that ends before its terminator, declares more than 199 colours or has more than
// 4096 primitives gives no Shape;
// shape_error() then says why.
std::unique_ptr<Shape> shape_load(std::span<const uint8_t> record);

// The same from a file, read byte by byte and closed at the terminator. No Shape if the file
// cannot be opened or is rejected as above.
std::unique_ptr<Shape> shape_load_file(const char* path);

// Why the last loader call (record, file or CGM) gave no Shape: a fixed message, or "" after success.
const char* shape_error();
void set_shape_error(const char* message);

}  // namespace shapes
