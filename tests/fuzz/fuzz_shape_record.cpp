// Fuzz target: a shape record through the record reader, then drawn as the demo draws a figure.
#include <cstdint>
#include <span>
#include <vector>

#include "shapes/raster.h"
#include "shapes/shape.h"
#include "shapes/shape_anim.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::unique_ptr<shapes::Shape> shape = shapes::shape_load(std::span<const uint8_t>(data, size));
    if (!shape) return 0;
    // The record's range is -2.0 to 2.0: drawn large and off centre, most of it is clipped away.
    static std::vector<uint8_t> frame(320 * 200);
    shapes::ShapeTransform tr;
    tr.scale = 120;
    tr.offset_x = size & 1 ? 200 : 0;
    tr.offset_y = size & 2 ? -100 : 0;
    shapes::shape_draw(*shape, frame, shapes::map_shape_vertex, &tr);
    return 0;
}
