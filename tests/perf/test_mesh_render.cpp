// The 3D rasteriser as first written, one division per edge and per span and one pixel at a time:
// the reference the renderer's output must match byte for byte, depth buffer included.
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
#include "base/wrapping.h"
#include "render3d/matrix.h"
#include "render3d/mesh.h"
#include "scenes/gallery.h"
#include "scenes/panorama.h"

namespace plain {

using namespace render3d;

// The renderer's state as first laid out: separate columns for the projected vertices.
struct PlainState {
    std::array<int32_t, render3d::frame_width * render3d::frame_height> zbuffer{};
    std::array<int32_t, max_mesh_vertices> projected_x{}, projected_y{}, projected_z{};
    std::array<int32_t, render3d::frame_height> span_left_x{}, span_right_x{}, span_left_z{}, span_right_z{};
};
PlainState plain_state;

using base::wadd;
using base::wmul;
using base::wsub;
// One transform term: p / 4096 rounded toward zero.
inline int32_t term(int32_t coordinate, int32_t element)
{
    return fixed_div4096(wmul(coordinate, element));
}
// Division that cannot trap: a zero divisor or INT_MIN / -1 only arise outside the mesh limits.
inline int32_t safe_div(int32_t a, int32_t b)
{  // the division operator itself
    if (b == 0) return 0;
    if (b == -1) return wsub(0, a);
    return a / b;
}

constexpr int32_t empty_left = 100000000;
constexpr int32_t empty_right = -100000000;
constexpr int32_t last_x16 = 320 * 65536 - 1;      // 20971519
constexpr int32_t last_column_x16 = 319 * 65536;   // 20905984
constexpr int32_t invalid_depth = 0;               // marks a vertex the projection cannot take

// Walks one edge through the span table (rows ys..ye, both ends included).
void walk_edge(PlainState& st, int32_t xa, int32_t ya, int32_t za, int32_t xb, int32_t yb, int32_t zb)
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
    const int32_t last = std::min(ye, render3d::frame_height - 1);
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

void fill_row(PlainState& st, int32_t y, std::span<uint8_t> target, ShadeTable shade)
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
    int32_t* depth = st.zbuffer.data() + y * render3d::frame_width;
    uint8_t* pixels = target.data() + y * render3d::frame_width;
    for (int32_t c = xl; c <= xr; ++c) {
        if (z > depth[c]) {
            pixels[c] = shade[static_cast<uint32_t>(wsub(0, z) >> 10) & 255u];
            depth[c] = z;
        }
        z = wadd(z, step);
    }
}


void plain_mesh_render(const Mesh& mesh, std::span<uint8_t> target, ShadeTable shade)
{
    PlainState& st = plain_state;
    const int32_t n = mesh.vertex_count;
    if (n < 0 || n > max_mesh_vertices || target.size() < render3d::frame_width * render3d::frame_height) return;
    const FixedMatrix& m = render3d::current_matrix();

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
        if (top > render3d::frame_height - 1 || bottom < 0) continue;
        top = std::max(top, 0);
        bottom = std::min(bottom, render3d::frame_height - 1);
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


}  // namespace plain

