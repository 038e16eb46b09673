// The row pass: the depths of several meshes drawn row by row into one row of depths that stays in
// the data cache, instead of face by face into the 256,000-byte ZBuffer.
//
// A ZBuffer entry ends as the greatest depth any face gives its pixel (the test is strictly
// nearer), whatever the order the faces come in; so the faces can as well be drawn a row at a
// time. The faces are gathered by their first row; when its row comes, a face is cut into runs of
// rows between two edges (face_rows, the same ends the span table gets), which step down row by
// row with the others until their last row.
#include <algorithm>
#include <cstddef>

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
        const FaceSegment s{px, pz, qx, qz, psx, psz, qsx, qsz, last - first, first};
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

// The segments over a row, the row of depths and pixels they draw into and the columns they reach.
struct SegmentFill {
    FaceSegment* segment;
    FaceSegment* end;
    int32_t* depths;
    const uint32_t* inverse_of_last;  // rounded-up reciprocals, indexed by width - 1
    int32_t left, last_column;        // least and greatest column drawn (last_column < left when none)
    uint8_t* pixels;
    const uint8_t* shades;  // the ShadeTable repeated 16 times
};
static_assert(sizeof(FaceSegment) == 40 && offsetof(FaceSegment, rows_after) == 32);

#if defined(__arm__) && !defined(__thumb__)
static_assert(offsetof(SegmentFill, left) == 16 && offsetof(SegmentFill, pixels) == 24 &&
              offsetof(SegmentFill, shades) == 28);
// The loop below by hand, for the ARM9: the compiler keeps too few of its values in registers.
// r0 segment, r1 end, r2 depths, r3 reciprocals, r4 left, r5 last column, the record at [sp];
// per segment r6/r7 the left end's x and depth (then the first column; the depth held and the
// depth drawn), r8/r9 the right end's (then the span's last pixel offset and its passes; the
// depth pointer), r11 the pixel pointer, r12 the depth step, lr the shades; each pixel as
// pass_pixel draws it.
extern "C" void morlavex_fill_segments(SegmentFill* fill);
#define MORLAVEX_PIXEL(k)                                                                                          \
    "ldr r6, [r9, #" #k "*4]\n\trsb r10, r7, #0\n\tcmp r6, r7\n\tldrltb r10, [lr, r10, lsr #10]\n\t"                  \
    "strlt r7, [r9, #" #k "*4]\n\tadd r7, r7, r12\n\tstrltb r10, [r11, #" #k "]\n\t"
