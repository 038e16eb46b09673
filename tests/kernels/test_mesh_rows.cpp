// The row pass (meshes drawn one row at a time into a cached row of depths) against the plain
// rasteriser (the edge walk through the ZBuffer after zbuffer_clear): every row's pixels and
// depths, byte for byte, and the limits past which it declines and draws nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "render3d/matrix.h"
#include "render3d/mesh.h"
#include "scenes/panorama.h"
#include "tests/kernels/mesh_shapes.h"

namespace {

using namespace render3d;
using mesh_shapes::on_pixel;
using mesh_shapes::Triangles;

// A mesh and the placement that builds current_matrix for it.
struct Placed {
    Mesh mesh;
    std::function<void()> place;
};

class MeshRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        render3d_reset();
        for (auto& v : shade) v = static_cast<uint8_t>(rng());
        for (auto& v : picture) v = static_cast<uint8_t>(rng());
    }

    // The meshes through the edge walk into the picture after zbuffer_clear, and through the row
    // pass into each row of the picture; true when every row's pixels and depths agree and the
    // columns outside each row's extent are far. The ZBuffer must be left as it was.
    bool same_rows(const std::vector<Placed>& meshes, const std::string& what)
    {
        std::vector<uint8_t> want(picture.begin(), picture.end());
        zbuffer_clear();
        for (const Placed& p : meshes) {
            p.place();
            mesh_render_edge_walk(p.mesh, render3d::current_matrix(), want, shade);
        }
        *want_depths = render_state.zbuffer;
        render_state.zbuffer.fill(12345);

        mesh_rows_begin(shade);
        for (const Placed& p : meshes) {
            p.place();
            EXPECT_TRUE(mesh_rows_add(p.mesh, render3d::current_matrix())) << what;
        }
        int32_t pixels = 0, depths = 0, outside = 0;
        std::array<uint8_t, 320> row;
        for (int32_t y = 0; y < 200; ++y) {
            std::copy_n(picture.begin() + 320 * y, 320, row.begin());
            const MeshRow r = mesh_rows_next(row.data());
            for (int32_t x = 0; x < 320; ++x) {
                const int32_t want_depth = (*want_depths)[320 * y + x];
                pixels += row[x] != want[320 * y + x];
                depths += r.depths[x] != want_depth;
                outside += (x < r.left || x >= r.right) && r.depths[x] != zbuffer_far;
                drawn += want_depth != zbuffer_far;
            }
        }
        const bool untouched = std::all_of(render_state.zbuffer.begin(), render_state.zbuffer.end(),
                                           [](int32_t z) { return z == 12345; });
        EXPECT_EQ(pixels, 0) << what;
        EXPECT_EQ(depths, 0) << what;
        EXPECT_EQ(outside, 0) << what;
        EXPECT_TRUE(untouched) << what;
        return pixels == 0 && depths == 0 && outside == 0 && untouched;
    }

    // After a failed add: every row comes back unchanged and empty.
    bool draws_nothing()
    {
        int32_t changed = 0;
        std::array<uint8_t, 320> row;
        for (int32_t y = 0; y < 200; ++y) {
            std::copy_n(picture.begin() + 320 * y, 320, row.begin());
            const MeshRow r = mesh_rows_next(row.data());
            changed += r.left < r.right || !std::equal(row.begin(), row.end(), picture.begin() + 320 * y);
        }
        return changed == 0;
    }

    std::mt19937 rng{77};
    std::array<uint8_t, 256> shade{};
    std::array<uint8_t, 64000> picture{};
    std::unique_ptr<std::array<int32_t, 64000>> want_depths = std::make_unique<std::array<int32_t, 64000>>();
    int64_t drawn = 0;  // depths the reference drew, so that the comparisons are not of empty frames
};

TEST_F(MeshRows, SpikeBallsAtThePanoramasPlaces)
{
    const std::vector<int32_t> ball = mesh_shapes::spike_ball();
    const Mesh mesh = mesh_shapes::view(ball);
    for (int32_t e = 0; e < 120000; e += 1291) {
        for (auto& v : shade) v = static_cast<uint8_t>(rng());
        ASSERT_TRUE(same_rows({{mesh, [e] { scenes::panorama_place_first_ball(e); }},
                               {mesh, [e] { scenes::panorama_place_second_ball(e); }}},
                              "e = " + std::to_string(e)));
    }
    EXPECT_GT(drawn, 2000000);
}

TEST_F(MeshRows, RandomMeshesBesideAboveAndBelowTheScreen)
{
    // Up to three random meshes a pass, shifted so that they cross every side of the screen.
    int32_t passes = 0;
    for (int32_t round = 0; round < 40; ++round) {
        std::vector<std::vector<int32_t>> words;
        std::vector<Placed> meshes;
        for (int32_t k = 0; k <= round % 3; ++k)
            words.push_back(mesh_shapes::random_mesh(rng, 30 + 20 * k, 80 + 40 * k, 65536 * (1 + round % 4)));
        for (const auto& w : words) {
            // Every vertex stays within the direct walk's limits: at least 7 units away, less
            // than 13 beside and 12 above or below.
            const float x = static_cast<float>(static_cast<int32_t>(rng() % 25) - 12) * 0.5f;
            const float y = static_cast<float>(static_cast<int32_t>(rng() % 25) - 12) * 0.4f;
            const float z = -14.0f - static_cast<float>(rng() % 30);
            const float turn = static_cast<float>(rng() % 628) / 100.0f;
            meshes.push_back({mesh_shapes::view(w), [=] {
                                  matrix_identity();
                                  matrix_translate(x, y, z);
                                  matrix_rotate_y(turn);
                                  matrix_rotate_x(turn * 0.7f);
                              }});
        }
        ASSERT_TRUE(same_rows(meshes, "round " + std::to_string(round)));
        ++passes;
    }
    EXPECT_EQ(passes, 40);
    EXPECT_GT(drawn, 200000);
}

