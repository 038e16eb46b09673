// Meshes and the z-buffered, depth-shaded triangle rasteriser that draws them.
#include "render3d/mesh.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/small_div.h"
#include "render3d/matrix.h"

namespace render3d {

RenderState render_state;

namespace {

// Wrapping 32-bit arithmetic: the renderer's products and sums are 32-bit by definition, and
// overflowing ones (only possible with meshes outside the stated limits) must not be undefined.
inline int32_t wmul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t wadd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wsub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
// One transform term: p / 4096 rounded toward zero.
inline int32_t term(int32_t coordinate, int32_t element)
{
    return fixed_div4096(wmul(coordinate, element));
}
// Division that cannot trap: a zero divisor or INT_MIN / -1 only arise outside the mesh limits.
// Small positive divisors (row counts, span widths) take a reciprocal instead of a division.
inline int32_t safe_div(int32_t a, int32_t b) { return core::divide_any(a, b); }

constexpr int32_t empty_left = 100000000;
constexpr int32_t empty_right = -100000000;
constexpr int32_t last_x16 = 320 * 65536 - 1;      // 20971519
constexpr int32_t last_column_x16 = 319 * 65536;   // 20905984
constexpr int32_t invalid_depth = 0;               // marks a vertex the projection cannot take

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
    const int32_t last = std::min(ye, screen_height - 1);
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

void fill_row(RenderState& st, int32_t y, std::span<uint8_t> target, ShadeTable shade)
{
    int32_t left = st.span_left_x[y];
    int32_t right = st.span_right_x[y];
    if (right < 0 || left > last_x16) return;
    if (left < 0) left = 0;
    if (right > last_x16) right = last_column_x16;
    const int32_t xl = left / 65536;
    const int32_t xr = right / 65536;
    if (xr < xl) return;
    const int32_t step = safe_div(wsub(st.span_right_z[y], st.span_left_z[y]), xr - xl + 1);
    // The depth starts at the left end's own depth even when the span was clipped at column 0.
    int32_t z = st.span_left_z[y];
    int32_t* depth = st.zbuffer.data() + y * screen_width;
    uint8_t* pixels = target.data() + y * screen_width;
    // The shade index is bits 10 to 17 of -z; -z is kept beside z so that it costs one subtraction
    // and a shift folded into the load.
    uint32_t neg_z = 0u - static_cast<uint32_t>(z);
    const uint32_t u_step = static_cast<uint32_t>(step);
    int32_t* __restrict d = depth + xl;
    uint8_t* __restrict out = pixels + xl;
    const uint8_t* shade_data = shade.data();
    for (int32_t n = xr - xl + 1; n > 0; --n) {
        if (z > *d) {
            *out = shade_data[(neg_z << 14) >> 24];
            *d = z;
        }
        ++d;
        ++out;
        z = wadd(z, step);
        neg_z -= u_step;
    }
}

}  // namespace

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

void zbuffer_clear()
{
    // Eight entries set one by one, then copied onto the rest in doubling blocks: the copies move
    // whole words in bursts, where a plain fill stores one entry per loop pass.
    int32_t* z = render_state.zbuffer.data();
    const std::size_t total = render_state.zbuffer.size();
    std::size_t done = std::min<std::size_t>(8, total);
    for (std::size_t i = 0; i < done; ++i) z[i] = zbuffer_far;
    while (done < total) {
        const std::size_t n = std::min(done, total - done);
        std::memcpy(z + done, z, n * sizeof(int32_t));
        done += n;
    }
}

void mesh_render(const Mesh& mesh, std::span<uint8_t> target, ShadeTable shade)
{
    RenderState& st = render_state;
    const int32_t n = mesh.vertex_count;
    if (n < 0 || n > max_mesh_vertices || target.size() < screen_width * screen_height) return;
    const FixedMatrix& m = current_matrix;

    // Transform and project. Depth 0 (or one whose magnitude does not fit) is marked invalid and
    // every face using that vertex is skipped, instead of dividing by zero.
    for (int32_t i = 0; i < n; ++i) {
        const int32_t x = mesh.vertices[3 * i];
        const int32_t y = mesh.vertices[3 * i + 1];
        const int32_t z = mesh.vertices[3 * i + 2];
        const int32_t tx = wadd(wadd(wadd(term(x, m[0]), term(y, m[1])), term(z, m[2])), wmul(16, m[3]));
        const int32_t ty = wadd(wadd(wadd(term(x, m[4]), term(y, m[5])), term(z, m[6])), wmul(16, m[7]));
        const int32_t tz = wadd(wadd(wadd(term(x, m[8]), term(y, m[9])), term(z, m[10])), wmul(16, m[11]));
        st.projected_z[i] = tz;
        if (tz == invalid_depth || tz == INT32_MIN) {
            st.projected_x[i] = 0;
            st.projected_y[i] = 0;
            st.projected_z[i] = invalid_depth;
            continue;
        }
        const int32_t d = tz < 0 ? -tz : tz;
        st.projected_x[i] = wadd(safe_div(wmul(600, tx), d), 160);
        st.projected_y[i] = wadd(safe_div(wmul(-600, ty), d), 100);
    }

    for (int32_t f = 0; f < mesh.face_count; ++f) {
        const int32_t* face = mesh.faces + 3 * f;
        const uint32_t i0 = static_cast<uint32_t>(face[0]);
        const uint32_t i1 = static_cast<uint32_t>(face[1]);
        const uint32_t i2 = static_cast<uint32_t>(face[2]);
        const uint32_t count = static_cast<uint32_t>(n);
        if (i0 >= count || i1 >= count || i2 >= count) continue;
        const int32_t z0 = st.projected_z[i0], z1 = st.projected_z[i1], z2 = st.projected_z[i2];
        if (z0 == invalid_depth || z1 == invalid_depth || z2 == invalid_depth) continue;
        const int32_t x0 = st.projected_x[i0], y0 = st.projected_y[i0];
        const int32_t x1 = st.projected_x[i1], y1 = st.projected_y[i1];
        const int32_t x2 = st.projected_x[i2], y2 = st.projected_y[i2];

        // Drawn only when the vertices run counter-clockwise on screen; zero area is dropped.
        const int32_t cross = wsub(wmul(wsub(x2, x0), wsub(y1, y0)), wmul(wsub(x1, x0), wsub(y2, y0)));
        if (cross <= 0) continue;

        int32_t top = std::min({y0, y1, y2});
        int32_t bottom = std::max({y0, y1, y2});
        if (top > screen_height - 1 || bottom < 0) continue;
        top = std::max(top, 0);
        bottom = std::min(bottom, screen_height - 1);
        for (int32_t y = top; y <= bottom; ++y) {
            st.span_left_x[y] = empty_left;
            st.span_right_x[y] = empty_right;
        }
        walk_edge(st, x0, y0, z0, x1, y1, z1);
        walk_edge(st, x1, y1, z1, x2, y2, z2);
        walk_edge(st, x2, y2, z2, x0, y0, z0);
        for (int32_t y = top; y <= bottom; ++y) fill_row(st, y, target, shade);
    }
}

void render3d_reset()
{
    matrix_identity();
    RenderState& st = render_state;
    for (auto* table : {&st.projected_x, &st.projected_y, &st.projected_z}) table->fill(0);
    for (auto* table : {&st.span_left_x, &st.span_right_x, &st.span_left_z, &st.span_right_z}) table->fill(0);
    zbuffer_clear();
}

}  // namespace render3d
