// Import of clear-text CGM drawings (a small set of keywords) into a Shape.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shapes/shape.h"

namespace shapes {

constexpr int32_t cgm_colour_numbers = 100;
constexpr int32_t cgm_max_points = 500;

// What a read passed over, for a reader's user: the drawing loads the same with or without it.
struct CgmReport {
    bool colour_table = false;          // a colrtable started the drawing's colours
    int32_t elements_before_table = 0;  // polygon, line and rect passed over looking for it
    // "line N: WORD: why", one for each element not read (the first 1000).
    std::vector<std::string> skipped;
    int32_t skipped_count = 0;
};

// Reads the drawing: colour table, fill/line/edge attributes, "polygon", "line" and "rect"
// elements; filled outlines are cut into triangles by ear clipping, and every coordinate is
// finally rescaled around the centre of the bounding box so that the larger half-extent is 1.0.
// No Shape (and a message in shape_error()) if the file cannot be opened, does not start with
// the word "BEGMF", or breaks a limit: more than 4096 elements, more than 500 points in an
// element, a colour number outside 0..99, more than 199 palette entries, a malformed point list,
// a bounding box without extent, a point more than 32767 from the centre, or outlines so
// contrived that cutting them into triangles would take more than a few seconds.
//
// Keywords and the enumerated values of intstyle and edgevis are read whatever their case, as
// clear-text CGM has it: "POLYGON" is "polygon", "solid" is "SOLID".
std::unique_ptr<Shape> shape_load_cgm(const char* path, CgmReport* report = nullptr);

// The same from text already in memory.
std::unique_ptr<Shape> shape_parse_cgm(std::string_view text, CgmReport* report = nullptr);

// True when p lies strictly to the left of the direction a -> b (y pointing up):
// (py - ay)(bx - ax) + (ay - by)(px - ax) > 0, evaluated without overflow.
bool orientation_test(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t px, int32_t py);

// Colour number -> palette entry, emptied at the start of every drawing, so that a number a
// drawing never defines maps to palette entry 0.
struct CgmState {
    std::array<int32_t, cgm_colour_numbers> colour_map{};
};
extern CgmState cgm_state;
void cgm_reset();

}  // namespace shapes