TEST_F(MeshRows, TrianglesAcrossEverySideAndEdgesThatMeet)
{
    // Corners up to 400 pixels beyond each side, each face every way round; then the faces whose
    // edges share x down a run of rows or meet and part (crossing ends), mirrored too.
    for (int32_t round = 0; round < 20; ++round) {
        Triangles mesh;
        for (int32_t k = 0; k < 55; ++k) {
            std::array<int32_t, 3> c[3];
            const int32_t size = k % 3 == 0 ? 1200 : k % 3 == 1 ? 120 : 14;
            const int32_t cx = static_cast<int32_t>(rng() % 1120) - 400, cy = static_cast<int32_t>(rng() % 1000) - 400;
            for (auto& v : c)
                v = on_pixel(cx + static_cast<int32_t>(rng() % size) - size / 2,
                             cy + static_cast<int32_t>(rng() % size) - size / 2, 100 + static_cast<int32_t>(rng() % 100));
            mesh.add_every_way(c[0], c[1], c[2]);
        }
        ASSERT_TRUE(same_rows({{mesh.view(), [] { matrix_identity(); }}}, "round " + std::to_string(round)));
    }
    for (const auto& original : mesh_shapes::meeting_edges) {
        Triangles mesh;
        for (const bool mirror : {false, true}) {
            int32_t c[6];
            for (int32_t k = 0; k < 6; ++k) c[k] = mirror && k % 2 == 0 ? 319 - original[k] : original[k];
            mesh.add_every_way(on_pixel(c[0], c[1], 101), on_pixel(c[2], c[3], 187), on_pixel(c[4], c[5], 143));
        }
        ASSERT_TRUE(same_rows({{mesh.view(), [] { matrix_identity(); }}}, "corners " + std::to_string(original[0])));
    }
    EXPECT_GT(drawn, 500000);
}

TEST_F(MeshRows, ANewPassAfterOneLeftPartWay)
{
    // A pass stopped after some rows leaves depths in its row; the next pass starts from far.
    const std::vector<int32_t> ball = mesh_shapes::spike_ball();
    const Mesh mesh = mesh_shapes::view(ball);
    for (const int32_t stop : {0, 57, 120, 199}) {
        mesh_rows_begin(shade);
        scenes::panorama_place_first_ball(3000 + stop);
        ASSERT_TRUE(mesh_rows_add(mesh, render3d::current_matrix()));
        std::array<uint8_t, 320> row{};
        for (int32_t y = 0; y < stop; ++y) mesh_rows_next(row.data());
        ASSERT_TRUE(same_rows({{mesh, [] { scenes::panorama_place_second_ball(4321); }}},
                              "after " + std::to_string(stop) + " rows"));
    }
}

TEST_F(MeshRows, DeclinesMeshesPastItsLimits)
{
    const std::vector<int32_t> ball = mesh_shapes::spike_ball();
    const Mesh mesh = mesh_shapes::view(ball);
    const auto at = [](float z) {
        matrix_identity();
        matrix_translate(0.0f, 0.0f, z);
    };

    // A mesh behind the viewer (outside the direct walk's limits): declined, and so is every later
    // one in the pass; nothing is drawn.
    mesh_rows_begin(shade);
    at(3.0f);
    EXPECT_FALSE(mesh_rows_add(mesh, render3d::current_matrix()));
    at(-19.0f);
    EXPECT_FALSE(mesh_rows_add(mesh, render3d::current_matrix()));
    EXPECT_TRUE(draws_nothing());

    // More faces over one row than the pass holds: the same front face 300 times.
    Triangles stack;
    for (int32_t k = 0; k < 300; ++k) stack.add(on_pixel(10, 10, 150), on_pixel(10, 60, 150), on_pixel(200, 30, 150));
    mesh_rows_begin(shade);
    matrix_identity();
    EXPECT_FALSE(mesh_rows_add(stack.view(), render3d::current_matrix()));
    EXPECT_TRUE(draws_nothing());
    // 250 of them fit.
    Triangles fewer;
    for (int32_t k = 0; k < 250; ++k) fewer.add(on_pixel(10, 10, 150), on_pixel(10, 60, 150), on_pixel(200, 30, 150));
    ASSERT_TRUE(same_rows({{fewer.view(), [] { matrix_identity(); }}}, "250 faces over a row"));

    // More faces in all than the pass holds: a grid of 1,862 small faces fits, twice does not.
    std::vector<int32_t> grid{20 * 50};
    for (int32_t gy = 0; gy < 50; ++gy)
        for (int32_t gx = 0; gx < 20; ++gx) {
            const auto v = on_pixel(gx * 16, gy * 4, 150);
            grid.insert(grid.end(), v.begin(), v.end());
        }
    grid.push_back(19 * 49 * 2);
    for (int32_t gy = 0; gy < 49; ++gy)
        for (int32_t gx = 0; gx < 19; ++gx) {
            const int32_t a = gy * 20 + gx;  // counter-clockwise on screen
            grid.insert(grid.end(), {a, a + 20, a + 21, a, a + 21, a + 1});
        }
    mesh_rows_begin(shade);
    matrix_identity();
    EXPECT_TRUE(mesh_rows_add(mesh_shapes::view(grid), render3d::current_matrix()));
    EXPECT_FALSE(mesh_rows_add(mesh_shapes::view(grid), render3d::current_matrix()));
    EXPECT_TRUE(draws_nothing());
    ASSERT_TRUE(same_rows({{mesh_shapes::view(grid), [] { matrix_identity(); }}}, "the grid once"));
    EXPECT_GT(drawn, 60000);
}

}  // namespace
