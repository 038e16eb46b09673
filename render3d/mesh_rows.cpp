// The row pass: the depths of several meshes drawn row by row into one row of depths that stays in
// the data cache, instead of face by face into the 256,000-byte ZBuffer.
//
// A ZBuffer entry ends as the greatest depth any face gives its pixel (the test is strictly
// nearer), whatever the order the faces come in; so the faces can as well be drawn a row at a
// time. The faces are gathered by their first row; when its row comes, a face is cut into runs of
// rows between two edges (face_rows, the same ends the span table gets), which step down row by
// row with the others until their last row.
#include <algorithm>

#include "base/bursts.h"
#include "base/reciprocal.h"
#include "render3d/face_rows.h"
#include "render3d/matrix.h"
#include "render3d/mesh.h"

namespace render3d {

namespace {

// The runs of rows of a face begun on row y: the one that starts there joins the row's segments,
// the later ones wait for their first rows. (At equal x the two ends of an ordered run have the
// same depth, so every run is read as one that may cross.)
struct SegmentRows {
    RowPass& rp;
    int32_t y;
    void crossing(int32_t first, int32_t last, int32_t px, int32_t pz, int32_t psx, int32_t psz, int32_t qx, int32_t qz,
                  int32_t qsx, int32_t qsz)
    {
        const FaceSegment s{px, pz, qx, qz, psx, psz, qsx, qsz, last, first};
        if (first == y) {
            rp.active[rp.active_count++] = s;
            return;
        }
        int32_t i = rp.free_head;
        if (i >= 0)
            rp.free_head = rp.pending_next[i];
        else
            i = rp.pending_used++;
        rp.pending[i] = s;
        rp.pending_next[i] = rp.pending_head[first];
        rp.pending_head[first] = static_cast<int16_t>(i);
    }
    void ordered(int32_t first, int32_t last, int32_t lx, int32_t lz, int32_t lsx, int32_t lsz, int32_t rx, int32_t rz,
                 int32_t rsx, int32_t rsz)
    {
        crossing(first, last, lx, lz, lsx, lsz, rx, rz, rsx, rsz);
    }
};

// Far depths back over the columns the last row drew, by whole cache lines.
void clear_row(RowPass& rp)
{
    constexpr int32_t line = base::burst_bytes / 4;
    if (rp.left < rp.right) {
        const int32_t first = rp.left / line * line;
        base::fill_bursts(rp.depths.data() + first, static_cast<uint32_t>(zbuffer_far),
                          static_cast<uint32_t>((rp.right - first + line - 1) / line));
    }
    rp.left = frame_width;
    rp.right = 0;
}

// Row y of every segment over it into the row of depths, each segment then stepped to the next row
// or, after its last, dropped. Each span as fill_rows_fast fills it: cut to the screen, its depth
// step divided through the rounded-up reciprocal of its width.
__attribute__((noinline)) void fill_segments(RowPass& rp, int32_t y)
{
    int32_t* const depths = rp.depths.data();
    const uint32_t* const inverse_of_last = base::reciprocals_up.data() + 1;  // indexed by width - 1
    int32_t left = frame_width, right = 0;
    FaceSegment* s = rp.active.data();
    FaceSegment* end = s + rp.active_count;
    while (s != end) {
        int32_t lx = s->px, lz = s->pz, rx = s->qx, rz = s->qz;
        if (lx >= rx) {  // the edges have met or crossed: the lesser x on the left, p at equal x
            const int32_t qx = rx, qz = rz;
            rx = lx;
            rz = lz;
            if (lx > qx) lx = qx, lz = qz;
        }
        if (rx >= 0 && lx <= last_x16) {
            const int32_t xl = lx < 0 ? 0 : lx >> 16;
            const int32_t xr = rx > last_x16 ? frame_width - 1 : rx >> 16;
            left = std::min(left, xl);
            right = std::max(right, xr + 1);
            const uint32_t last = static_cast<uint32_t>(xr - xl);
            const int32_t step = base::divide_signed_small_numerator(rz - lz, inverse_of_last[last]);
            fill_span<false>(depths + xl, nullptr, last, lz, step, nullptr);
        }
        if (s->last == y) {
            *s = *--end;
            continue;
        }
        s->px += s->psx;
        s->pz += s->psz;
        s->qx += s->qsx;
        s->qz += s->qsz;
        ++s;
    }
    rp.active_count = static_cast<int32_t>(end - rp.active.data());
    rp.left = left;
    rp.right = right;
}

}  // namespace

void mesh_rows_begin()
{
    RowPass& rp = render_state.rows;
    clear_row(rp);
    rp.usable = true;
    rp.vertex_count = 0;
    rp.face_count = 0;
    rp.face_head.fill(-1);
    rp.spanning.fill(0);
    rp.active_count = 0;
    rp.pending_head.fill(-1);
    rp.pending_used = 0;
    rp.free_head = -1;
    rp.row = 0;
}

bool mesh_rows_add(const Mesh& mesh)
{
    RowPass& rp = render_state.rows;
    const int32_t n = mesh.vertex_count;
    if (!rp.usable || n < 0 || n > max_mesh_vertices || n > row_pass_vertices - rp.vertex_count ||
        !project_vertices(mesh, render_state.current_matrix, rp.projected.data() + rp.vertex_count)) {
        rp.usable = false;
        return false;
    }
    const uint32_t count = static_cast<uint32_t>(n);
    const int32_t base = rp.vertex_count;
    const ProjectedVertex* const projected = rp.projected.data() + base;
    for (int32_t f = 0; f < mesh.face_count; ++f) {
        const int32_t* face = mesh.faces + 3 * f;
        const uint32_t i0 = static_cast<uint32_t>(face[0]);
        const uint32_t i1 = static_cast<uint32_t>(face[1]);
        const uint32_t i2 = static_cast<uint32_t>(face[2]);
        if (i0 >= count || i1 >= count || i2 >= count) continue;
        const ProjectedVertex &v0 = projected[i0], &v1 = projected[i1], &v2 = projected[i2];
        // Drawn only when the vertices run counter-clockwise on screen; zero area is dropped.
        if ((v2.x - v0.x) * (v1.y - v0.y) - (v1.x - v0.x) * (v2.y - v0.y) <= 0) continue;
        const int32_t top = std::min({v0.y, v1.y, v2.y}), bottom = std::max({v0.y, v1.y, v2.y});
        if (top > frame_height - 1 || bottom < 0) continue;  // wholly above or below the screen
        if (rp.face_count == row_pass_faces) {
            rp.usable = false;
            return false;
        }
        const int32_t first = std::max(top, 0), last = std::min(bottom, frame_height - 1);
        rp.faces[rp.face_count] = {static_cast<uint16_t>(base + i0), static_cast<uint16_t>(base + i1),
                                   static_cast<uint16_t>(base + i2), rp.face_head[first]};
        rp.face_head[first] = static_cast<int16_t>(rp.face_count++);
        ++rp.spanning[first];
        --rp.spanning[last + 1];
    }
    rp.vertex_count += n;
    // The segments over a row and those waiting belong to faces over that row: at most
    // row_pass_spanning of them.
    int32_t over = 0;
    for (int32_t y = 0; y < frame_height; ++y) {
        over += rp.spanning[y];
        if (over > row_pass_spanning) {
            rp.usable = false;
            return false;
        }
    }
    return true;
}

MeshRow mesh_rows_next()
{
    RowPass& rp = render_state.rows;
    clear_row(rp);
    const int32_t y = rp.row++;
    if (!rp.usable || y >= frame_height) return {rp.depths.data(), 0, 0};
    SegmentRows rows{rp, y};
    for (int32_t f = rp.face_head[y]; f >= 0; f = rp.faces[f].next) {
        const RowPass::Face& face = rp.faces[f];
        Corner t, m, b;
        sort_corners(rp.projected[face.v0], rp.projected[face.v1], rp.projected[face.v2], t, m, b);
        face_rows(t, m, b, rows);
    }
    for (int32_t i = rp.pending_head[y]; i >= 0;) {
        rp.active[rp.active_count++] = rp.pending[i];
        const int32_t next = rp.pending_next[i];
        rp.pending_next[i] = rp.free_head;
        rp.free_head = static_cast<int16_t>(i);
        i = next;
    }
    fill_segments(rp, y);
    return {rp.depths.data(), rp.left, rp.right};
}

}  // namespace render3d
