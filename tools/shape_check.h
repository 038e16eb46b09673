// What morlavex-shape finds wrong in a shape record or a CGM drawing that the readers accepted.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shapes/shape.h"

namespace tools {

// The readers in shapes/ take what they are given without a word (the demo's start-up relies on
// them as they are), so the tool looks again at the input and at what the reader made of it.
// Each problem is one line, without the file's name; none means the figure is as written.

// A shape record that shape_load read as `shape`: bytes after its terminator (a file that is no
// shape record at all usually has them), and primitives whose colour is not in the palette.
std::vector<std::string> shape_record_problems(std::span<const uint8_t> record, const shapes::Shape& shape);

// A clear-text CGM drawing that shape_parse_cgm read as `shape`: values the reader takes only
// in part ("1e9" read as 1), colours used before they are defined (drawn as colour 0), line
// widths that are negative or wider than the picture, values of intstyle and edgevis it does not
// know, point lists it would misread, and filled polygons it could not cut into triangles.
std::vector<std::string> cgm_drawing_problems(std::string_view text, const shapes::Shape& shape);

}  // namespace tools