asm(R"(
    .pushsection .text
    .align 2
    .arm
    .type morlavex_fill_segments, %function
morlavex_fill_segments:
    stmfd sp!, {r0, r4-r11, lr}
    ldmia r0, {r0-r5}
    cmp r0, r1
    beq 9f
1:  @ this row's ends; the next row's go back at once
    ldmia r0, {r6-r12, lr}
    add r10, r6, r10
    add r11, r7, r11
    add r12, r8, r12
    add lr, r9, lr
    stmia r0, {r10-r12, lr}
    cmp r6, r8
    bge 5f
2:  @ cut to the screen: none when right < 0 or left > 320 * 65536 - 1
    cmp r8, #0
    blt 4f
    cmp r6, #0x1400000
    bge 4f
    bic r6, r6, r6, asr #31
    cmp r8, #0x1400000
    movge r8, #0x1400000
    subge r8, r8, #1
    mov r6, r6, asr #16
    mov r8, r8, asr #16
    cmp r6, r4
    movlt r4, r6
    cmp r8, r5
    movgt r5, r8
    sub r8, r8, r6
    ldr r10, [r3, r8, lsl #2]
    @ step = (right z - left z) / width, rounded toward zero
    subs r9, r9, r7
    rsblt r9, r9, #0
    umull r11, r12, r10, r9
    rsblt r12, r12, #0
    ldr r11, [sp]
    add r9, r2, r6, lsl #2
    and r10, r8, #15
    ldr lr, [r11, #28]
    ldr r11, [r11, #24]
    mov r8, r8, lsr #4
    add r9, r9, r10, lsl #2
    add r11, r11, r6
    add r11, r11, r10
    rsb r10, r10, #15
    rsb r10, r10, r10, lsl #3
    add pc, pc, r10, lsl #2
    nop
3:  )" MORLAVEX_PIXEL(-15) MORLAVEX_PIXEL(-14) MORLAVEX_PIXEL(-13) MORLAVEX_PIXEL(-12) MORLAVEX_PIXEL(-11)
    MORLAVEX_PIXEL(-10) MORLAVEX_PIXEL(-9) MORLAVEX_PIXEL(-8) MORLAVEX_PIXEL(-7) MORLAVEX_PIXEL(-6)
    MORLAVEX_PIXEL(-5) MORLAVEX_PIXEL(-4) MORLAVEX_PIXEL(-3) MORLAVEX_PIXEL(-2) MORLAVEX_PIXEL(-1)
    MORLAVEX_PIXEL(0) R"(
    subs r8, r8, #1
    addpl r9, r9, #64
    addpl r11, r11, #16
    bpl 3b
4:  @ on to the next segment, or this one dropped after its last row
    ldr r10, [r0, #32]
    subs r10, r10, #1
    bmi 6f
    str r10, [r0, #32]
    add r0, r0, #40
    cmp r0, r1
    bne 1b
    b 9f
5:  @ the edges have met or crossed: the right end from p, and from q the left end if less
    movgt r11, r8
    movgt r12, r9
    mov r8, r6
    mov r9, r7
    movgt r6, r11
    movgt r7, r12
    b 2b
6:  @ the last segment takes the place of this one
    sub r1, r1, #40
    cmp r0, r1
    beq 9f
    ldmia r1, {r6-r12, lr}
    stmia r0, {r6-r12, lr}
    ldr r6, [r1, #32]
    str r6, [r0, #32]
    b 1b
9:  ldmfd sp!, {r12}
    str r1, [r12, #4]
    str r4, [r12, #16]
    str r5, [r12, #20]
    ldmfd sp!, {r4-r11, lr}
    bx lr
    .size morlavex_fill_segments, .-morlavex_fill_segments
    .popsection
)");
#undef MORLAVEX_PIXEL
#endif

// Each segment's row into the rows of depths and pixels, as fill_rows_fast fills a span: cut to
// the screen, its depth step divided through the rounded-up reciprocal of its width; the segment
// then steps to its next row or, after its last, is dropped (the last segment takes its place).
__attribute__((noinline)) void fill_segments(SegmentFill& fill)
{
#if defined(__arm__) && !defined(__thumb__)
    morlavex_fill_segments(&fill);
#else
    FaceSegment* s = fill.segment;
    while (s != fill.end) {
        int32_t lx = s->px, lz = s->pz, rx = s->qx, rz = s->qz;
        s->px += s->psx;
        s->pz += s->psz;
        s->qx += s->qsx;
        s->qz += s->qsz;
        if (lx >= rx) {  // the edges have met or crossed: the lesser x on the left, p at equal x
            const int32_t qx = rx, qz = rz;
            rx = lx;
            rz = lz;
            if (lx > qx) lx = qx, lz = qz;
        }
        if (rx >= 0 && lx <= last_x16) {
            const int32_t xl = lx < 0 ? 0 : lx >> 16;
            const int32_t xr = rx > last_x16 ? frame_width - 1 : rx >> 16;
            fill.left = std::min(fill.left, xl);
            fill.last_column = std::max(fill.last_column, xr);
            const uint32_t last = static_cast<uint32_t>(xr - xl);
            const int32_t step = base::divide_signed_small_numerator(rz - lz, fill.inverse_of_last[last]);
            fill_span<true>(fill.depths + xl, fill.pixels + xl, last, lz, step, fill.shades);
        }
        if (s->rows_after-- == 0)
            *s = *--fill.end;
        else
            ++s;
    }
#endif
}

}  // namespace

void mesh_rows_begin(ShadeTable shade)
{
    use_depth_shades(render_state, shade.data());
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

bool mesh_rows_add(const Mesh& mesh, const FixedMatrix& matrix)
{
    RowPass& rp = render_state.rows;
    const int32_t n = mesh.vertex_count;
    if (!rp.usable || n < 0 || n > max_mesh_vertices || n > row_pass_vertices - rp.vertex_count ||
        !project_vertices(mesh, matrix, rp.projected.data() + rp.vertex_count)) {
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
        if (!front_facing(v0, v1, v2)) continue;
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

MeshRow mesh_rows_next(uint8_t* pixels)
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
    SegmentFill fill{rp.active.data(), rp.active.data() + rp.active_count, rp.depths.data(),
                     base::reciprocals_up.data() + 1, frame_width, -1, pixels, render_state.depth_shades};
    fill_segments(fill);
    rp.active_count = static_cast<int32_t>(fill.end - rp.active.data());
    rp.left = fill.left;
    rp.right = fill.last_column + 1;
    return {rp.depths.data(), rp.left, rp.right};
}

}  // namespace render3d
