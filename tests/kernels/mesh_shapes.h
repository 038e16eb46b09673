// Meshes for the rasteriser's tests: the demo's spike ball in native order, random meshes, and
// meshes of triangles given by the screen pixels their corners project to.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "assets/catalog.h"
#include "render3d/mesh.h"

namespace mesh_shapes {

// The spike ball's record in native words, whether or not start-up has yet turned its stored
// big-endian words round in place (the first word, 192 vertices, tells).
inline std::vector<int32_t> spike_ball()
{
    std::vector<int32_t> words(assets::spike_ball_mesh_size / 4);
    std::memcpy(words.data(), assets::spike_ball_mesh, words.size() * 4);
    if (words[0] == 192) return words;
    for (size_t i = 0; i < words.size(); ++i) {
        const uint8_t* b = assets::spike_ball_mesh + 4 * i;
        words[i] = static_cast<int32_t>(uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3]);
    }
    return words;
}

inline render3d::Mesh view(const std::vector<int32_t>& words)
{
    return render3d::mesh_view({reinterpret_cast<const uint8_t*>(words.data()), words.size() * 4});
}

// A mesh record in words: n vertices in 16.16, then faces (some with indices outside the mesh).
inline std::vector<int32_t> random_mesh(std::mt19937& rng, int32_t n, int32_t f, int32_t extent)
{
    std::vector<int32_t> w;
    w.push_back(n);
    for (int32_t i = 0; i < 3 * n; ++i) w.push_back(static_cast<int32_t>(rng() % (2 * extent + 1)) - extent);
    w.push_back(f);
    for (int32_t i = 0; i < 3 * f; ++i) w.push_back(static_cast<int32_t>(rng() % (n + 2)));
    return w;
}

// A vertex that the identity transform puts exactly on screen pixel (sx, sy) at depth -600 * m
// (m up to a few hundred keeps the coordinates within the mesh limits): x' * 600 / |z'| = (sx - 160) exactly.
inline std::array<int32_t, 3> on_pixel(int32_t sx, int32_t sy, int32_t m)
{
    return {(sx - 160) * m, (100 - sy) * m, -600 * m};
}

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
    // The face in all three rotations (each edge walked first once) and both windings.
    void add_every_way(std::array<int32_t, 3> a, std::array<int32_t, 3> b, std::array<int32_t, 3> c)
    {
        const std::array<int32_t, 3> v[3] = {a, b, c};
        for (int32_t r = 0; r < 3; ++r) {
            add(v[r], v[(r + 1) % 3], v[(r + 2) % 3]);
            add(v[r], v[(r + 2) % 3], v[(r + 1) % 3]);
        }
    }
    render3d::Mesh view() const { return mesh_shapes::view(words); }
};

// Screen corners (x0, y0, x1, y1, x2, y2) found by search over the rounded edge steps: tall thin
// faces whose two edges out of the top corner have the same x step although the corners are not
// in line, so they share x on every row down to the middle one; and faces whose edges into the
// bottom corner come apart below the middle row and meet again at exactly one x on the last row,
// or meet on the first row below the middle one and part.
constexpr int32_t meeting_edges[][6] = {
    {94, -298, 102, 17, 105, 135}, {37, -85, 56, 243, 60, 312}, {235, -231, 240, 31, 247, 398},
    {119, -324, 92, 32, 76, 243}, {158, -284, 134, 32, 172, 185}, {123, 142, 150, 158, 129, 174},
    {142, -109, 136, -2, 156, 192}, {323, -230, 344, 58, 311, 154}, {307, -204, 343, -106, 305, 145},
    {14, 24, 157, 25, 170, 93}, {95, 40, 98, 71, 135, 199}, {292, 24, 201, 97, 102, 103},
    {78, -1150, 80, -59, 81, 1}, {262, -1338, 263, -50, 264, 1}};

}  // namespace mesh_shapes
