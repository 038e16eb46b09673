// The 3D rasteriser's direct walk against its edge walk (the plain algorithm, one division per edge
// and per span and one pixel at a time): pixels, depth buffer and span rows byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "assets/catalog.h"
#include "render3d/matrix.h"
#include "render3d/mesh.h"
#include "scenes/gallery.h"
#include "scenes/panorama.h"
#include "tests/kernels/mesh_shapes.h"

namespace plain {

using namespace render3d;

// The renderer's state after the edge walk drew a mesh from a given state: the reference that the
// direct walk's pixels, depths and span rows must match. The edge walk is the plain algorithm
// (span table per edge, one division per edge and per span, one pixel at a time), which every
// mesh outside the direct walk's limits takes.
struct Reference {
    std::unique_ptr<RenderState> state = std::make_unique<RenderState>();
};

// Draws mesh into target through the edge walk with the current matrix, starting from the depths
// and span rows of from; the renderer's own state is left as it was.
void edge_walk_from(const RenderState& from, RenderState& result, const Mesh& mesh, std::span<uint8_t> target,
                    ShadeTable shade)
{
    const auto saved = std::make_unique<RenderState>(render_state);
    render_state = from;
    mesh_render_edge_walk(mesh, render3d::current_matrix(), target, shade);
    result = render_state;
    render_state = *saved;
}

}  // namespace plain

namespace {

using namespace render3d;

void place(std::mt19937& rng, float distance)
{
    matrix_identity();
    matrix_translate(static_cast<float>(rng() % 200) / 100.0f - 1.0f, static_cast<float>(rng() % 200) / 100.0f - 1.0f,
                     distance);
    matrix_rotate_x(static_cast<float>(rng() % 628) / 100.0f);
    matrix_rotate_y(static_cast<float>(rng() % 628) / 100.0f);
    matrix_rotate_z(static_cast<float>(rng() % 628) / 100.0f);
}

TEST(MeshRender, MatchesThePlainRasteriser)
{
    std::mt19937 rng(16);
    // The demo's spike ball (stored big-endian) and random meshes, near, far and crossing the eye.
    const std::vector<int32_t> ball = mesh_shapes::spike_ball();
    std::vector<std::vector<int32_t>> meshes = {ball};
    for (int32_t k = 0; k < 6; ++k) meshes.push_back(mesh_shapes::random_mesh(rng, 40 + k * 30, 60 + k * 50, 65536 * (1 + k)));
    uint8_t shade_bytes[256];
    for (auto& s : shade_bytes) s = static_cast<uint8_t>(rng());
    const ShadeTable shade(shade_bytes, 256);
    auto target = std::make_unique<uint8_t[]>(64000);
    auto want = std::make_unique<uint8_t[]>(64000);
    int64_t drawn = 0;  // depths the reference wrote, so that the comparison is not of empty frames
    plain::Reference reference;
    for (const auto& words : meshes) {
        const Mesh mesh = mesh_view({reinterpret_cast<const uint8_t*>(words.data()), words.size() * 4});
        ASSERT_GT(mesh.face_count, 0);
        for (float distance : {-3.0f, -6.0f, -20.0f, -0.5f, 0.0f, 2.0f}) {
            place(rng, distance);
            for (int32_t i = 0; i < 64000; ++i) target[i] = want[i] = static_cast<uint8_t>(rng());
            zbuffer_clear();
            // Some depths already nearer than anything, as after an earlier mesh.
            for (int32_t i = 0; i < 64000; i += 7) render_state.zbuffer[i] = static_cast<int32_t>(rng()) >> 4;
            plain::edge_walk_from(render_state, *reference.state, mesh, {want.get(), 64000}, shade);
            mesh_render(mesh, render3d::current_matrix(), {target.get(), 64000}, shade);
            int32_t wrong = 0;
            for (int32_t i = 0; i < 64000; ++i) wrong += target[i] != want[i];
            ASSERT_EQ(wrong, 0) << "pixels, distance " << distance;
            ASSERT_TRUE(render_state.zbuffer == reference.state->zbuffer) << "depths, distance " << distance;
            for (int32_t i = 0; i < 64000; ++i) drawn += reference.state->zbuffer[i] > zbuffer_far && i % 7 != 0;
        }
    }
    EXPECT_GT(drawn, 100000);
}

// Both renderers draw into their own frame and depth buffer, which start equal and must stay so
// draw after draw; the span tables too, as they hold each row of the last face drawn.
class MeshPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        render3d_reset();
        *reference.state = render_state;
        fast.assign(64000, 0);
        plain_frame.assign(64000, 0);
        for (int32_t i = 0; i < 64000; ++i) fast[i] = plain_frame[i] = static_cast<uint8_t>(i * 7);
        for (int32_t k = 0; k < 256; ++k) shade_bytes[k] = static_cast<uint8_t>(rng());
    }
    void clear()
    {
        zbuffer_clear();
        reference.state->zbuffer = render_state.zbuffer;
    }
    // Draws with both; false (and a failure naming what differs) when they disagree.
    bool draw(const Mesh& mesh, const std::string& what)
    {
        const ShadeTable shade(shade_bytes.data(), 256);
        // The reference goes on from its own state (its depths and span rows), as the renderer does.
        plain::edge_walk_from(*reference.state, *reference.state, mesh, plain_frame, shade);
        mesh_render(mesh, render3d::current_matrix(), fast, shade);
        int32_t pixels = 0, depths = 0, spans = 0;
        for (int32_t i = 0; i < 64000; ++i) {
            pixels += fast[i] != plain_frame[i];
            depths += render_state.zbuffer[i] != reference.state->zbuffer[i];
        }
        const RenderState& p = *reference.state;
        for (int32_t y = 0; y < 200; ++y)
            spans += render_state.span_left_x[y] != p.span_left_x[y] || render_state.span_right_x[y] != p.span_right_x[y] ||
                     render_state.span_left_z[y] != p.span_left_z[y] || render_state.span_right_z[y] != p.span_right_z[y];
        EXPECT_EQ(pixels, 0) << what;
        EXPECT_EQ(depths, 0) << what;
        EXPECT_EQ(spans, 0) << what;
        return pixels == 0 && depths == 0 && spans == 0;
    }
    int64_t drawn_depths() const
    {
        int64_t n = 0;
        for (int32_t z : render_state.zbuffer) n += z != zbuffer_far;
        return n;
    }

    std::mt19937 rng{2026};
    std::vector<uint8_t> fast, plain_frame;
    plain::Reference reference;
    std::array<uint8_t, 256> shade_bytes{};
};

