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
constexpr int32_t invalid_depth = 0;               // marks a vertex the projection cannot take

// Meshes whose projected vertices all lie within these bounds take the direct triangle walk and
// the fast row fill below: there no 32-bit sum can wrap, every edge position x * 65536 stays
// strictly inside the span table's empty-row markers (so the walk gives what the edge walk
// would), and every depth lies in front of the viewer and nearer than 64 units (-z < 2^22), which
// the fill's shade lookup and width division rely on. Other meshes (vertices far beside, behind
// or far in front of the viewer) go through the edge walk and the plain fill.
constexpr int32_t direct_xy_limit = 1500;
constexpr int32_t direct_depth_limit = 1 << 22;

// inverse_width[w] = ceil(2^32 / w). For 0 <= n < 2^23 and 2 <= w <= 320,
// floor(n x inverse_width[w] / 2^32) = floor(n / w) with no correction: with e = w x
// inverse_width[w] - 2^32 < w, the product overshoots n / w by n x e / (w x 2^32) < 1 / w.
constexpr std::array<uint32_t, screen_width + 1> make_inverse_widths()
{
    std::array<uint32_t, screen_width + 1> r{};
    for (uint32_t w = 2; w <= screen_width; ++w) r[w] = 0xffffffffu / w + 1;
    return r;
}
constexpr std::array<uint32_t, screen_width + 1> inverse_width = make_inverse_widths();

// a / width rounded toward zero, for widths 2 .. 320 (a reciprocal, no division).
inline int32_t divide_by_width(int32_t a, int32_t width)
{
    const uint32_t magnitude = a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
    const uint32_t q = core::divide_unsigned_small(magnitude, static_cast<uint32_t>(width));
    return a < 0 ? static_cast<int32_t>(0u - q) : static_cast<int32_t>(q);
}

// The depth-tested pixels of one span: width >= 1 columns from zp / op, depth z at the first
// column rising by step per column. The shade index is bits 10 to 17 of -z; u carries -z shifted
// left by 14, so that the index is one shift folded into the table load. One, two, then four
// pixels at a time.
__attribute__((always_inline)) inline void draw_span(int32_t* __restrict zp, uint8_t* __restrict op, int32_t width, int32_t z, int32_t step,
                      const uint8_t* __restrict shade)
{
    uint32_t u = (0u - static_cast<uint32_t>(z)) << 14;
    const uint32_t du = (0u - static_cast<uint32_t>(step)) << 14;
#define MORLAVEX_MESH_PIXEL(k)               \
    do {                                     \
        if (z > zp[k]) {                     \
            op[k] = shade[u >> 24];          \
            zp[k] = z;                       \
        }                                    \
        z = wadd(z, step);                   \
        u += du;                             \
    } while (0)
    if (width & 1) {
        MORLAVEX_MESH_PIXEL(0);
        ++zp;
        ++op;
    }
    if (width & 2) {
        MORLAVEX_MESH_PIXEL(0);
        MORLAVEX_MESH_PIXEL(1);
        zp += 2;
        op += 2;
    }
    for (int32_t n = width >> 2; n > 0; --n) {
        MORLAVEX_MESH_PIXEL(0);
        MORLAVEX_MESH_PIXEL(1);
        MORLAVEX_MESH_PIXEL(2);
        MORLAVEX_MESH_PIXEL(3);
        zp += 4;
        op += 4;
    }
#undef MORLAVEX_MESH_PIXEL
}

// One row of a triangle from its left end (lx, lz) to its right end (rx, rz), lx <= rx, x in
// 16.16 pixels. With Clip the ends may lie outside the screen: the row is skipped when wholly
// beside it, and otherwise cut to columns 0 .. 319, the depth still starting at the left end's
// own depth. Without Clip both ends lie within columns 0 .. 319.
template <bool Clip>
inline void draw_row(int32_t lx, int32_t lz, int32_t rx, int32_t rz, int32_t* zrow, uint8_t* orow,
                     const uint8_t* shade)
{
    int32_t xl, xr;
    if constexpr (Clip) {
        if (rx < 0 || lx > last_x16) return;
        xl = lx < 0 ? 0 : lx >> 16;
        xr = rx > last_x16 ? screen_width - 1 : rx >> 16;
    } else {
        xl = lx >> 16;
        xr = rx >> 16;
    }
    // lx <= rx, so xl <= xr: every row that reaches the screen has at least one pixel.
    const int32_t last = xr - xl;
    if (last == 0) {  // one pixel: its depth step is never used, so nothing to divide
        if (lz > zrow[xl]) {
            orow[xl] = shade[((0u - static_cast<uint32_t>(lz)) << 14) >> 24];
            zrow[xl] = lz;
        }
        return;
    }
    draw_span(zrow + xl, orow + xl, last + 1, lz, divide_by_width(wsub(rz, lz), last + 1), shade);
}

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

