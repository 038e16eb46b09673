// Flat vector figures: the Shape record format and its loader.
#include "shapes/shape.h"

#include <cstdio>

namespace shapes {

namespace {

struct LoaderState {
    const char* error = "";  // why the last load gave no Shape; "" after success
};
LoaderState state;

constexpr uint8_t record_end = 255;
constexpr int32_t max_record_colours = shape_palette_size - 1;  // 199 besides entry 0
// Far more than any figure has. A primitive costs about 70 bytes of memory for its 2 bytes of
// record even with no triangles, so without a cap a large file of empty primitives would take
// some 35 times its size in memory.
constexpr std::size_t max_record_primitives = 4096;

// Reads a record from any byte source; next(byte) returns false at the end of the data.
// Stops at the end of the data instead of reading on: a record cut short is rejected.
template <typename Next>
std::unique_ptr<Shape> parse_record(Next&& next)
{
    auto shape = std::make_unique<Shape>();
    uint8_t byte = 0;
    if (!next(byte)) {
        state.error = "the shape record is empty";
        return nullptr;
    }
    const int32_t colours = byte;
    if (colours > max_record_colours) {
        state.error = "the shape record declares more than 199 colours";
        return nullptr;
    }
    shape->palette_count = colours;
    for (int32_t k = 1; k <= colours; ++k) {
        uint8_t r = 0, g = 0, b = 0;
        if (!next(r) || !next(g) || !next(b)) {
            state.error = "the shape record ends inside its palette";
            return nullptr;
        }
        shape->palette[k] = (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
    }
    for (;;) {
        uint8_t colour = 0;
        if (!next(colour)) {
            state.error = "the shape record ends before its terminator";
            return nullptr;
        }
        if (colour == record_end) break;
        if (shape->primitives.size() >= max_record_primitives) {
            state.error = "the shape record has more than 4096 primitives";
            return nullptr;
        }
        uint8_t count = 0;
        if (!next(count)) {
            state.error = "the shape record ends inside a primitive";
            return nullptr;
        }
        ShapePrimitive primitive;
        primitive.kind = kind_filled;
        primitive.fill_colour = colour;
        primitive.triangle_count = count;
        primitive.triangles.resize(static_cast<std::size_t>(count) * 3);
        for (ShapePoint& vertex : primitive.triangles) {
            uint8_t bytes[4];
            for (uint8_t& b : bytes) {
                if (!next(b)) {
                    state.error = "the shape record ends inside a primitive";
                    return nullptr;
                }
            }
            // Big-endian signed 16-bit, 16384 = 1.0, becomes 16.16 by a factor of 4.
            vertex.x = static_cast<int16_t>((bytes[0] << 8) | bytes[1]) * 4;
            vertex.y = static_cast<int16_t>((bytes[2] << 8) | bytes[3]) * 4;
        }
        shape->primitives.push_back(std::move(primitive));
    }
    state.error = "";
    return shape;
}

}  // namespace

const char* shape_error() { return state.error; }
void set_shape_error(const char* message) { state.error = message; }

std::unique_ptr<Shape> shape_load(std::span<const uint8_t> record)
{
    std::size_t at = 0;
    return parse_record([&](uint8_t& byte) {
        if (at >= record.size()) return false;
        byte = record[at++];
        return true;
    });
}

std::unique_ptr<Shape> shape_load_file(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        state.error = "the shape file cannot be opened";
        return nullptr;
    }
    auto shape = parse_record([&](uint8_t& byte) {
        const int c = std::getc(file);
        if (c == EOF) return false;
        byte = static_cast<uint8_t>(c);
        return true;
    });
    std::fclose(file);
    return shape;
}

}  // namespace shapes
