// The z-buffered mesh rasteriser: projection, back faces, span edges, clipping and the depth test.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "render3d/matrix.h"
#include "render3d/mesh.h"
#include "tests/kit/meshes.h"

using namespace test_meshes;
using render3d::render_state;

namespace {

// At 9.375 units in front of the viewer (z' = -614400) the projection is x'/1024 pixels, so a
// vertex at ((sx - 160) * 1024, (100 - sy) * 1024, 0) lands exactly on pixel (sx, sy).
constexpr float plane_depth = -9.375f;
constexpr int32_t plane_z = -614400;  // depth slice (614400 >> 10) & 255 = 88
Vertex at(int sx, int sy) { return {(sx - 160) * 1024, (100 - sy) * 1024, 0}; }

class MeshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        render3d::render3d_reset();
        target.assign(320 * 200, 7);
        for (int k = 0; k < 256; ++k) ramp[k] = static_cast<uint8_t>(k);
        render3d::matrix_identity();
        render3d::matrix_translate(0.0f, 0.0f, plane_depth);
    }
    void draw(const OwnedMesh& mesh, const std::array<uint8_t, 256>& shade)
    {
        render3d::mesh_render(mesh.view(), render3d::current_matrix(), target, render3d::ShadeTable(shade));
    }
    void draw(const OwnedMesh& mesh) { draw(mesh, ramp); }
    uint8_t pixel(int x, int y) const { return target[y * 320 + x]; }
    int32_t depth(int x, int y) const { return render_state.zbuffer[y * 320 + x]; }
    int drawn() const { return static_cast<int>(std::count_if(target.begin(), target.end(), [](uint8_t v) { return v != 7; })); }

    std::vector<uint8_t> target;
    std::array<uint8_t, 256> ramp{};
};

TEST_F(MeshTest, ZbufferClearSetsFarValue)
{
    render_state.zbuffer.fill(5);
    render3d::zbuffer_clear();
    EXPECT_TRUE(std::all_of(render_state.zbuffer.begin(), render_state.zbuffer.end(),
                            [](int32_t z) { return z == -100000000; }));
}

TEST_F(MeshTest, PointNineteenUnitsAwayReadsShadeEntry192)
{
    render3d::matrix_identity();
    render3d::matrix_translate(0.0f, 0.0f, -19.0f);
    const OwnedMesh mesh = make_mesh({{-65536, -65536, 0}, {65536, -65536, 0}, {0, 65536, 0}}, {{0, 1, 2}});
    draw(mesh);
    EXPECT_EQ(pixel(160, 100), 192);
    EXPECT_EQ(depth(160, 100), -19 * 65536);
    // One unit at 19 units projects to 600 x 65536 / 1245184 = 31 pixels from the centre.
    EXPECT_EQ(pixel(160 - 31, 100 + 31), 192);
    EXPECT_EQ(pixel(160 + 31, 100 + 31), 192);
    EXPECT_EQ(pixel(160 - 33, 100 + 31), 7);
}

TEST_F(MeshTest, EndRowsAndEndColumnsAreDrawn)
{
    // Right triangle with corners on pixels (150,90), (150,110), (170,110): row y spans 150..150+(y-90).
    draw(make_mesh({at(150, 90), at(150, 110), at(170, 110)}, {{0, 1, 2}}));
    for (int y = 80; y < 120; ++y)
        for (int x = 140; x < 180; ++x) {
            const bool inside = y >= 90 && y <= 110 && x >= 150 && x <= 150 + (y - 90);
            ASSERT_EQ(pixel(x, y), inside ? 88 : 7) << x << "," << y;
        }
    EXPECT_EQ(drawn(), 231);
}