// The fast row fill of faces taken directly (depths -2^22 < z < 0): rows top .. bottom from the
// span table. The shade of depth z is depth_shade[(-z) >> 10], the table repeated 16 times, so
// the index needs no mask and no running copy of -z. The span's depth step divides a difference
// below 2^22 by a width up to 320, exact through inverse_width. Within a row the pixels left
// over from whole blocks of eight come first, entered part-way down a run of seven (the pointers
// moved past them so the offsets are fixed), then the blocks.
template <bool Clip>
__attribute__((noinline)) void fill_rows_fast(const RenderState& st, int32_t top, int32_t bottom, int32_t* zbuffer, uint8_t* target)
{
    const uint8_t* const shades = st.depth_shades;
    int32_t* zrow = zbuffer + top * screen_width;
    uint8_t* orow = target + top * screen_width;
    for (int32_t row = top; row <= bottom; ++row, zrow += screen_width, orow += screen_width) {
        int32_t lx = st.span_left_x[row];
        int32_t rx = st.span_right_x[row];
        int32_t xl, xr;
        if constexpr (Clip) {
            if (rx < 0 || lx > last_x16) continue;
            xl = lx < 0 ? 0 : lx >> 16;
            xr = rx > last_x16 ? screen_width - 1 : rx >> 16;
        } else {
            xl = lx >> 16;
            xr = rx >> 16;
        }
        int32_t z = st.span_left_z[row];
        int32_t* __restrict zp = zrow + xl;
        uint8_t* __restrict op = orow + xl;
        const int32_t last = xr - xl;  // >= 0, as lx <= rx
        if (last == 0) {  // one pixel: no depth step needed
            if (z > *zp) {
                *op = shades[(0u - static_cast<uint32_t>(z)) >> 10];
                *zp = z;
            }
            continue;
        }
        const int32_t width = last + 1;
        // The step rounds toward zero: the magnitude is divided and the sign put back.
        const int32_t dz = st.span_right_z[row] - z;
        const uint32_t sign = static_cast<uint32_t>(dz >> 31);
        const uint32_t magnitude = (static_cast<uint32_t>(dz) ^ sign) - sign;
        const uint32_t q = static_cast<uint32_t>((static_cast<uint64_t>(magnitude) * inverse_width[width]) >> 32);
        const int32_t step = static_cast<int32_t>((q ^ sign) - sign);
#define MORLAVEX_MESH_PIXEL(k)                                        \
    do {                                                              \
        if (z > zp[k]) {                                              \
            op[k] = shades[(0u - static_cast<uint32_t>(z)) >> 10];    \
            zp[k] = z;                                                \
        }                                                             \
        z += step;                                                    \
    } while (0)
        // The first pass takes 1 to 8 pixels, entering the run of eight part-way; the pointers
        // are moved past its pixels so that the run's offsets (-8 .. -1) are fixed.
        const int32_t first = ((width - 1) & 7) + 1;
        int32_t passes = (width - 1) >> 3;
        zp += first;
        op += first;
        switch (first) {
            case 8:
                do {
                    MORLAVEX_MESH_PIXEL(-8);
                    [[fallthrough]];
                    case 7: MORLAVEX_MESH_PIXEL(-7); [[fallthrough]];
                    case 6: MORLAVEX_MESH_PIXEL(-6); [[fallthrough]];
                    case 5: MORLAVEX_MESH_PIXEL(-5); [[fallthrough]];
                    case 4: MORLAVEX_MESH_PIXEL(-4); [[fallthrough]];
                    case 3: MORLAVEX_MESH_PIXEL(-3); [[fallthrough]];
                    case 2: MORLAVEX_MESH_PIXEL(-2); [[fallthrough]];
                    case 1: MORLAVEX_MESH_PIXEL(-1);
                    if (passes-- == 0) break;
                    zp += 8;
                    op += 8;
                } while (true);
                break;
            default: break;
        }
#undef MORLAVEX_MESH_PIXEL
    }
}

