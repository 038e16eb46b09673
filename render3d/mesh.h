// Meshes and the z-buffered, depth-shaded triangle rasteriser that draws them.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "base/frame.h"
#include "base/state_region.h"
#include "render3d/matrix.h"

namespace render3d {

using base::frame_height;
using base::frame_width;
constexpr int32_t max_mesh_vertices = 1000;
constexpr int32_t zbuffer_far = -100000000;  // larger depth = nearer the viewer

// A mesh record as stored: vertex_count, vertex_count x (x, y, z) in 16.16, face_count,
// face_count x three vertex indices; all native-order signed 32-bit words. Faces are wound
// counter-clockwise as seen from the side that is drawn.
struct Mesh {
    int32_t vertex_count = 0;
    const int32_t* vertices = nullptr;
    int32_t face_count = 0;
    const int32_t* faces = nullptr;
};

// Views a mesh record in place (4-byte aligned, native byte order). A record shorter than its
// counts say, misaligned, or with negative counts gives an empty mesh.
Mesh mesh_view(std::span<const uint8_t> record);

// 256 palette indices, one per depth slice of 1/64 unit.
using ShadeTable = std::span<const uint8_t, 256>;

// A row table of one value.
constexpr std::array<int16_t, frame_height> make_rows(int16_t v)
{
    std::array<int16_t, frame_height> rows{};
    for (int16_t& r : rows) r = v;
    return rows;
}

// A vertex transformed and projected: screen x, screen y, depth z', in one record so that a face
// reaches each of its corners through one address.
struct ProjectedVertex {
    int32_t x, y, z;
};

// A far depth for every column of a row.
constexpr std::array<int32_t, frame_width + 8> make_far_row()
{
    std::array<int32_t, frame_width + 8> row{};
    for (int32_t& z : row) z = zbuffer_far;
    return row;
}

// Rows of one face, as the row pass steps them: two edges p and q at (px, pz) and (qx, qz) on the
// current row, each moving by its steps per row, for rows_after more rows. The left end is the
// lesser x and the right end the greater; at equal x both come from p. (The ARM fill reads the
// fields by their offsets.)
struct FaceSegment {
    int32_t px, pz, qx, qz;
    int32_t psx, psz, qsx, qsz;
    int32_t rows_after;
    int32_t first;  // the first row, while the segment waits for it
};

// The row pass: the faces of several meshes, all within the direct walk's limits, gathered once
// and then drawn row by row into one row of depths that stays in the data cache.
constexpr int32_t row_pass_vertices = 2 * max_mesh_vertices;
constexpr int32_t row_pass_faces = 2048;
constexpr int32_t row_pass_spanning = 256;  // faces over one row at most
struct RowPass {
    bool usable = false;  // false: a mesh did not fit, and the pass draws nothing
    int32_t vertex_count = 0;
    int32_t face_count = 0;
    std::array<ProjectedVertex, row_pass_vertices> projected{};
    // The faces gathered (front faces on the screen's rows), by first row: face_head[y], then next.
    struct Face {
        uint16_t v0, v1, v2;
        int16_t next;
    };
    std::array<Face, row_pass_faces> faces{};
    std::array<int16_t, frame_height> face_head{};
    std::array<int16_t, frame_height + 1> spanning{};  // faces starting on a row less those ended before it
    // The segments over the current row, and those of the faces begun that start on later rows
    // (pending_head[y], then pending_next; free ones from free_head on).
    int32_t active_count = 0;
    std::array<FaceSegment, row_pass_spanning> active{};
    std::array<FaceSegment, 2 * row_pass_spanning> pending{};
    std::array<int16_t, 2 * row_pass_spanning> pending_next{};
    std::array<int16_t, frame_height> pending_head{};
    int32_t pending_used = 0;
    int16_t free_head = -1;
    int32_t row = 0;  // the next row drawn
    // The depths of the last row drawn; far outside columns left .. right - 1. The entries past
    // the row take the fill's read ahead and the clear's whole cache lines.
    alignas(32) std::array<int32_t, frame_width + 8> depths = make_far_row();
    int32_t left = 0, right = 0;
};

// The renderer's state; single global instance.
struct RenderState {
    alignas(32) std::array<int32_t, frame_width * frame_height> zbuffer{};  // cleared by cache lines
    // Per row, the columns drawn_left .. drawn_right - 1 hold every ZBuffer entry mesh_render has
    // written since the last clear (none when left >= right). The whole row until the buffer is
    // first cleared, since it does not start out far.
    std::array<int16_t, frame_height> drawn_left{};
    std::array<int16_t, frame_height> drawn_right = make_rows(frame_width);
    // Transformed and projected vertices.
    using ProjectedVertex = render3d::ProjectedVertex;
    std::array<ProjectedVertex, max_mesh_vertices> projected{};
    // Span table: per row, left and right x in 16.16 pixels and the depth at each end.
    std::array<int32_t, frame_height> span_left_x{};
    std::array<int32_t, frame_height> span_right_x{};
    std::array<int32_t, frame_height> span_left_z{};
    std::array<int32_t, frame_height> span_right_z{};
    // The ShadeTable last used for a mesh lying wholly in front of the viewer and nearer than 64
    // units, repeated 16 times so that (-z) >> 10 indexes it without a mask; its first 256 bytes
    // are the table itself. depth_shades points at it once built and is null before.
    std::array<uint8_t, 4096> depth_shade{};
    const uint8_t* depth_shades = nullptr;
    RowPass rows;
};
extern RenderState render_state;

// Every ZBuffer entry = zbuffer_far.
void zbuffer_clear();

// The same for a ZBuffer that only mesh_render has written since the last clear (as in the
// scenes): only the columns it drew into are cleared, row by row.
void zbuffer_clear_drawn();

// Draws the mesh through `matrix` into the 320x200 target (at least 64000 bytes): transform,
// projection (focal length 600, centre (160, 100)), back-face test, span table, depth-tested fill.
// Writes only pixels whose depth is strictly nearer than the ZBuffer's, with shade[((-z) >> 10) & 255].
// Faces with a vertex at depth 0 or an index outside the mesh are skipped; a mesh of more than
// 1000 vertices is not drawn at all.
void mesh_render(const Mesh& mesh, const FixedMatrix& matrix, std::span<uint8_t> target, ShadeTable shade);

// mesh_render through the edge walk and the plain row fill, the form meshes outside the direct
// walk's limits take, whatever the mesh: the reference the direct walk is held to.
void mesh_render_edge_walk(const Mesh& mesh, const FixedMatrix& matrix, std::span<uint8_t> target, ShadeTable shade);

// Draws only the mesh's depths into the ZBuffer, as mesh_render leaves them. Since every pixel
// mesh_render writes is the shade of the depth it writes, a frame drawn that way over a picture
// is, pixel for pixel, shade[((-z) >> 10) & 255] where the ZBuffer entry z is nearer than
// zbuffer_far and the picture elsewhere: a pass over the picture can lay the meshes itself.
void mesh_render_depths(const Mesh& mesh, const FixedMatrix& matrix);

// The row pass, for a frame built one row at a time, top to bottom: the meshes are drawn into each
// row as it comes, as zbuffer_clear and mesh_render of the same meshes would draw them into the
// whole frame, with the row's depths in a buffer that stays in the data cache. The ZBuffer is
// neither read nor written.
//   mesh_rows_begin(shade) starts a pass with no meshes, drawn with the ShadeTable shade;
//   mesh_rows_add(mesh, matrix) gathers a mesh through matrix; false when the mesh lies outside
//     the direct walk's limits (some vertex far beside, behind or far in front of the viewer) or
//     the pass is full, and the pass then draws nothing: draw through the ZBuffer instead;
//   mesh_rows_next(pixels) draws the next row (0, 1, 2, ... up to 199) into pixels, the row's
//     320 pixels, and returns its depths: depths[x] is the entry the ZBuffer would hold for
//     column x, far outside columns left .. right - 1. They stay until the next call.
struct MeshRow {
    const int32_t* depths;
    int32_t left, right;
};
void mesh_rows_begin(ShadeTable shade);

// The ZBuffer's row y (0 to 199) as mesh_render and mesh_render_depths left it: depths[x] for
// every column, of which only left .. right - 1 may be nearer than zbuffer_far. For a pass over
// the picture that lays the meshes itself (see mesh_render_depths).
inline MeshRow zbuffer_row(int32_t y)
{
    return {render_state.zbuffer.data() + y * frame_width, render_state.drawn_left[static_cast<size_t>(y)],
            render_state.drawn_right[static_cast<size_t>(y)]};
}
bool mesh_rows_add(const Mesh& mesh, const FixedMatrix& matrix);
MeshRow mesh_rows_next(uint8_t* pixels);

// The matrix back to the identity, the ZBuffer cleared and the scratch tables zeroed.
void render3d_reset();

// Puts away what the last frame left in the renderer that no later frame reads before writing it:
// the depths it drew (cleared as the next frame would clear them), the projected vertices, the span
// table and the row pass's working rows. Later frames draw exactly as they would have; the state
// then holds little but its tables, which a snapshot stores in a few bytes.
void render3d_settle();

// The renderer's state, for snapshots of a run.
base::StateRegion render_state_region();

}  // namespace render3d
