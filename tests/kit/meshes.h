// Meshes built in code for the renderer's tests and benchmarks.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "render3d/mesh.h"

namespace test_meshes {

struct Vertex {
    int32_t x, y, z;
};
struct Face {
    int32_t a, b, c;
};

// A mesh record in memory (native words), viewed as a Mesh.
struct OwnedMesh {
    std::vector<int32_t> words;
    render3d::Mesh view() const
    {
        return render3d::mesh_view({reinterpret_cast<const uint8_t*>(words.data()), words.size() * 4});
    }
};

inline OwnedMesh make_mesh(const std::vector<Vertex>& vertices, const std::vector<Face>& faces)
{
    OwnedMesh m;
    m.words.push_back(static_cast<int32_t>(vertices.size()));
    for (const Vertex& v : vertices) m.words.insert(m.words.end(), {v.x, v.y, v.z});
    m.words.push_back(static_cast<int32_t>(faces.size()));
    for (const Face& f : faces) m.words.insert(m.words.end(), {f.a, f.b, f.c});
    return m;
}

// A closed sphere of `rings` x `segments` + 2 vertices and 2 x rings x segments faces, wound
// counter-clockwise seen from outside. rings = 10, segments = 19 gives 192 vertices, 380 faces.
inline OwnedMesh make_sphere(int rings, int segments, double radius_units)
{
    std::vector<Vertex> vertices;
    std::vector<Face> faces;
    const double r = radius_units * 65536.0;
    const double pi = 3.14159265358979323846;
    vertices.push_back({0, static_cast<int32_t>(r), 0});  // north pole
    for (int i = 1; i <= rings; ++i) {
        const double theta = pi * i / (rings + 1);
        for (int j = 0; j < segments; ++j) {
            const double phi = 2 * pi * j / segments;
            vertices.push_back({static_cast<int32_t>(r * std::sin(theta) * std::cos(phi)),
                                static_cast<int32_t>(r * std::cos(theta)),
                                static_cast<int32_t>(-r * std::sin(theta) * std::sin(phi))});
        }
    }
    vertices.push_back({0, static_cast<int32_t>(-r), 0});  // south pole
    const int south = static_cast<int>(vertices.size()) - 1;
    auto ring = [&](int i, int j) { return 1 + (i - 1) * segments + (j % segments); };
    for (int j = 0; j < segments; ++j) faces.push_back({0, ring(1, j), ring(1, j + 1)});
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            faces.push_back({ring(i, j), ring(i + 1, j), ring(i + 1, j + 1)});
            faces.push_back({ring(i, j), ring(i + 1, j + 1), ring(i, j + 1)});
        }
    for (int j = 0; j < segments; ++j) faces.push_back({south, ring(rings, j + 1), ring(rings, j)});
    return make_mesh(vertices, faces);
}

}  // namespace test_meshes