// Fills rows top .. bottom (on screen) from the span table.
template <bool Clip>
void fill_from_table(const RenderState& st, int32_t top, int32_t bottom, int32_t* zbuffer, uint8_t* target,
                     const uint8_t* shade)
{
    int32_t* zrow = zbuffer + top * screen_width;
    uint8_t* orow = target + top * screen_width;
    for (int32_t row = top; row <= bottom; ++row) {
        draw_row<Clip>(st.span_left_x[row], st.span_left_z[row], st.span_right_x[row], st.span_right_z[row], zrow,
                       orow, shade);
        zrow += screen_width;
        orow += screen_width;
    }
}

// A face through the span table as the edge walk leaves it: reset its rows, walk the edges 0-1,
// 1-2, 2-0, fill the rows. Any vertex positions, with the 32-bit wrap-around they imply.
void draw_face_walking_edges(RenderState& st, const int32_t (&x)[3], const int32_t (&y)[3], const int32_t (&z)[3],
                             int32_t top, int32_t bottom, int32_t* zbuffer, uint8_t* target, const uint8_t* shade)
{
    for (int32_t row = top; row <= bottom; ++row) {
        st.span_left_x[row] = empty_left;
        st.span_right_x[row] = empty_right;
    }
    walk_edge(st, x[0], y[0], z[0], x[1], y[1], z[1]);
    walk_edge(st, x[1], y[1], z[1], x[2], y[2], z[2]);
    walk_edge(st, x[2], y[2], z[2], x[0], y[0], z[0]);
    // Rows no edge touched keep right x = empty_right and are skipped; in the others left x is the
    // least and right x the greatest position seen, so left x <= right x.
    fill_from_table<true>(st, top, bottom, zbuffer, target, shade);
}

// An edge of the direct walk: x (16.16) and depth at its upper end and their steps per row, and
// its place in the walk order 0-1, 1-2, 2-0 (which of two edges at the same x gives the depth).
struct Edge {
    int32_t x, z, step_x, step_z, y, order;
};

inline Edge make_edge(int32_t xs, int32_t ys, int32_t zs, int32_t xe, int32_t ye, int32_t ze, int32_t order)
{
    const int32_t rows = ye - ys;
    return {xs * 65536, zs, core::divide_any((xe - xs) * 65536, rows), core::divide_any(ze - zs, rows), ys, order};
}

// The edge's x and depth at a row between its ends: its upper end plus whole steps, exactly as
// stepping row by row gives them.
inline int32_t x_at(const Edge& e, int32_t row) { return e.x + (row - e.y) * e.step_x; }
inline int32_t z_at(const Edge& e, int32_t row) { return e.z + (row - e.y) * e.step_z; }

// Span table rows first .. last (on screen) between edge l, left on every one of them (ties
// included), and edge r.
void set_rows(RenderState& st, const Edge& l, const Edge& r, int32_t first, int32_t last)
{
    int32_t lx = x_at(l, first), lz = z_at(l, first), rx = x_at(r, first), rz = z_at(r, first);
    const int32_t lsx = l.step_x, lsz = l.step_z, rsx = r.step_x, rsz = r.step_z;
    for (int32_t row = first; row <= last; ++row) {
        st.span_left_x[row] = lx;
        st.span_left_z[row] = lz;
        st.span_right_x[row] = rx;
        st.span_right_z[row] = rz;
        lx = wadd(lx, lsx);
        lz = wadd(lz, lsz);
        rx = wadd(rx, rsx);
        rz = wadd(rz, rsz);
    }
}