namespace {

using namespace render3d;

// A mesh record in words: n vertices in 16.16, then faces (some with indices outside the mesh).
std::vector<int32_t> random_mesh(std::mt19937& rng, int32_t n, int32_t f, int32_t extent)
{
    std::vector<int32_t> w;
    w.push_back(n);
    for (int32_t i = 0; i < 3 * n; ++i) w.push_back(static_cast<int32_t>(rng() % (2 * extent + 1)) - extent);
    w.push_back(f);
    for (int32_t i = 0; i < 3 * f; ++i) w.push_back(static_cast<int32_t>(rng() % (n + 2)));
    return w;
}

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
    std::vector<int32_t> ball(assets::spike_ball_mesh_size / 4);
    for (size_t i = 0; i < ball.size(); ++i) {
        const uint8_t* b = assets::spike_ball_mesh + 4 * i;
        ball[i] = static_cast<int32_t>(uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3]);
    }
    std::vector<std::vector<int32_t>> meshes = {ball};
    for (int32_t k = 0; k < 6; ++k) meshes.push_back(random_mesh(rng, 40 + k * 30, 60 + k * 50, 65536 * (1 + k)));
    uint8_t shade_bytes[256];
    for (auto& s : shade_bytes) s = static_cast<uint8_t>(rng());
    const ShadeTable shade(shade_bytes, 256);
    auto target = std::make_unique<uint8_t[]>(64000);
    auto want = std::make_unique<uint8_t[]>(64000);
    int64_t drawn = 0;  // depths the reference wrote, so that the comparison is not of empty frames
    for (const auto& words : meshes) {
        const Mesh mesh = mesh_view({reinterpret_cast<const uint8_t*>(words.data()), words.size() * 4});
        ASSERT_GT(mesh.face_count, 0);
        for (float distance : {-3.0f, -6.0f, -20.0f, -0.5f, 0.0f, 2.0f}) {
            place(rng, distance);
            for (int32_t i = 0; i < 64000; ++i) target[i] = want[i] = static_cast<uint8_t>(rng());
            zbuffer_clear();
            // Some depths already nearer than anything, as after an earlier mesh.
            for (int32_t i = 0; i < 64000; i += 7) render_state.zbuffer[i] = static_cast<int32_t>(rng()) >> 4;
            plain::plain_state.zbuffer = render_state.zbuffer;
            mesh_render(mesh, {target.get(), 64000}, shade);
            plain::plain_mesh_render(mesh, {want.get(), 64000}, shade);
            int32_t wrong = 0;
            for (int32_t i = 0; i < 64000; ++i) wrong += target[i] != want[i];
            ASSERT_EQ(wrong, 0) << "pixels, distance " << distance;
            ASSERT_TRUE(render_state.zbuffer == plain::plain_state.zbuffer) << "depths, distance " << distance;
            for (int32_t i = 0; i < 64000; ++i) drawn += plain::plain_state.zbuffer[i] > zbuffer_far && i % 7 != 0;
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
        plain::plain_state.zbuffer = render_state.zbuffer;
        plain::plain_state.span_left_x = render_state.span_left_x;
        plain::plain_state.span_right_x = render_state.span_right_x;
        plain::plain_state.span_left_z = render_state.span_left_z;
        plain::plain_state.span_right_z = render_state.span_right_z;
        fast.assign(64000, 0);
        plain_frame.assign(64000, 0);
        for (int32_t i = 0; i < 64000; ++i) fast[i] = plain_frame[i] = static_cast<uint8_t>(i * 7);
        for (int32_t k = 0; k < 256; ++k) shade_bytes[k] = static_cast<uint8_t>(rng());
    }
    void clear()
    {
        zbuffer_clear();
        plain::plain_state.zbuffer = render_state.zbuffer;
    }
    // Draws with both; false (and a failure naming what differs) when they disagree.
    bool draw(const Mesh& mesh, const std::string& what)
    {
        const ShadeTable shade(shade_bytes.data(), 256);
        mesh_render(mesh, fast, shade);
        plain::plain_mesh_render(mesh, plain_frame, shade);
        int32_t pixels = 0, depths = 0, spans = 0;
        for (int32_t i = 0; i < 64000; ++i) {
            pixels += fast[i] != plain_frame[i];
            depths += render_state.zbuffer[i] != plain::plain_state.zbuffer[i];
        }
        const plain::PlainState& p = plain::plain_state;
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
    std::array<uint8_t, 256> shade_bytes{};
};

// A vertex that the identity transform puts exactly on screen pixel (sx, sy) at depth -600 * m
// (m up to a few hundred keeps the coordinates within the mesh limits): x' * 600 / |z'| = (sx - 160) exactly.
std::array<int32_t, 3> on_pixel(int32_t sx, int32_t sy, int32_t m) { return {(sx - 160) * m, (100 - sy) * m, -600 * m}; }

// One mesh of triangles given by screen corners, each face as listed.
struct Triangles {
    std::vector<int32_t> words{0, 0};
    void add(std::array<int32_t, 3> a, std::array<int32_t, 3> b, std::array<int32_t, 3> c)
    {
        std::vector<int32_t> v(words.begin() + 1, words.begin() + 1 + 3 * words[0]);
        std::vector<int32_t> f(words.begin() + 2 + 3 * words[0], words.end());
        const int32_t n = words[0];
        for (const auto& p : {a, b, c}) v.insert(v.end(), p.begin(), p.end());
        f.insert(f.end(), {n, n + 1, n + 2});
        words.assign(1, n + 3);
        words.insert(words.end(), v.begin(), v.end());
        words.push_back(static_cast<int32_t>(f.size() / 3));
        words.insert(words.end(), f.begin(), f.end());
    }
    Mesh view() const { return mesh_view({reinterpret_cast<const uint8_t*>(words.data()), words.size() * 4}); }
};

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
    // Found by search over the rounded steps: tall thin faces whose two edges out of the top
    // corner have the same x step although the corners are not in line, so they share x on
    // every row down to the middle one; and faces whose edges into the bottom corner come apart
    // below the middle row and meet again at exactly one x on the last row, or meet on the
    // first row below the middle one and part.
    const int32_t corners[][6] = {
        {94, -298, 102, 17, 105, 135}, {37, -85, 56, 243, 60, 312}, {235, -231, 240, 31, 247, 398},
        {119, -324, 92, 32, 76, 243}, {158, -284, 134, 32, 172, 185}, {123, 142, 150, 158, 129, 174},
        {142, -109, 136, -2, 156, 192}, {323, -230, 344, 58, 311, 154}, {307, -204, 343, -106, 305, 145},
        {14, 24, 157, 25, 170, 93}, {95, 40, 98, 71, 135, 199}, {292, 24, 201, 97, 102, 103},
        {78, -1150, 80, -59, 81, 1}, {262, -1338, 263, -50, 264, 1}};
    for (const auto& original : corners) {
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
    std::vector<int32_t> ball(assets::spike_ball_mesh_size / 4);
    for (size_t i = 0; i < ball.size(); ++i) {
        const uint8_t* b = assets::spike_ball_mesh + 4 * i;
        ball[i] = static_cast<int32_t>(uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3]);
    }
    const Mesh mesh = mesh_view({reinterpret_cast<const uint8_t*>(ball.data()), ball.size() * 4});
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
