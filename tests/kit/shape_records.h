// Shape records written out in code, for the loader's, the importer's and the benchmarks' inputs:
// a regular octagon and the winged figure, as vertex lists and the triangles over them.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace shape_records {

struct Vertex {
    int16_t x;
    int16_t y;
};
struct Primitive {
    uint8_t colour;
    std::vector<Vertex> vertices;
    std::vector<std::array<int, 3>> triangles;  // indices into vertices
};

inline const std::array<std::array<uint8_t, 3>, 32> palette = {{
    {0, 0, 0}, {0, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 255, 255}, {255, 0, 0}, {255, 0, 255},
    {255, 255, 0}, {255, 255, 255}, {0, 0, 142}, {0, 0, 175}, {0, 0, 209}, {135, 206, 255},
    {0, 142, 0}, {0, 175, 0}, {0, 209, 0}, {0, 142, 142}, {0, 175, 175}, {0, 209, 209},
    {142, 0, 0}, {175, 0, 0}, {209, 0, 0}, {142, 0, 142}, {175, 0, 175}, {209, 0, 209},
    {127, 48, 0}, {160, 63, 0}, {191, 96, 0}, {255, 127, 127}, {255, 160, 160},
    {255, 191, 191}, {255, 224, 224},
}};

inline const std::vector<Primitive> octagon = {
    {1,
     {{11299, -11865}, {16384, -402}, {11864, 11299}, {401, 16384}, {-11300, 11864}, {-16384, 401},
      {-11865, -11300}, {-402, -16384}},
     {{{0, 1, 2}}, {{2, 3, 4}}, {{4, 5, 6}}, {{6, 7, 0}}, {{0, 2, 4}}, {{4, 6, 0}}}},
};

inline const std::vector<Primitive> winged = {
    {1,
     {{-9450, -4033}, {-3003, -7310}, {2397, -5546}, {2470, 5041}, {-2644, 7309}, {-9198, 3528}},
     {{{0, 1, 2}}, {{2, 3, 4}}, {{4, 5, 0}}, {{0, 2, 4}}}},
    {1,
     {{-1132, 16384}, {-4156, 504}, {-1384, -16384}, {-376, -2269}, {9203, -3277}, {-123, -252},
      {9455, 3528}, {-628, 2268}},
     {{{0, 1, 2}}, {{3, 4, 5}}, {{5, 6, 7}}, {{7, 0, 2}}, {{3, 5, 7}}, {{7, 2, 3}}}},
};

// The record bytes: palette count, colour triples, then per primitive colour, triangle count and
// the triangles' vertices as big-endian 16-bit x, y; 255 at the end.
inline std::vector<uint8_t> record(const std::vector<Primitive>& primitives)
{
    std::vector<uint8_t> bytes;
    bytes.push_back(static_cast<uint8_t>(palette.size()));
    for (const auto& c : palette) bytes.insert(bytes.end(), c.begin(), c.end());
    auto put16 = [&](int16_t v) {
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) & 0xff));
    };
    for (const Primitive& p : primitives) {
        bytes.push_back(p.colour);
        bytes.push_back(static_cast<uint8_t>(p.triangles.size()));
        for (const auto& t : p.triangles)
            for (int i : t) {
                put16(p.vertices[i].x);
                put16(p.vertices[i].y);
            }
    }
    bytes.push_back(255);
    return bytes;
}

inline std::vector<uint8_t> octagon_record() { return record(octagon); }
inline std::vector<uint8_t> winged_record() { return record(winged); }

}  // namespace shape_records