using mesh_shapes::on_pixel;
using mesh_shapes::Triangles;

TEST_F(MeshPair, RandomTrianglesAcrossEveryScreenSide)
{
    // Corners up to 400 pixels beyond each side, depths between 100 and 200 steps, every face
    // in its three rotations (each edge walked first once) and both windings.
    for (int32_t round = 0; round < 60; ++round) {
        clear();
        Triangles mesh;
        for (int32_t k = 0; k < 55; ++k) {  // 990 vertices
            std::array<int32_t, 3> c[3];
            const int32_t size = k % 3 == 0 ? 1200 : k % 3 == 1 ? 120 : 14;
            const int32_t cx = static_cast<int32_t>(rng() % 1120) - 400, cy = static_cast<int32_t>(rng() % 1000) - 400;
            for (auto& v : c)
                v = on_pixel(cx + static_cast<int32_t>(rng() % size) - size / 2, cy + static_cast<int32_t>(rng() % size) - size / 2,
                             100 + static_cast<int32_t>(rng() % 100));
            for (int32_t r = 0; r < 3; ++r) {
                mesh.add(c[r], c[(r + 1) % 3], c[(r + 2) % 3]);
                mesh.add(c[r], c[(r + 2) % 3], c[(r + 1) % 3]);
            }
        }
        ASSERT_TRUE(draw(mesh.view(), "round " + std::to_string(round)));
    }
    EXPECT_GT(drawn_depths(), 1000);
}

TEST_F(MeshPair, EdgesMeetingAtEqualXWithDifferentDepths)
{
    // Row counts that divide 65536 make edge ends exact, so the two edges into the bottom corner
    // (and the two out of the middle row) meet at one x; the depth steps do not divide, so they
    // meet there with different depths, and the edge walked first must give both span ends.
    const int32_t rows[] = {1, 2, 4, 8, 16, 32, 64};
    for (int32_t a : rows)
        for (int32_t b : rows) {
            clear();
            Triangles mesh;
            for (int32_t dx : {-37, -5, 0, 3, 41}) {
                const auto top = on_pixel(150 + dx, 20, 103);
                const auto middle = on_pixel(100, 20 + a, 171);
                const auto bottom = on_pixel(170, 20 + a + b, 130);
                for (int32_t r = 0; r < 3; ++r) {
                    const std::array<int32_t, 3> c[3] = {top, middle, bottom};
                    mesh.add(c[r], c[(r + 1) % 3], c[(r + 2) % 3]);
                    mesh.add(c[r], c[(r + 2) % 3], c[(r + 1) % 3]);
                }
            }
            ASSERT_TRUE(draw(mesh.view(), "rows " + std::to_string(a) + " and " + std::to_string(b)));
            EXPECT_GT(drawn_depths(), 0);
        }
}

