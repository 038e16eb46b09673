// Shape animation: the shape path and the swarms of figures drawn along it.
#include "shapes/shape_anim.h"

#include <numbers>

#include "base/random.h"
#include "base/trig.h"
#include "base/wrapping.h"
#include "shapes/raster.h"

namespace shapes {

ShapeAnimState shape_anim;

namespace {

using base::wadd;
using base::wmul;

// Positions wrap around the path as unsigned values, like the index arithmetic they feed.
inline int32_t path_index(int32_t position)
{
    return static_cast<int32_t>(static_cast<uint32_t>(position) % static_cast<uint32_t>(path_length));
}

void build_arcs(ShapeAnimState& st)
{
    constexpr double quarter_turn = std::numbers::pi / 2.0;
    constexpr double step_angle = std::numbers::pi / 56.0;
    for (int32_t arc = 0; arc < arc_count; ++arc) {
        // Arcs 0-3 start at k quarter turns and turn counter-clockwise, arcs 4-7 start at
        // -k quarter turns and turn clockwise. Each step is the difference between successive
        // points on the unit circle, so step 0 is (0, 0).
        const bool clockwise = arc >= 4;
        const int32_t k = clockwise ? arc - 4 : arc;
        const double a = clockwise ? k * -quarter_turn : k * quarter_turn;
        double previous_cos = base::cosine(a);
        double previous_sin = base::sine(a);
        double u = 0.0;
        for (int32_t j = 0; j < arc_step_count; ++j) {
            const double phi = clockwise ? a - u : a + u;
            const double c = base::cosine(phi);
            const double s = base::sine(phi);
            st.arc_steps[arc][j] = {c - previous_cos, s - previous_sin};
            previous_cos = c;
            previous_sin = s;
            u += step_angle;
        }
    }
}

void build_path(ShapeAnimState& st)
{
    double x = 0.0;
    double y = 0.0;
    for (int32_t i = 0; i < path_length; ++i) {
        // The point is stored before its step is added, so point 0 is the origin.
        st.shape_path[i] = {static_cast<int32_t>(x * 100.0), static_cast<int32_t>(y * 100.0)};
        const ArcStep& step = st.arc_steps[arc_sequence[i / arc_step_count]][i % arc_step_count];
        x += step.dx;
        y += step.dy;
    }
}

void pick_trail_offsets(ShapeAnimState& st)
{
    for (int32_t i = 0; i < max_trails; ++i) {
        const int32_t rx = base::random_next() % 200;  // x is drawn before y
        st.trail_offset_x[i] = (rx + 540 * i) % 800 - 300;
        const int32_t ry = base::random_next() % 200;
        st.trail_offset_y[i] = (ry + 150 * i) % 800 - 300;
    }
}

inline int32_t clamp_trails(int32_t count) { return count < 0 ? 0 : (count > max_trails ? max_trails : count); }

}  // namespace

void shape_anim_init(std::span<const uint8_t> octagon_record, std::span<const uint8_t> winged_record)
{
    ShapeAnimState& st = shape_anim;
    st.octagon = shape_load(octagon_record);
    st.winged = shape_load(winged_record);
    build_arcs(st);
    build_path(st);
    pick_trail_offsets(st);
}

void shape_anim_reset()
{
    ShapeAnimState& st = shape_anim;
    st.octagon.reset();
    st.winged.reset();
    for (auto& arc : st.arc_steps) arc.fill({});
    st.shape_path.fill({});
    st.trail_offset_x.fill(0);
    st.trail_offset_y.fill(0);
}

namespace {
// One vertex through a placement: the 2x2 matrix (>> 12), the scale (>> 14), the offsets and the
// screen centre, all in quarter pixels. The model's y axis points up the screen; offsets and the
// screen's y grow downwards.
inline void place_vertex(const ShapeTransform& tr, int32_t x, int32_t y, int32_t& screen_x, int32_t& screen_y)
{
    const int32_t mx = wadd(wmul(tr.matrix_xx, x), wmul(tr.matrix_xy, y)) >> 12;
    const int32_t my = wadd(wmul(tr.matrix_yx, x), wmul(tr.matrix_yy, y)) >> 12;
    screen_x = wadd(wadd(tr.offset_x, wmul(tr.scale, mx) >> 14), 640);
    screen_y = wadd(static_cast<int32_t>(static_cast<uint32_t>(tr.offset_y) -
                                         static_cast<uint32_t>(wmul(tr.scale, my) >> 14)),
                    400);
}

// Draws one copy with a placement: the same mapping as map_shape_vertex, inlined.
void draw_placed(const Shape& shape, std::span<uint8_t> target, const ShapeTransform& tr)
{
    shape_draw_with(shape, target, [&tr](int32_t x, int32_t y, int32_t& screen_x, int32_t& screen_y) {
        place_vertex(tr, x, y, screen_x, screen_y);
    });
}
}  // namespace

void map_shape_vertex(const void* placement, int32_t x, int32_t y, int32_t& screen_x, int32_t& screen_y)
{
    place_vertex(*static_cast<const ShapeTransform*>(placement), x, y, screen_x, screen_y);
}

ShapeTransform trail_copy_placement(int32_t trail, int32_t position, int32_t copy)
{
    const ShapeAnimState& st = shape_anim;
    ShapeTransform tr;
    tr.offset_x = st.trail_offset_x[trail] + st.shape_path[position].x;
    tr.offset_y = st.trail_offset_y[trail] + st.shape_path[position].y;
    tr.scale = 4 + (copy / 6) % 4;
    return tr;
}

ShapeTransform oriented_copy_placement(int32_t trail, int32_t from, int32_t to)
{
    const ShapeAnimState& st = shape_anim;
    const int32_t dx = st.shape_path[to].x - st.shape_path[from].x;
    const int32_t dy = st.shape_path[to].y - st.shape_path[from].y;
    ShapeTransform tr;
    tr.matrix_xx = tr.matrix_yy = 160 * dx;
    tr.matrix_xy = 160 * dy;
    tr.matrix_yx = -160 * dy;
    tr.scale = 11;
    tr.offset_x = st.trail_offset_x[trail] + st.shape_path[to].x;
    tr.offset_y = st.trail_offset_y[trail] + st.shape_path[to].y;
    return tr;
}

void draw_shape_trails(std::span<uint8_t> target, int32_t t, int32_t count)
{
    ShapeAnimState& st = shape_anim;
    if (!st.octagon) return;
    count = clamp_trails(count);
    for (int32_t i = 0; i < count; ++i) {
        // One path point every 20 to 23 ms, trails 35 points apart.
        int32_t position = wadd(t / (20 + i / 5), 35 * i);
        for (int32_t j = 0; j < copies_per_trail; ++j) {
            position = path_index(wadd(position, 4));
            draw_placed(*st.octagon, target, trail_copy_placement(i, position, j));
        }
    }
}

void draw_oriented_shapes(std::span<uint8_t> target, int32_t t, int32_t count)
{
    ShapeAnimState& st = shape_anim;
    if (!st.winged) return;
    count = clamp_trails(count);
    for (int32_t i = 0; i < count; ++i) {
        int32_t position = path_index(wadd(t / (20 + i / 5), 35 * i));
        for (int32_t j = 0; j < copies_per_trail; ++j) {
            // Turned along the chord to the point five ahead.
            const int32_t next = path_index(position + 5);
            draw_placed(*st.winged, target, oriented_copy_placement(i, position, next));
            position = next;
        }
    }
}

}  // namespace shapes
