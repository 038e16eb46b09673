// Import of clear-text CGM drawings (a small set of keywords) into a Shape.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "shapes/shape.h"

namespace shapes {

constexpr int32_t cgm_colour_numbers = 100;
constexpr int32_t cgm_max_points = 500;

// Reads the drawing: colour table, fill/line/edge attributes, "polygon", "line" and "rect"
// elements; filled outlines are cut into triangles by ear clipping, and every coordinate is
// finally rescaled around the centre of the bounding box so that the larger half-extent is 1.0.
// No Shape (and a message in shape_error()) if the file cannot be opened, does not start with
// the word "BEGMF", or breaks a limit: more than 4096 elements, more than 500 points in an
// element, a colour number outside 0..99, more than 199 palette entries, a malformed point list,
// a bounding box without extent, a point more than 32767 from the centre, or outlines so
// contrived that cutting them into triangles would take more than a few seconds.
std::unique_ptr<Shape> shape_load_cgm(const char* path);

// The same from text already in memory.
std::unique_ptr<Shape> shape_parse_cgm(std::string_view text);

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
