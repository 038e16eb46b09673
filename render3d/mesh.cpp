// Meshes and the z-buffered, depth-shaded triangle rasteriser that draws them.
#include "render3d/mesh.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

#include "base/bursts.h"
#include "base/reciprocal.h"
#include "base/wrapping.h"
#include "render3d/face_rows.h"
#include "render3d/matrix.h"

namespace render3d {

RenderState render_state;

base::StateRegion render_state_region()
{
    static constexpr uint32_t pointers[] = {offsetof(RenderState, depth_shades)};
    return {"render", base::bytes_of(render_state), pointers};
}

namespace {

using base::wadd;
using base::wmul;
using base::wsub;
// One transform term: p / 4096 rounded toward zero.
inline int32_t term(int32_t coordinate, int32_t element)
{
    return fixed_div4096(wmul(coordinate, element));
}
// Division that cannot trap: a zero divisor or INT_MIN / -1 only arise outside the mesh limits.
// Small positive divisors (row counts, span widths) take a reciprocal instead of a division.
inline int32_t safe_div(int32_t a, int32_t b) { return base::divide_any(a, b); }

constexpr int32_t empty_left = 100000000;
constexpr int32_t empty_right = -100000000;
constexpr int32_t last_column_x16 = 319 * 65536;   // 20905984
constexpr int32_t invalid_depth = 0;               // marks a vertex the projection cannot take

// Meshes whose projected vertices all lie within these bounds take the direct triangle walk and
// the fast row fill below: there no 32-bit sum can wrap, every edge position x * 65536 stays
// strictly inside the span table's empty-row markers (so the walk gives what the edge walk
// would), and every depth lies in front of the viewer and nearer than 64 units (-z < 2^22), which
// the fill's shade lookup and width division rely on. Other meshes (vertices far beside, behind
// or far in front of the viewer) go through the edge walk and the plain fill.
constexpr int32_t direct_xy_limit = 1500;
constexpr int32_t direct_depth_limit = 1 << 22;

// Walks one edge through the span table (rows ys..ye, both ends included).
void walk_edge(RenderState& st, int32_t xa, int32_t ya, int32_t za, int32_t xb, int32_t yb, int32_t zb)
{
    if (ya == yb) return;
    int32_t xs = xa, ys = ya, zs = za, xe = xb, ye = yb, ze = zb;
    if (yb < ya) {
        xs = xb, ys = yb, zs = zb;
        xe = xa, ye = ya, ze = za;
    }
    const int32_t rows = wsub(ye, ys);
    const int32_t step_x = safe_div(wsub(wmul(xe, 65536), wmul(xs, 65536)), rows);
    const int32_t step_z = safe_div(wsub(ze, zs), rows);
    int32_t x = wmul(xs, 65536);
    int32_t z = zs;
    int32_t y = ys;
    if (y < 0) {
        // Rows above the screen only advance x and z; skip them in one step (same wrap-around).
        const int32_t skipped = std::min(wsub(0, y), wadd(rows, 1));
        x = wadd(x, wmul(step_x, skipped));
        z = wadd(z, wmul(step_z, skipped));
        y = wadd(y, skipped);
    }
    const int32_t last = std::min(ye, frame_height - 1);
    for (; y <= last && y >= 0; ++y) {
        if (x < st.span_left_x[y]) {
            st.span_left_x[y] = x;
            st.span_left_z[y] = z;
        }
        if (x > st.span_right_x[y]) {
            st.span_right_x[y] = x;
            st.span_right_z[y] = z;
        }
        x = wadd(x, step_x);
        z = wadd(z, step_z);
    }
}

// Widens row y's columns written since the last clear to take in xl .. xr.
inline void note_drawn(RenderState& st, std::ptrdiff_t y, int32_t xl, int32_t xr)
{
    if (xl < st.drawn_left[y]) st.drawn_left[y] = static_cast<int16_t>(xl);
    if (xr >= st.drawn_right[y]) st.drawn_right[y] = static_cast<int16_t>(xr + 1);
}

// The fast row fill of faces taken directly (depths -2^22 < z < 0): rows top .. bottom from the
// span table, each through fill_span with depth_shade, the ShadeTable repeated 16 times. The
// span's depth step divides a difference below 2^22 by its width, exact through the rounded-up
// reciprocal; a one-pixel span never uses its step, so it takes the same path with step 0.
// Without Pixels only the depths are written (target unused).
template <bool Clip, bool Pixels>
__attribute__((noinline)) void fill_rows_fast(RenderState& st, int32_t top, int32_t bottom, int32_t* zbuffer,
                                              uint8_t* target)
{
    const uint8_t* const shades = st.depth_shades;
    int32_t* zrow = zbuffer + top * frame_width;
    constexpr int32_t pixel_step = Pixels ? 1 : 0;  // no pointer arithmetic on a null target
    uint8_t* orow = target + pixel_step * top * frame_width;
    const uint32_t* const inverse_of_last = base::reciprocals_up.data() + 1;  // indexed by width - 1
    const int32_t* left_x = st.span_left_x.data() + top;
    const int32_t* const end = st.span_left_x.data() + bottom + 1;
    // The other three columns of the span table at fixed distances from the left x column.
    const std::ptrdiff_t right_x = st.span_right_x.data() - st.span_left_x.data();
    const std::ptrdiff_t left_z = st.span_left_z.data() - st.span_left_x.data();
    const std::ptrdiff_t right_z = st.span_right_z.data() - st.span_left_x.data();
    for (; left_x != end; ++left_x, zrow += frame_width, orow += pixel_step * frame_width) {
        const int32_t lx = *left_x;
        const int32_t rx = left_x[right_x];
        int32_t xl, xr;
        if constexpr (Clip) {
            if (rx < 0 || lx > last_x16) continue;
            xl = lx < 0 ? 0 : lx >> 16;
            xr = rx > last_x16 ? frame_width - 1 : rx >> 16;
        } else {
            xl = lx >> 16;
            xr = rx >> 16;
        }
        const uint32_t last = static_cast<uint32_t>(xr - xl);  // lx <= rx, so xl <= xr
        note_drawn(st, left_x - st.span_left_x.data(), xl, xr);
        int32_t z = left_x[left_z];
        // The step rounds toward zero, as the division operator does.
        const int32_t step = base::divide_signed_small_numerator(left_x[right_z] - z, inverse_of_last[last]);
        fill_span<Pixels>(zrow + xl, orow + pixel_step * xl, last, z, step, shades);
    }
}

// Fills one row from the span table: the plain fill for faces the direct walk does not take.
// A null target takes the depths only.
void fill_row(RenderState& st, int32_t y, uint8_t* target, const uint8_t* shade)
{
    int32_t left = st.span_left_x[y];
    int32_t right = st.span_right_x[y];
    if (right < 0 || left > last_x16) return;
    if (left < 0) left = 0;
    if (right > last_x16) right = last_column_x16;
    const int32_t xl = left / 65536;
    const int32_t xr = right / 65536;
    if (xr < xl) return;
    note_drawn(st, y, xl, xr);
    const int32_t step = safe_div(wsub(st.span_right_z[y], st.span_left_z[y]), xr - xl + 1);
    // The depth starts at the left end's own depth even when the span was clipped at column 0.
    int32_t z = st.span_left_z[y];
    int32_t* depth = st.zbuffer.data() + y * frame_width + xl;
    uint8_t* pixels = target ? target + y * frame_width + xl : nullptr;
    for (int32_t n = xr - xl + 1; n > 0; --n, ++depth, pixels += target ? 1 : 0) {
        if (z > *depth) {
            if (target) *pixels = shade[(0u - static_cast<uint32_t>(z)) << 14 >> 24];  // ((-z) >> 10) & 255
            *depth = z;
        }
        z = wadd(z, step);
    }
}

// A face through the span table as the edge walk leaves it: reset its rows, walk the edges 0-1,
// 1-2, 2-0, fill the rows. Any vertex positions, with the 32-bit wrap-around they imply.
void draw_face_walking_edges(RenderState& st, const int32_t (&x)[3], const int32_t (&y)[3], const int32_t (&z)[3],
                             int32_t top, int32_t bottom, uint8_t* target, const uint8_t* shade)
{
    for (int32_t row = top; row <= bottom; ++row) {
        st.span_left_x[row] = empty_left;
        st.span_right_x[row] = empty_right;
    }
    walk_edge(st, x[0], y[0], z[0], x[1], y[1], z[1]);
    walk_edge(st, x[1], y[1], z[1], x[2], y[2], z[2]);
    walk_edge(st, x[2], y[2], z[2], x[0], y[0], z[0]);
    for (int32_t row = top; row <= bottom; ++row) fill_row(st, row, target, shade);
}

// Span table rows first .. last (on screen, first <= last) from a left end at (lx, lz) and a
// right end at (rx, rz) on the first row, each moving by its steps per row.
inline void set_rows(RenderState& st, int32_t first, int32_t last, int32_t lx, int32_t lz, int32_t lsx, int32_t lsz,
                     int32_t rx, int32_t rz, int32_t rsx, int32_t rsz)
{
    int32_t* row = st.span_left_x.data() + first;
    int32_t* const end = st.span_left_x.data() + last + 1;
    const std::ptrdiff_t right_x = st.span_right_x.data() - st.span_left_x.data();
    const std::ptrdiff_t left_z = st.span_left_z.data() - st.span_left_x.data();
    const std::ptrdiff_t right_z = st.span_right_z.data() - st.span_left_x.data();
    do {
        row[0] = lx;
        row[left_z] = lz;
        row[right_x] = rx;
        row[right_z] = rz;
        lx += lsx;
        lz += lsz;
        rx += rsx;
        rz += rsz;
    } while (++row != end);
}

// Span table rows first .. last between two edges that may cross there: p, earlier in the walk
// order, at (px, pz) on the first row, and q at (qx, qz). The left end is the lesser x, the right
// end the greater, and at equal x both ends come from p, as the walk's strict tests leave them.
__attribute__((noinline)) void set_rows_crossing(RenderState& st, int32_t first, int32_t last, int32_t px,
                                                 int32_t pz, int32_t psx, int32_t psz, int32_t qx, int32_t qz,
                                                 int32_t qsx, int32_t qsz)
{
    for (int32_t row = first; row <= last; ++row) {
        const bool p_left = px <= qx, p_right = px >= qx;
        st.span_left_x[row] = p_left ? px : qx;
        st.span_left_z[row] = p_left ? pz : qz;
        st.span_right_x[row] = p_right ? px : qx;
        st.span_right_z[row] = p_right ? pz : qz;
        px += psx;
        pz += psz;
        qx += qsx;
        qz += qsz;
    }
}

// The rows of a face drawn directly, into the span table.
struct SpanTableRows {
    RenderState& st;
    void ordered(int32_t first, int32_t last, int32_t lx, int32_t lz, int32_t lsx, int32_t lsz, int32_t rx, int32_t rz,
                 int32_t rsx, int32_t rsz)
    {
        set_rows(st, first, last, lx, lz, lsx, lsz, rx, rz, rsx, rsz);
    }
    void crossing(int32_t first, int32_t last, int32_t px, int32_t pz, int32_t psx, int32_t psz, int32_t qx, int32_t qz,
                  int32_t qsx, int32_t qsz)
    {
        set_rows_crossing(st, first, last, px, pz, psx, psz, qx, qz, qsx, qsz);
    }
};

// A face whose vertices are all within the direct limits: its span table rows straight from the
// vertices (face_rows), with the content the edge walk gives, then its rows filled. A face wholly
// above or below the screen changes nothing.
__attribute__((noinline)) void draw_face_direct(RenderState& st, const RenderState::ProjectedVertex& v0,
                                                const RenderState::ProjectedVertex& v1,
                                                const RenderState::ProjectedVertex& v2, uint8_t* target)
{
    const bool clip = std::min({v0.x, v1.x, v2.x}) < 0 || std::max({v0.x, v1.x, v2.x}) > frame_width - 1;
    Corner t, m, b;
    if (!sort_corners(v0, v1, v2, t, m, b)) return;  // wholly above or below the screen
    SpanTableRows rows{st};
    face_rows(t, m, b, rows);
    const int32_t top = std::max(t.y, 0), bottom = std::min(b.y, frame_height - 1);
    // Without clipping every edge position lies between its ends' x, so no row needs cutting.
    if (target == nullptr)
        clip ? fill_rows_fast<true, false>(st, top, bottom, st.zbuffer.data(), target)
             : fill_rows_fast<false, false>(st, top, bottom, st.zbuffer.data(), target);
    else
        clip ? fill_rows_fast<true, true>(st, top, bottom, st.zbuffer.data(), target)
             : fill_rows_fast<false, true>(st, top, bottom, st.zbuffer.data(), target);
}

// The faces of a mesh whose vertices are all within the direct limits (so all valid).
__attribute__((noinline)) void draw_faces_direct(RenderState& st, const Mesh& mesh, uint8_t* target)
{
    const uint32_t count = static_cast<uint32_t>(mesh.vertex_count);
    const RenderState::ProjectedVertex* const projected = st.projected.data();
    const int32_t* face = mesh.faces;
    const int32_t* const end = face + 3 * mesh.face_count;
    for (; face != end; face += 3) {
        const uint32_t i0 = static_cast<uint32_t>(face[0]);
        const uint32_t i1 = static_cast<uint32_t>(face[1]);
        const uint32_t i2 = static_cast<uint32_t>(face[2]);
        if (i0 >= count || i1 >= count || i2 >= count) continue;
        const RenderState::ProjectedVertex &v0 = projected[i0], &v1 = projected[i1], &v2 = projected[i2];
        if (!front_facing(v0, v1, v2)) continue;
        draw_face_direct(st, v0, v1, v2, target);
    }
}

// The faces of any mesh through the edge walk, with the wrap-around of 32-bit arithmetic.
__attribute__((noinline)) void draw_faces_walking_edges(RenderState& st, const Mesh& mesh, uint8_t* target,
                                                        const uint8_t* shade)
{
    const uint32_t count = static_cast<uint32_t>(mesh.vertex_count);
    for (int32_t f = 0; f < mesh.face_count; ++f) {
        const int32_t* face = mesh.faces + 3 * f;
        const uint32_t i0 = static_cast<uint32_t>(face[0]);
        const uint32_t i1 = static_cast<uint32_t>(face[1]);
        const uint32_t i2 = static_cast<uint32_t>(face[2]);
        if (i0 >= count || i1 >= count || i2 >= count) continue;
        const RenderState::ProjectedVertex &v0 = st.projected[i0], &v1 = st.projected[i1], &v2 = st.projected[i2];
        if (v0.z == invalid_depth || v1.z == invalid_depth || v2.z == invalid_depth) continue;
        const int32_t x[3] = {v0.x, v1.x, v2.x}, y[3] = {v0.y, v1.y, v2.y}, z[3] = {v0.z, v1.z, v2.z};
        if (!front_facing(v0, v1, v2)) continue;
        const int32_t top = std::min({y[0], y[1], y[2]});
        const int32_t bottom = std::max({y[0], y[1], y[2]});
        if (top > frame_height - 1 || bottom < 0) continue;
        draw_face_walking_edges(st, x, y, z, std::max(top, 0), std::min(bottom, frame_height - 1), target, shade);
    }
}

}  // namespace

bool project_vertices(const Mesh& mesh, const FixedMatrix& m, ProjectedVertex* out)
{
    // Depth 0 (or one whose magnitude does not fit) is marked invalid and every face using that
    // vertex is skipped, instead of dividing by zero.
    bool direct = true;
    for (int32_t i = 0; i < mesh.vertex_count; ++i) {
        const int32_t x = mesh.vertices[3 * i];
        const int32_t y = mesh.vertices[3 * i + 1];
        const int32_t z = mesh.vertices[3 * i + 2];
        const int32_t tx = wadd(wadd(wadd(term(x, m[0]), term(y, m[1])), term(z, m[2])), wmul(16, m[3]));
        const int32_t ty = wadd(wadd(wadd(term(x, m[4]), term(y, m[5])), term(z, m[6])), wmul(16, m[7]));
        const int32_t tz = wadd(wadd(wadd(term(x, m[8]), term(y, m[9])), term(z, m[10])), wmul(16, m[11]));
        if (tz == invalid_depth || tz == INT32_MIN) {
            out[i] = {0, 0, invalid_depth};
            direct = false;
            continue;
        }
        // Both coordinates divide by |z'| through one reciprocal, rounding toward zero.
        const base::Reciprocal by_depth(tz < 0 ? 0u - static_cast<uint32_t>(tz) : static_cast<uint32_t>(tz));
        const int32_t sx = wadd(by_depth.divide_signed(wmul(600, tx)), 160);
        const int32_t sy = wadd(by_depth.divide_signed(wmul(-600, ty)), 100);
        out[i] = {sx, sy, tz};
        if (tz <= -direct_depth_limit || tz > 0 || sx < -direct_xy_limit || sx > direct_xy_limit || sy < -direct_xy_limit ||
            sy > direct_xy_limit)
            direct = false;
    }
    return direct;
}

void use_depth_shades(RenderState& st, const uint8_t* shade)
{
    if (st.depth_shades != nullptr && std::memcmp(st.depth_shade.data(), shade, 256) == 0) return;
    for (int32_t k = 0; k < 16; ++k) std::memcpy(st.depth_shade.data() + 256 * k, shade, 256);
    st.depth_shades = st.depth_shade.data();
}

Mesh mesh_view(std::span<const uint8_t> record)
{
    Mesh mesh;
    if (record.size() < 8 || reinterpret_cast<uintptr_t>(record.data()) % alignof(int32_t) != 0)
        return mesh;
    const int32_t* words = reinterpret_cast<const int32_t*>(record.data());
    const std::size_t word_count = record.size() / 4;
    const int32_t n = words[0];
    if (n < 0 || static_cast<std::size_t>(n) * 3 + 2 > word_count) return mesh;
    const int32_t f = words[1 + 3 * n];
    if (f < 0 || static_cast<std::size_t>(n) * 3 + static_cast<std::size_t>(f) * 3 + 2 > word_count)
        return mesh;
    mesh.vertex_count = n;
    mesh.vertices = words + 1;
    mesh.face_count = f;
    mesh.faces = words + 2 + 3 * n;
    return mesh;
}

namespace {

// Far depths into the columns of each row written since the last clear, by whole cache lines of
// eight entries (the buffer is 32-byte aligned and a row is 40 lines), each line one burst; the
// rows then hold nothing drawn.
void clear_drawn_rows(RenderState& st)
{
    constexpr int32_t line = base::burst_bytes / 4;
    int32_t* row = st.zbuffer.data();
    for (int32_t y = 0; y < frame_height; ++y, row += frame_width) {
        const int32_t left = st.drawn_left[y], right = st.drawn_right[y];
        if (left >= right) continue;
        const int32_t first = left / line * line;
        base::fill_bursts(row + first, static_cast<uint32_t>(zbuffer_far),
                          static_cast<uint32_t>((right - first + line - 1) / line));
        st.drawn_left[y] = frame_width;
        st.drawn_right[y] = 0;
    }
}

}  // namespace

void zbuffer_clear()
{
    RenderState& st = render_state;
    st.drawn_left.fill(0);
    st.drawn_right.fill(frame_width);
    clear_drawn_rows(st);
}

void zbuffer_clear_drawn() { clear_drawn_rows(render_state); }

void render3d_settle()
{
    RenderState& st = render_state;
    zbuffer_clear();
    st.projected.fill({0, 0, 0});
    for (auto* table : {&st.span_left_x, &st.span_right_x, &st.span_left_z, &st.span_right_z}) table->fill(0);
    st.rows = RowPass{};
}

namespace {

// Draws the mesh's depths and, with a target, its pixels (shade is then its ShadeTable); through
// the direct walk when every vertex allows it and allow_direct says so.
void render(const Mesh& mesh, const FixedMatrix& matrix, uint8_t* target, const uint8_t* shade, bool allow_direct = true)
{
    RenderState& st = render_state;
    if (mesh.vertex_count < 0 || mesh.vertex_count > max_mesh_vertices) return;

    const bool direct = project_vertices(mesh, matrix, st.projected.data()) && allow_direct;
    if (direct) {
        if (target) use_depth_shades(st, shade);
        draw_faces_direct(st, mesh, target);
    } else {
        draw_faces_walking_edges(st, mesh, target, shade);
    }
}

}  // namespace

void mesh_render(const Mesh& mesh, const FixedMatrix& matrix, std::span<uint8_t> target, ShadeTable shade)
{
    if (target.size() < frame_width * frame_height) return;
    render(mesh, matrix, target.data(), shade.data());
}

void mesh_render_depths(const Mesh& mesh, const FixedMatrix& matrix) { render(mesh, matrix, nullptr, nullptr); }

void mesh_render_edge_walk(const Mesh& mesh, const FixedMatrix& matrix, std::span<uint8_t> target, ShadeTable shade)
{
    if (target.size() < frame_width * frame_height) return;
    render(mesh, matrix, target.data(), shade.data(), false);
}

void render3d_reset()
{
    matrix_identity();
    RenderState& st = render_state;
    st.projected.fill({0, 0, 0});
    for (auto* table : {&st.span_left_x, &st.span_right_x, &st.span_left_z, &st.span_right_z}) table->fill(0);
    st.depth_shade.fill(0);
    st.depth_shades = nullptr;
    st.rows = RowPass{};
    zbuffer_clear();
}

}  // namespace render3d
