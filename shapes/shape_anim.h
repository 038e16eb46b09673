// Shape animation: the shape path and the swarms of figures drawn along it.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "base/state_region.h"
#include "shapes/shape.h"

namespace shapes {

constexpr int32_t arc_count = 8;
constexpr int32_t arc_step_count = 28;
constexpr int32_t path_length = 560;
constexpr int32_t max_trails = 16;
constexpr int32_t copies_per_trail = 25;

// Which arc each stretch of 28 path points follows: 0-3 turn counter-clockwise, 4-7 clockwise.
constexpr std::array<uint8_t, 20> arc_sequence = {0, 1, 4, 5, 6, 7, 4, 1, 2, 3,
                                                  6, 7, 4, 1, 2, 3, 6, 3, 0, 5};

struct ArcStep {
    double dx = 0.0;
    double dy = 0.0;
};

struct PathPoint {
    int32_t x = 0;  // quarter pixels relative to the screen centre, y growing downwards
    int32_t y = 0;
    friend bool operator==(const PathPoint&, const PathPoint&) = default;
};

// Placement of one copy of a figure.
struct ShapeTransform {
    int32_t matrix_xx = 4096;  // 2x2 matrix, 4096 = 1.0
    int32_t matrix_xy = 0;
    int32_t matrix_yx = 0;
    int32_t matrix_yy = 4096;
    int32_t scale = 1;     // with the identity matrix one model unit becomes scale pixels
    int32_t offset_x = 0;  // quarter pixels relative to the screen centre
    int32_t offset_y = 0;
};

struct ShapeAnimState {
    std::unique_ptr<Shape> octagon;  // none while the asset does not load
    std::unique_ptr<Shape> winged;
    std::array<std::array<ArcStep, arc_step_count>, arc_count> arc_steps{};
    std::array<PathPoint, path_length> shape_path{};
    std::array<int32_t, max_trails> trail_offset_x{};
    std::array<int32_t, max_trails> trail_offset_y{};
};
extern ShapeAnimState shape_anim;

// Loads the octagon and winged figures from their shape records and builds the arcs, the path and
// the trail offsets (two random numbers per trail, x first). A figure that does not load is
// simply not drawn.
void shape_anim_init(std::span<const uint8_t> octagon_record, std::span<const uint8_t> winged_record);
// Everything back to empty: no shapes, zero tables.
void shape_anim_reset();

// screen x = offset_x + ((scale * ((xx*x + xy*y) >> 12)) >> 14) + 640
// screen y = offset_y - ((scale * ((yx*x + yy*y) >> 12)) >> 14) + 400
// A VertexMap whose context is the ShapeTransform to place the vertex with.
void map_shape_vertex(const void* placement, int32_t x, int32_t y, int32_t& screen_x, int32_t& screen_y);

// The placement of copy j of octagon trail i, at path point `position`: unturned, growing with j.
ShapeTransform trail_copy_placement(int32_t trail, int32_t position, int32_t copy);

// The placement of a winged figure of trail i at path point `to`, its +x axis turned along the
// chord from point `from`.
ShapeTransform oriented_copy_placement(int32_t trail, int32_t from, int32_t to);

// count trails (clamped to 0..16) of 25 octagons growing along the path; t in milliseconds.
void draw_shape_trails(std::span<uint8_t> target, int32_t t, int32_t count);

// count trails of 25 winged figures, each turned along the chord to the point 5 ahead.
void draw_oriented_shapes(std::span<uint8_t> target, int32_t t, int32_t count);

}  // namespace shapes