// Span table rows first .. last between edges p (earlier in the walk order) and q, which may
// cross: the left end is the lesser x, the right end the greater, and at equal x both ends come
// from p, as the walk's strict tests leave them.
void set_rows_crossing(RenderState& st, const Edge& p, const Edge& q, int32_t first, int32_t last)
{
    int32_t px = x_at(p, first), pz = z_at(p, first), qx = x_at(q, first), qz = z_at(q, first);
    for (int32_t row = first; row <= last; ++row) {
        const bool p_left = px <= qx, p_right = px >= qx;
        st.span_left_x[row] = p_left ? px : qx;
        st.span_left_z[row] = p_left ? pz : qz;
        st.span_right_x[row] = p_right ? px : qx;
        st.span_right_z[row] = p_right ? pz : qz;
        px = wadd(px, p.step_x);
        pz = wadd(pz, p.step_z);
        qx = wadd(qx, q.step_x);
        qz = wadd(qz, q.step_z);
    }
}

// The face's rows straight from its vertices, with the span table content the edge walk gives:
// vertices sorted by row into top, middle and bottom; the rows above the middle one lie between
// the edges top-middle and top-bottom, the rows below it between middle-bottom and top-bottom;
// at the middle row, where up to three edges end or pass, they are taken in walk order with the
// walk's strict tests.
void set_face_rows(RenderState& st, const int32_t (&x)[3], const int32_t (&y)[3], const int32_t (&z)[3])
{
    int32_t t = 0, m = 1, b = 2;
    if (y[m] < y[t]) std::swap(t, m);
    if (y[b] < y[m]) {
        std::swap(m, b);
        if (y[m] < y[t]) std::swap(t, m);
    }
    // The edge opposite vertex k is walked (k + 1) mod 3-th: 1-2 is opposite 0, 2-0 opposite 1, 0-1 opposite 2.
    constexpr int32_t opposite_order[3] = {1, 2, 0};
    const int32_t yt = y[t], ym = y[m], yb = y[b];
    const Edge tb = make_edge(x[t], yt, z[t], x[b], yb, z[b], opposite_order[m]);
    Edge tm{}, mb{};
    if (yt < ym) {
        tm = make_edge(x[t], yt, z[t], x[m], ym, z[m], opposite_order[b]);
        // Above the middle row both edges leave the top vertex, so their order is that of their steps.
        const int32_t first = std::max(yt, 0), last = std::min(ym - 1, screen_height - 1);
        if (first <= last) {
            const Edge& p = tm.order < tb.order ? tm : tb;
            if (tm.step_x < tb.step_x)
                set_rows(st, tm, tb, first, last);
            else if (tm.step_x > tb.step_x)
                set_rows(st, tb, tm, first, last);
            else
                set_rows(st, p, p, first, last);
        }
    }
    if (ym < yb) mb = make_edge(x[m], ym, z[m], x[b], yb, z[b], opposite_order[t]);
    if (ym >= 0 && ym < screen_height) {
        // The middle row: top-middle ends here, middle-bottom starts here, top-bottom passes.
        int32_t ex[3], ez[3];
        bool on[3] = {false, false, false};
        ex[tb.order] = x_at(tb, ym), ez[tb.order] = z_at(tb, ym), on[tb.order] = true;
        if (yt < ym) ex[tm.order] = x_at(tm, ym), ez[tm.order] = z_at(tm, ym), on[tm.order] = true;
        if (ym < yb) ex[mb.order] = mb.x, ez[mb.order] = mb.z, on[mb.order] = true;
        int32_t lx = empty_left, rx = empty_right;
        for (int32_t k = 0; k < 3; ++k) {
            if (!on[k]) continue;
            if (ex[k] < lx) lx = ex[k], st.span_left_x[ym] = ex[k], st.span_left_z[ym] = ez[k];
            if (ex[k] > rx) rx = ex[k], st.span_right_x[ym] = ex[k], st.span_right_z[ym] = ez[k];
        }
    }
    if (ym < yb) {
        // Below the middle row the edges start apart and may cross near the bottom (their steps
        // are rounded): their x difference is linear in the row, so one sign at both ends holds
        // throughout; zero at both ends is zero throughout, and then top-bottom or middle-bottom,
        // whichever is walked first, gives both ends.
        const int32_t first = std::max(ym + 1, 0), last = std::min(yb, screen_height - 1);
        if (first <= last) {
            const int32_t d0 = x_at(mb, first) - x_at(tb, first);
            const int32_t d1 = x_at(mb, last) - x_at(tb, last);
            const Edge& p = mb.order < tb.order ? mb : tb;
            const Edge& q = mb.order < tb.order ? tb : mb;
            if (d0 < 0 && d1 < 0)
                set_rows(st, mb, tb, first, last);
            else if (d0 > 0 && d1 > 0)
                set_rows(st, tb, mb, first, last);
            else if (d0 == 0 && d1 == 0)
                set_rows(st, p, p, first, last);
            else
                set_rows_crossing(st, p, q, first, last);
        }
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
    bool direct = true;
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
            direct = false;
            continue;
        }
        const int32_t d = tz < 0 ? -tz : tz;
        const int32_t sx = wadd(safe_div(wmul(600, tx), d), 160);
        const int32_t sy = wadd(safe_div(wmul(-600, ty), d), 100);
        st.projected_x[i] = sx;
        st.projected_y[i] = sy;
        if (tz <= -direct_depth_limit || tz > 0 || sx < -direct_xy_limit || sx > direct_xy_limit || sy < -direct_xy_limit ||
            sy > direct_xy_limit)
            direct = false;
    }

    if (direct && (st.depth_shades == nullptr || std::memcmp(st.depth_shade.data(), shade.data(), 256) != 0)) {
        for (int32_t k = 0; k < 16; ++k) std::memcpy(st.depth_shade.data() + 256 * k, shade.data(), 256);
        st.depth_shades = st.depth_shade.data();
    }
    int32_t* const zbuffer = st.zbuffer.data();
    uint8_t* const pixels = target.data();
    const uint8_t* const shade_data = shade.data();
    for (int32_t f = 0; f < mesh.face_count; ++f) {
        const int32_t* face = mesh.faces + 3 * f;
        const uint32_t i0 = static_cast<uint32_t>(face[0]);
        const uint32_t i1 = static_cast<uint32_t>(face[1]);
        const uint32_t i2 = static_cast<uint32_t>(face[2]);
        const uint32_t count = static_cast<uint32_t>(n);
        if (i0 >= count || i1 >= count || i2 >= count) continue;
        const int32_t z[3] = {st.projected_z[i0], st.projected_z[i1], st.projected_z[i2]};
        if (!direct && (z[0] == invalid_depth || z[1] == invalid_depth || z[2] == invalid_depth)) continue;
        const int32_t x[3] = {st.projected_x[i0], st.projected_x[i1], st.projected_x[i2]};
        const int32_t y[3] = {st.projected_y[i0], st.projected_y[i1], st.projected_y[i2]};

        // Drawn only when the vertices run counter-clockwise on screen; zero area is dropped.
        const int32_t cross =
            wsub(wmul(wsub(x[2], x[0]), wsub(y[1], y[0])), wmul(wsub(x[1], x[0]), wsub(y[2], y[0])));
        if (cross <= 0) continue;

        const int32_t top = std::min({y[0], y[1], y[2]});
        const int32_t bottom = std::max({y[0], y[1], y[2]});
        if (top > screen_height - 1 || bottom < 0) continue;
        const int32_t first = std::max(top, 0), last = std::min(bottom, screen_height - 1);
        if (!direct) {
            draw_face_walking_edges(st, x, y, z, first, last, zbuffer, pixels, shade_data);
            continue;
        }
        set_face_rows(st, x, y, z);
        if (std::min({x[0], x[1], x[2]}) >= 0 && std::max({x[0], x[1], x[2]}) < screen_width)
            // Every edge position lies between its ends' x, so no row needs cutting at the sides.
            fill_rows_fast<false>(st, first, last, zbuffer, pixels);
        else
            fill_rows_fast<true>(st, first, last, zbuffer, pixels);
    }
}

void render3d_reset()
{
    matrix_identity();
    RenderState& st = render_state;
    for (auto* table : {&st.projected_x, &st.projected_y, &st.projected_z}) table->fill(0);
    for (auto* table : {&st.span_left_x, &st.span_right_x, &st.span_left_z, &st.span_right_z}) table->fill(0);
    st.depth_shade.fill(0);
    st.depth_shades = nullptr;
    zbuffer_clear();
}

}  // namespace render3d
