// Fuzz target: a clear-text CGM drawing through the importer, then drawn as the demo draws a figure.
#include <cstdint>
#include <string_view>
#include <vector>

#include "shapes/cgm.h"
#include "shapes/raster.h"
#include "shapes/shape_anim.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // The colour map is kept across drawings; each input starts from the program's start state.
    shapes::cgm_reset();
    std::unique_ptr<shapes::Shape> shape =
        shapes::shape_parse_cgm(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!shape) return 0;
    static std::vector<uint8_t> frame(320 * 200);
    shapes::ShapeTransform tr;
    tr.scale = 90;
    shapes::shape_draw(*shape, frame, shapes::map_shape_vertex, &tr);
    return 0;
}
