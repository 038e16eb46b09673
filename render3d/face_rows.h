// The rows of a face drawn directly and the fill of one span, shared by the renderer's two ways of
// drawing such faces: face by face through the span table, and row by row (mesh_rows_next).
#pragma once
#include <algorithm>
#include <cstdint>
#include <utility>

#include "base/reciprocal.h"
#include "base/wrapping.h"
#include "render3d/mesh.h"

namespace render3d {

constexpr int32_t last_x16 = 320 * 65536 - 1;  // 20971519

// Transforms and projects the mesh's vertices through matrix into out (vertex_count entries, at
// most max_mesh_vertices). True when every vertex lies within the direct walk's limits.
bool project_vertices(const Mesh& mesh, const FixedMatrix& matrix, ProjectedVertex* out);

// Whether a face is drawn: its vertices run counter-clockwise on screen, by twice its signed area
// (zero area is dropped). The arithmetic wraps at 32 bits as the edge walk's does for far-off
// vertices; within the direct limits it never wraps.
inline bool front_facing(const ProjectedVertex& v0, const ProjectedVertex& v1, const ProjectedVertex& v2)
{
    using base::wmul, base::wsub;
    return wsub(wmul(wsub(v2.x, v0.x), wsub(v1.y, v0.y)), wmul(wsub(v1.x, v0.x), wsub(v2.y, v0.y))) > 0;
}

// depth_shade made the ShadeTable shade repeated 16 times (unless it is already), depth_shades
// pointing at it.
void use_depth_shades(RenderState& st, const uint8_t* shade);

// A corner of a face drawn directly: its projected position and depth, and the walk order of the
// edge opposite it (1-2 is opposite vertex 0 and walked second, 2-0 opposite 1 and third, 0-1
// opposite 2 and first).
struct Corner {
    int32_t x, y, z, opposite;
};

// An edge of a face drawn directly: its 16.16 x and depth on its upper corner's row, and its
// steps per row.
struct Edge {
    int32_t x, z, step_x, step_z;
};

// The corners of face v0, v1, v2 sorted by row into top, middle and bottom (of equal rows the
// earlier vertex first); false when the face lies wholly above or below the screen.
inline bool sort_corners(const ProjectedVertex& v0, const ProjectedVertex& v1, const ProjectedVertex& v2, Corner& t,
                         Corner& m, Corner& b)
{
    t = {v0.x, v0.y, v0.z, 1};
    m = {v1.x, v1.y, v1.z, 2};
    b = {v2.x, v2.y, v2.z, 0};
    if (m.y < t.y) std::swap(t, m);
    if (b.y < m.y) {
        std::swap(m, b);
        if (m.y < t.y) std::swap(t, m);
    }
    return t.y <= frame_height - 1 && b.y >= 0;
}

// The steps per row of an edge rows >= 1 rows tall that moves dx pixels (|dx| <= 3000) and dz
// in depth: dx x 65536 / rows and dz / rows, rounded toward zero, as the edge walk divides.
// Row counts up to 1024 divide through the reciprocal tables: depth differences of a face in
// range stay below 2^22, so their quotients need no correction step.
inline void edge_steps(int32_t dx, int32_t dz, int32_t rows, int32_t& step_x, int32_t& step_z)
{
    if (rows == 1) {
        step_x = dx * 65536;
        step_z = dz;
    } else if (rows <= base::reciprocal_table_limit) {
        step_x = base::divide_signed(dx * 65536, static_cast<uint32_t>(rows), base::reciprocals[rows]);
        step_z = base::divide_signed_small_numerator(dz, base::reciprocals_up[rows]);  // |dz| < 2^22
    } else {
        step_x = dx * 65536 / rows;
        step_z = dz / rows;
    }
}

// The rows of a face drawn directly (sorted corners t, m, b with t.y < b.y, not wholly off the
// screen), with the ends the edge walk gives them, handed to Rows as runs of rows first .. last
// (on screen, first <= last) between two edges, each at (x, z) on the first row and moving by its
// steps per row:
//   rows.ordered(first, last, lx, lz, lsx, lsz, rx, rz, rsx, rsz): the left end from edge l and the
//     right end from edge r on every row (l's x is never greater; l and r may be one edge);
//   rows.crossing(first, last, px, pz, psx, psz, qx, qz, qsx, qsz): edges that may cross there; the
//     left end is the lesser x, the right end the greater, and at equal x both come from p, the
//     edge walked earlier.
// In both, at equal x both ends have the same depth, so either reading gives the same row.
// The rows above the middle corner's row lie between the edges top-middle and top-bottom, the
// rows below it between middle-bottom and top-bottom; at the middle row, where up to three edges
// end or pass, they are taken in walk order (0-1, 1-2, 2-0) with the walk's strict tests. Every
// screen row from max(t.y, 0) to min(b.y, 199) comes once, in order.
template <class Rows>
inline void face_rows(const Corner& t, const Corner& m, const Corner& b, Rows& rows)
{
    // Top-bottom is walked m.opposite-th; t.y < b.y as the face has area.
    Edge tb{t.x * 65536, t.z, 0, 0}, tm{t.x * 65536, t.z, 0, 0}, mb{m.x * 65536, m.z, 0, 0};
    edge_steps(b.x - t.x, b.z - t.z, b.y - t.y, tb.step_x, tb.step_z);

    // Above the middle row, between top-middle and top-bottom, which both leave the top corner:
    // their order is that of their steps; with equal steps they share x on every row and the one
    // walked first gives both ends.
    if (t.y < m.y) {
        edge_steps(m.x - t.x, m.z - t.z, m.y - t.y, tm.step_x, tm.step_z);
        const int32_t first = std::max(t.y, 0), last = std::min(m.y - 1, frame_height - 1);
        if (first <= last) {
            const int32_t k = first - t.y;
            const int32_t tmx = tm.x + k * tm.step_x, tmz = tm.z + k * tm.step_z;
            const int32_t tbx = tb.x + k * tb.step_x, tbz = tb.z + k * tb.step_z;
            if (tm.step_x < tb.step_x)
                rows.ordered(first, last, tmx, tmz, tm.step_x, tm.step_z, tbx, tbz, tb.step_x, tb.step_z);
            else if (tm.step_x > tb.step_x)
                rows.ordered(first, last, tbx, tbz, tb.step_x, tb.step_z, tmx, tmz, tm.step_x, tm.step_z);
            else if (b.opposite < m.opposite)  // top-middle walked first
                rows.ordered(first, last, tmx, tmz, tm.step_x, tm.step_z, tmx, tmz, tm.step_x, tm.step_z);
            else
                rows.ordered(first, last, tbx, tbz, tb.step_x, tb.step_z, tbx, tbz, tb.step_x, tb.step_z);
        }
    }

    // The middle row: top-bottom passes, top-middle ends, middle-bottom starts. The left end is the
    // least x, of equal ones the edge walked first; the right end likewise the greatest.
    if (m.y >= 0 && m.y < frame_height) {
        const int32_t k = m.y - t.y;
        int32_t lx = tb.x + k * tb.step_x, lz = tb.z + k * tb.step_z, lo = m.opposite;
        int32_t rx = lx, rz = lz, ro = lo;
        auto take = [&](int32_t x, int32_t z, int32_t order) {
            if (x < lx || (x == lx && order < lo)) lx = x, lz = z, lo = order;
            if (x > rx || (x == rx && order < ro)) rx = x, rz = z, ro = order;
        };
        if (t.y < m.y) take(tm.x + k * tm.step_x, tm.z + k * tm.step_z, b.opposite);
        if (m.y < b.y) take(m.x * 65536, m.z, t.opposite);
        rows.ordered(m.y, m.y, lx, lz, 0, 0, rx, rz, 0, 0);
    }

    // Below the middle row, between middle-bottom and top-bottom. They start apart and may cross
    // near the bottom (their steps are rounded): their x difference is linear in the row, so one
    // sign at both ends holds throughout, and zero at both ends is zero throughout.
    if (m.y < b.y) {
        edge_steps(b.x - m.x, b.z - m.z, b.y - m.y, mb.step_x, mb.step_z);
        const int32_t first = std::max(m.y + 1, 0), last = std::min(b.y, frame_height - 1);
        if (first <= last) {
            const int32_t km = first - m.y, kt = first - t.y, n = last - first;
            const int32_t mbx = mb.x + km * mb.step_x, mbz = mb.z + km * mb.step_z;
            const int32_t tbx = tb.x + kt * tb.step_x, tbz = tb.z + kt * tb.step_z;
            const int32_t d0 = mbx - tbx, d1 = d0 + n * (mb.step_x - tb.step_x);
            const bool mb_first = t.opposite < m.opposite;
            if (d0 < 0 && d1 < 0)
                rows.ordered(first, last, mbx, mbz, mb.step_x, mb.step_z, tbx, tbz, tb.step_x, tb.step_z);
            else if (d0 > 0 && d1 > 0)
                rows.ordered(first, last, tbx, tbz, tb.step_x, tb.step_z, mbx, mbz, mb.step_x, mb.step_z);
            else if (d0 == 0 && d1 == 0 && mb_first)
                rows.ordered(first, last, mbx, mbz, mb.step_x, mb.step_z, mbx, mbz, mb.step_x, mb.step_z);
            else if (d0 == 0 && d1 == 0)
                rows.ordered(first, last, tbx, tbz, tb.step_x, tb.step_z, tbx, tbz, tb.step_x, tb.step_z);
            else if (mb_first)
                rows.crossing(first, last, mbx, mbz, mb.step_x, mb.step_z, tbx, tbz, tb.step_x, tb.step_z);
            else
                rows.crossing(first, last, tbx, tbz, tb.step_x, tb.step_z, mbx, mbz, mb.step_x, mb.step_z);
        }
    }
}

// One pixel of a pass of the fast fill, k pixels from the pointers: where z is nearer than the
// depth held, the depth and (with Pixels) its shade are stored; z then steps on.
// On ARM the depths-only form keeps the held depth of the pixel in ahead, loaded while the
// pixel before was tested, so the compare never waits on its load: four cycles a pixel instead of
// five. (The last pixel of a span loads the entry after it, which is unused: the depth rows are
// followed by more of the renderer's state, so the load stays within it.)
template <int32_t K, bool Pixels>
inline __attribute__((always_inline)) void pass_pixel(int32_t* zp, uint8_t* op, int32_t& z, int32_t step,
                                                      const uint8_t* shades, [[maybe_unused]] int32_t& ahead)
{
#if defined(__arm__) && !defined(__thumb__)
    if constexpr (!Pixels) {
        asm volatile("cmp %[ahead], %[z]\n\t"
                     "strlt %[z], [%[zp], %[zo]]\n\t"
                     "ldr %[ahead], [%[zp], %[zn]]\n\t"
                     "add %[z], %[z], %[step]"
                     : [ahead] "+r"(ahead), [z] "+r"(z)
                     : [zp] "r"(zp), [zo] "n"(4 * K), [zn] "n"(4 * K + 4), [step] "r"(step)
                     : "cc", "memory");
        return;
    }
    if constexpr (Pixels) {
        // Ordered for the ARM9 pipeline, where an instruction that uses a load's result at once
        // waits a cycle (two for a byte): the shade index is formed while the depth arrives, and
        // the depth store and the step stand between the shade's load and its store. Seven
        // cycles a pixel instead of ten.
        int32_t depth;
        uint32_t shade;
        asm volatile("ldr %[depth], [%[zp], %[zo]]\n\t"
            "rsb %[shade], %[z], #0\n\t"
            "cmp %[depth], %[z]\n\t"
            "ldrltb %[shade], [%[shades], %[shade], lsr #10]\n\t"
            "strlt %[z], [%[zp], %[zo]]\n\t"
            "add %[z], %[z], %[step]\n\t"
            "strltb %[shade], [%[op], %[oo]]"
            : [depth] "=&r"(depth), [shade] "=&r"(shade), [z] "+r"(z)
            : [zp] "r"(zp), [op] "r"(op), [zo] "n"(4 * K), [oo] "n"(K), [shades] "r"(shades), [step] "r"(step)
            : "cc", "memory");
        return;
    }
#endif
    if (z > zp[K]) {
        if constexpr (Pixels) op[K] = shades[(0u - static_cast<uint32_t>(z)) >> 10];
        zp[K] = z;
    }
    z += step;
}

// The fast fill of one span of a face taken directly (depths -2^22 < z < 0): last + 1 pixels from
// depth zs[0] (and, with Pixels, pixel os[0]) on, the first at depth z, each next one step nearer.
// The shade of depth z is shades[(-z) >> 10], a table repeated 16 times, so the index needs no
// mask. The pixels go in passes of sixteen, the first pass taking 1 to 16 of them by entering the
// run part-way, with the pointers on the pass's last pixel so the offsets are fixed. Without
// Pixels only the depths are written (os and shades unused, and may be null).
template <bool Pixels>
inline __attribute__((always_inline)) void fill_span(int32_t* zs, uint8_t* os, uint32_t last, int32_t z,
                                                     int32_t step, const uint8_t* shades)
{
    constexpr int32_t pixel_step = Pixels ? 1 : 0;  // no pointer arithmetic on a null target
    const uint32_t lead = last & 15;                // the first pass has lead + 1 pixels
    uint32_t passes = last >> 4;                    // further passes of sixteen
    int32_t* __restrict zp = zs + lead;             // the first pass's last pixel
    uint8_t* __restrict op = os + pixel_step * lead;
    int32_t ahead = zs[0];  // the first pixel's depth
#define MORLAVEX_MESH_PIXEL(k) pass_pixel<k, Pixels>(zp, op, z, step, shades, ahead)
    switch (lead) {
        case 15:
            do {
                MORLAVEX_MESH_PIXEL(-15);
                [[fallthrough]];
                case 14: MORLAVEX_MESH_PIXEL(-14); [[fallthrough]];
                case 13: MORLAVEX_MESH_PIXEL(-13); [[fallthrough]];
                case 12: MORLAVEX_MESH_PIXEL(-12); [[fallthrough]];
                case 11: MORLAVEX_MESH_PIXEL(-11); [[fallthrough]];
                case 10: MORLAVEX_MESH_PIXEL(-10); [[fallthrough]];
                case 9: MORLAVEX_MESH_PIXEL(-9); [[fallthrough]];
                case 8: MORLAVEX_MESH_PIXEL(-8); [[fallthrough]];
                case 7: MORLAVEX_MESH_PIXEL(-7); [[fallthrough]];
                case 6: MORLAVEX_MESH_PIXEL(-6); [[fallthrough]];
                case 5: MORLAVEX_MESH_PIXEL(-5); [[fallthrough]];
                case 4: MORLAVEX_MESH_PIXEL(-4); [[fallthrough]];
                case 3: MORLAVEX_MESH_PIXEL(-3); [[fallthrough]];
                case 2: MORLAVEX_MESH_PIXEL(-2); [[fallthrough]];
                case 1: MORLAVEX_MESH_PIXEL(-1); [[fallthrough]];
                case 0: MORLAVEX_MESH_PIXEL(0);
                if (passes-- == 0) break;
                zp += 16;
                op += pixel_step * 16;
            } while (true);
            break;
        default: __builtin_unreachable();
    }
#undef MORLAVEX_MESH_PIXEL
}

}  // namespace render3d