TEST_F(MeshPair, EdgesOfOneStepAndEdgesMeetingOnTheirLastRow)
{
    // Faces found by search over the rounded steps (mesh_shapes::meeting_edges).
    for (const auto& original : mesh_shapes::meeting_edges) {
        for (const bool mirror : {false, true}) {
            int32_t c[6];  // mirrored left to right too, so each case meets from both sides
            for (int32_t k = 0; k < 6; ++k) c[k] = mirror && k % 2 == 0 ? 319 - original[k] : original[k];
            for (const auto& m : {std::array<int32_t, 3>{150, 150, 150}, std::array<int32_t, 3>{101, 187, 143},
                                  std::array<int32_t, 3>{193, 120, 111}}) {
                clear();
                Triangles mesh;
                const std::array<int32_t, 3> v[3] = {on_pixel(c[0], c[1], m[0]), on_pixel(c[2], c[3], m[1]),
                                                     on_pixel(c[4], c[5], m[2])};
                for (int32_t r = 0; r < 3; ++r) {
                    mesh.add(v[r], v[(r + 1) % 3], v[(r + 2) % 3]);
                    mesh.add(v[r], v[(r + 2) % 3], v[(r + 1) % 3]);
                }
                ASSERT_TRUE(draw(mesh.view(), "corners " + std::to_string(c[0]) + "," + std::to_string(c[1])));
                EXPECT_GT(drawn_depths(), 0);
            }
        }
    }
}

TEST_F(MeshPair, SharedEdgesAtEqualDepth)
{
    // A grid of squares split into triangles, all at one depth then tilted: neighbours share
    // edges and depths, so the face drawn first keeps the shared pixels.
    for (int32_t tilt : {0, 1, 3}) {
        clear();
        Triangles mesh;
        for (int32_t gy = 0; gy < 6; ++gy)
            for (int32_t gx = 0; gx < 9; ++gx) {
                const int32_t x0 = -20 + gx * 41, y0 = -15 + gy * 41;
                auto v = [&](int32_t x, int32_t y) { return on_pixel(x, y, 120 + tilt * (x + y) / 16); };
                mesh.add(v(x0, y0), v(x0, y0 + 41), v(x0 + 41, y0 + 41));
                mesh.add(v(x0, y0), v(x0 + 41, y0 + 41), v(x0 + 41, y0));
                mesh.add(v(x0 + 41, y0), v(x0, y0), v(x0, y0 + 41));
            }
        ASSERT_TRUE(draw(mesh.view(), "tilt " + std::to_string(tilt)));
        EXPECT_GT(drawn_depths(), 50000);
    }
}

TEST_F(MeshPair, SpikeBallsAtThePanoramasPlaces)
{
    const std::vector<int32_t> ball = mesh_shapes::spike_ball();
    const Mesh mesh = mesh_shapes::view(ball);
    ASSERT_EQ(mesh.face_count, 380);
    for (int32_t e = 0; e < 120000; e += 613) {
        clear();
        // A new shade table each frame, as the scene refills its own.
        for (auto& v : shade_bytes) v = static_cast<uint8_t>(rng());
        scenes::panorama_place_first_ball(e);
        ASSERT_TRUE(draw(mesh, "first ball, e = " + std::to_string(e)));
        scenes::panorama_place_second_ball(e);
        ASSERT_TRUE(draw(mesh, "second ball, e = " + std::to_string(e)));
    }
    EXPECT_GT(drawn_depths(), 20000);
}

TEST_F(MeshPair, GlyphsAtTheGallerysPlaces)
{
    const std::pair<const uint8_t*, size_t> glyphs[5] = {
        {assets::glyph_mesh_1, assets::glyph_mesh_1_size}, {assets::glyph_mesh_4, assets::glyph_mesh_4_size},
        {assets::glyph_mesh_2, assets::glyph_mesh_2_size}, {assets::glyph_mesh_3, assets::glyph_mesh_3_size},
        {assets::glyph_mesh_1, assets::glyph_mesh_1_size}};
    for (int32_t t = 0; t < 60000; t += 733) {
        clear();
        for (int32_t j = 0; j < 5; ++j) {
            const Mesh mesh = mesh_view({glyphs[j].first, glyphs[j].second});
            ASSERT_GT(mesh.face_count, 0);
            scenes::gallery_place_glyph(j, t, t + 151000);
            ASSERT_TRUE(draw(mesh, "glyph " + std::to_string(j) + ", t = " + std::to_string(t)));
        }
    }
    EXPECT_GT(drawn_depths(), 1000);
}

}  // namespace