TEST_F(MeshTest, FacesThatAreNotDrawn)
{
    struct Case {
        const char* name;
        std::vector<Vertex> vertices;
    };
    const Case cases[] = {
        {"clockwise on screen (back face)", {at(150, 90), at(170, 110), at(150, 110)}},
        {"collinear", {at(100, 50), at(150, 100), at(200, 150)}},
        {"one screen row", {at(100, 80), at(200, 80), at(150, 80)}},
        {"above row 0", {at(150, -60), at(150, -10), at(190, -10)}},
        {"below row 199", {at(150, 200), at(150, 260), at(190, 260)}},
        {"left of column 0", {at(-60, 90), at(-60, 110), at(-1, 110)}},
        {"right of column 319", {at(320, 90), at(320, 110), at(380, 110)}},
        {"beyond the far value", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (auto* table : {&render_state.span_left_x, &render_state.span_right_x, &render_state.span_left_z,
                            &render_state.span_right_z})
            table->fill(12345);
        if (c.vertices.empty()) {  // the far-value case
            // 1530 units: z' = -100270080 is not nearer than the cleared ZBuffer.
            render3d::matrix_identity();
            render3d::matrix_translate(0.0f, 0.0f, -1530.0f);
            draw(make_mesh({{-65536, -65536, 0}, {65536, -65536, 0}, {0, 65536, 0}}, {{0, 1, 2}}));
        } else {
            draw(make_mesh(c.vertices, {{0, 1, 2}}));
        }
        EXPECT_EQ(drawn(), 0);
        EXPECT_TRUE(std::all_of(render_state.zbuffer.begin(), render_state.zbuffer.end(),
                                [](int32_t z) { return z == -100000000; }));
        if (std::string(c.name).starts_with("above") || std::string(c.name).starts_with("below")) {
            EXPECT_TRUE(std::all_of(render_state.span_left_x.begin(), render_state.span_left_x.end(),
                                    [](int32_t v) { return v == 12345; }));
        }
    }
}

TEST_F(MeshTest, FaceJustInsideTheFarValueIsDrawn)
{
    // 1500 units: z' = -98304000, nearer than -100000000. Seven units there are 2.8 pixels.
    render3d::matrix_identity();
    render3d::matrix_translate(0.0f, 0.0f, -1500.0f);
    const int32_t s = 7 * 65536;
    draw(make_mesh({{-s, -s, 0}, {s, -s, 0}, {0, s, 0}}, {{0, 1, 2}}));
    EXPECT_EQ(depth(160, 100), -98304000);
    EXPECT_EQ(pixel(160, 100), (98304000 >> 10) & 255);
}

TEST_F(MeshTest, EqualDepthKeepsTheFirstFace)
{
    std::array<uint8_t, 256> first{}, second{};
    first.fill(10);
    second.fill(20);
    // Two triangles sharing the diagonal of a square, then the first drawn again.
    const OwnedMesh a = make_mesh({at(100, 50), at(100, 150), at(200, 150)}, {{0, 1, 2}});
    const OwnedMesh b = make_mesh({at(100, 50), at(200, 150), at(200, 50)}, {{0, 1, 2}});
    draw(a, first);
    draw(b, second);
    EXPECT_EQ(pixel(150, 100), 10);  // on the shared diagonal
    EXPECT_EQ(pixel(200, 150), 10);
    EXPECT_EQ(pixel(160, 100), 20);  // inside the second only
    draw(a, second);
    EXPECT_EQ(pixel(120, 130), 10);  // same depth again: not redrawn
}

TEST_F(MeshTest, NearerFaceWinsWhicheverIsDrawnFirst)
{
    std::array<uint8_t, 256> near_shade{}, far_shade{};
    near_shade.fill(200);
    far_shade.fill(100);
    const OwnedMesh square = make_mesh({at(100, 50), at(100, 150), at(200, 150), at(200, 50)}, {{0, 1, 2}, {0, 2, 3}});
    for (bool near_first : {true, false}) {
        SetUp();
        for (int pass = 0; pass < 2; ++pass) {
            const bool near = (pass == 0) == near_first;
            render3d::matrix_identity();
            render3d::matrix_translate(0.0f, 0.0f, near ? -9.0f : -10.0f);
            draw(square, near ? near_shade : far_shade);
        }
        EXPECT_EQ(pixel(150, 100), 200) << near_first;
        // The nearer square projects larger: its rim shows around the farther one.
        EXPECT_EQ(pixel(100, 100), 200) << near_first;
    }
}

TEST_F(MeshTest, SpansClippedAtBothSides)
{
    // Left vertex off-screen at 1.5 x the plane depth (z' = -921600, 1536 units per pixel).
    // The row through it starts at column 0 with that vertex's own depth.
    const Vertex left = {(-50 - 160) * 1536, 0, -307200};
    draw(make_mesh({left, at(50, 140), at(50, 60)}, {{0, 1, 2}}));
    EXPECT_EQ(pixel(0, 100), (921600 >> 10) & 255);
    EXPECT_EQ(depth(0, 100), -921600);
    EXPECT_NE(pixel(50, 100), 7);
    EXPECT_EQ(pixel(51, 100), 7);

    SetUp();
    // A span running past column 319 ends there, and both rows' ends are drawn.
    draw(make_mesh({at(250, 90), at(250, 110), at(400, 110)}, {{0, 1, 2}}));
    EXPECT_EQ(pixel(319, 110), 88);
    EXPECT_EQ(pixel(250, 110), 88);
    EXPECT_EQ(pixel(249, 110), 7);
    EXPECT_EQ(drawn(), [] {
        int n = 0;
        for (int y = 90; y <= 110; ++y) n += std::min(319, 250 + (y - 90) * 150 / 20) - 250 + 1;
        return n;
    }());
}

TEST_F(MeshTest, ShadeTablesOfOneValueGiveSilhouettes)
{
    const OwnedMesh sphere = make_sphere(10, 19, 2.0);
    for (uint8_t value : {uint8_t{0}, uint8_t{255}}) {
        SetUp();
        render3d::matrix_identity();
        render3d::matrix_translate(0.0f, 0.0f, -19.0f);
        render3d::matrix_rotate_y(0.4f);
        std::array<uint8_t, 256> flat{};
        flat.fill(value);
        draw(sphere, flat);
        EXPECT_EQ(pixel(160, 100), value);
        // Radius 2 at 19 units: about 63 pixels; everything drawn is the one value.
        EXPECT_GT(drawn(), 9000);
        EXPECT_TRUE(std::all_of(target.begin(), target.end(), [&](uint8_t v) { return v == 7 || v == value; }));
    }
}

TEST_F(MeshTest, ClosedMeshShowsItsNearSideWithoutHoles)
{
    render3d::matrix_identity();
    render3d::matrix_translate(0.0f, 0.0f, -19.0f);
    render3d::matrix_rotate_x(0.3f);
    draw(make_sphere(10, 19, 2.0));
    // The near surface: depth about -17 units at the centre, not the far side at -21.
    EXPECT_GT(depth(160, 100), -18 * 65536);
    EXPECT_LT(depth(160, 100), -16 * 65536);
    for (int y = 100 - 50; y <= 100 + 50; ++y)
        for (int x = 160 - 50; x <= 160 + 50; ++x)
            if ((x - 160) * (x - 160) + (y - 100) * (y - 100) < 50 * 50) {
                ASSERT_NE(pixel(x, y), 7) << x << "," << y;
            }
}

TEST_F(MeshTest, VertexAtDepthZeroSkipsItsFacesOnly)
{
    render3d::matrix_identity();
    // Face 0 uses a vertex at z' = 0; face 1 is an ordinary face at -9.375 units.
    const OwnedMesh mesh = make_mesh({{0, 0, 0}, {65536, 0, 0}, {0, 65536, 0},
                                      {-10240, -10240, plane_z}, {10240, -10240, plane_z}, {0, 10240, plane_z}},
                                     {{0, 1, 2}, {3, 4, 5}});
    draw(mesh);
    EXPECT_EQ(pixel(160, 100), 88);
    EXPECT_EQ(drawn(), [&] {
        SetUp();
        render3d::matrix_identity();
        draw(make_mesh({{-10240, -10240, plane_z}, {10240, -10240, plane_z}, {0, 10240, plane_z}}, {{0, 1, 2}}));
        return drawn();
    }());
}

TEST_F(MeshTest, MeshOverAThousandVerticesIsRefused)
{
    std::vector<Vertex> vertices(1001, Vertex{0, 0, 0});
    vertices[0] = at(100, 50);
    vertices[1] = at(100, 150);
    vertices[2] = at(200, 150);
    draw(make_mesh(vertices, {{0, 1, 2}}));
    EXPECT_EQ(drawn(), 0);
    vertices.resize(1000);
    draw(make_mesh(vertices, {{0, 1, 2}}));
    EXPECT_GT(drawn(), 0);
}

TEST_F(MeshTest, FaceIndexOutsideTheMeshIsSkipped)
{
    draw(make_mesh({at(100, 50), at(100, 150), at(200, 150)}, {{0, 1, 3}, {0, 1, -1}}));
    EXPECT_EQ(drawn(), 0);
}

TEST(MeshView, ReadsCountsAndRejectsShortRecords)
{
    const OwnedMesh mesh = make_mesh({{1, 2, 3}, {4, 5, 6}}, {{0, 1, 1}});
    const render3d::Mesh view = mesh.view();
    EXPECT_EQ(view.vertex_count, 2);
    EXPECT_EQ(view.face_count, 1);
    EXPECT_EQ(view.vertices[3], 4);
    EXPECT_EQ(view.faces[1], 1);
    // 8 + 12 x (N + F) bytes; one byte less is too short.
    EXPECT_EQ(mesh.words.size() * 4, 8u + 12u * 3u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(mesh.words.data());
    EXPECT_EQ(render3d::mesh_view({bytes, mesh.words.size() * 4 - 1}).vertex_count, 0);
    EXPECT_EQ(render3d::mesh_view({bytes, 4}).vertex_count, 0);
}

TEST(DepthBuffer, ClearSetsEveryEntryToFar)
{
    auto& z = render3d::render_state.zbuffer;
    for (std::size_t i = 0; i < z.size(); ++i) z[i] = static_cast<int32_t>(i * 7 + 1);
    render3d::zbuffer_clear();
    std::size_t wrong = 0;
    for (int32_t v : z) wrong += v != render3d::zbuffer_far;
    EXPECT_EQ(wrong, 0u);
}

}  // namespace
