// Generates the palettes, the dust patterns, the two shape records and the spike ball mesh.
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "assets/gen/common.h"

using gen::Bytes;
using gen::V3;

namespace {

// ---- Palettes -------------------------------------------------------------------------------

constexpr std::array<int, 16> anchor_index = {0, 1, 2, 3, 8, 16, 32, 48, 64, 96, 128, 160, 192, 224, 240, 255};

// Monotone cubic (Fritsch-Carlson) through the anchors, rounded: exact at the anchors and
// never falling between them.
std::array<uint8_t, 256> monotone_curve(const std::array<int, 16>& value)
{
    // Fritsch-Carlson: d holds the secant slope of each of the 15 gaps; the blue curve, for
    // example, climbs from 6 at index 3 to 19 at index 8, a slope of 13 / 5 = 2.6.
    constexpr int n = 16;
    double d[n - 1], m[n];
    for (int k = 0; k < n - 1; ++k)
        d[k] = double(value[k + 1] - value[k]) / double(anchor_index[k + 1] - anchor_index[k]);
    m[0] = d[0];
    m[n - 1] = d[n - 2];
    // Interior tangents average the neighbouring slopes, but they are zero where the slope changes
    // sign or is zero, so the curve does not overshoot a peak or a flat run.
    for (int k = 1; k < n - 1; ++k) m[k] = (d[k - 1] * d[k] <= 0) ? 0 : (d[k - 1] + d[k]) / 2;
    for (int k = 0; k < n - 1; ++k) {
        // A flat gap needs flat tangents at both ends, or the cubic would bulge out of it.
        if (d[k] == 0) {
            m[k] = m[k + 1] = 0;
            continue;
        }
        double a = m[k] / d[k], b = m[k + 1] / d[k], s = a * a + b * b;
        // If the tangent ratios a and b lie outside the circle of radius 3, both are scaled back
        // onto it; inside that circle the cubic cannot fall within the gap.
        if (s > 9) {
            double t = 3 / std::sqrt(s);
            m[k] = t * a * d[k];
            m[k + 1] = t * b * d[k];
        }
    }
    std::array<uint8_t, 256> out{};
    for (int k = 0; k < n - 1; ++k) {
        int i0 = anchor_index[k], i1 = anchor_index[k + 1];
        double h = i1 - i0;
        // Each gap is evaluated on i0..i1 inclusive, so a shared anchor is written twice with the
        // same value; the Hermite basis gives value[k] at t = 0 and value[k + 1] at t = 1.
        for (int i = i0; i <= i1; ++i) {
            double t = (i - i0) / h, t2 = t * t, t3 = t2 * t;
            double v = (2 * t3 - 3 * t2 + 1) * value[k] + (t3 - 2 * t2 + t) * h * m[k] +
                       (-2 * t3 + 3 * t2) * value[k + 1] + (t3 - t2) * h * m[k + 1];
            out[i] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
        }
    }
    // Rounding keeps the order only up to a tie; enforce it.
    for (int i = 1; i < 256; ++i) out[i] = std::max(out[i], out[i - 1]);
    return out;
}

Bytes palette(const std::array<uint8_t, 256>* r, const std::array<uint8_t, 256>* g,
              const std::array<uint8_t, 256>* b)
{
    // 768 bytes: 256 RGB triples in index order.
    Bytes p(768);
    for (int i = 0; i < 256; ++i) {
        // A channel with no curve gets a ramp one step behind the index: 0 for indices 0 and 1,
        // then i - 1, up to 254 at index 255.
        uint8_t base = static_cast<uint8_t>(std::max(i - 1, 0));
        p[3 * i + 0] = r ? (*r)[i] : base;
        p[3 * i + 1] = g ? (*g)[i] : base;
        p[3 * i + 2] = b ? (*b)[i] : base;
    }
    return p;
}

void write_palettes(const std::string& out)
{
    auto blue = monotone_curve({0, 0, 3, 6, 19, 40, 78, 106, 122, 136, 146, 165, 193, 224, 240, 255});
    auto bright = monotone_curve({0, 0, 6, 10, 39, 85, 149, 185, 204, 223, 233, 240, 245, 250, 252, 255});
    auto green = monotone_curve({0, 0, 2, 4, 11, 23, 47, 68, 85, 112, 135, 161, 191, 223, 239, 254});
    auto red = monotone_curve({0, 0, 2, 4, 14, 29, 58, 82, 101, 128, 150, 170, 194, 223, 239, 255});
    auto sepia_g = monotone_curve({0, 0, 1, 2, 4, 9, 18, 28, 39, 69, 108, 149, 188, 222, 239, 254});
    auto sepia_b = monotone_curve({0, 0, 1, 1, 2, 4, 8, 13, 18, 39, 85, 142, 187, 223, 239, 254});
    gen::write_asset(out, "palette_blue", palette(nullptr, nullptr, &blue));
    // bright fills all three channels; the other palettes raise one or two channels above the grey
    // ramp, and white is 255 throughout.
    gen::write_asset(out, "palette_bright", palette(&bright, &bright, &bright));
    gen::write_asset(out, "palette_grey", palette(nullptr, nullptr, nullptr));
    gen::write_asset(out, "palette_green", palette(nullptr, &green, nullptr));
    gen::write_asset(out, "palette_red", palette(&red, nullptr, nullptr));
    gen::write_asset(out, "palette_white", Bytes(768, 255));
    gen::write_asset(out, "palette_sepia", palette(nullptr, &sepia_g, &sepia_b));
}

// ---- Dust patterns ----------------------------------------------------------------------------

void write_dust(const std::string& out)
{
    // A 4 x 4 pattern, four characters per row, stored as the characters themselves (space or x):
    // 16 bytes.
    const char* streak = "   x"
                         "  x "
                         " x  "
                         "x   ";
    // Four columns by six rows: 24 bytes.
    const char* drop = "   x"
                       "   x"
                       "  x "
                       " xx "
                       "xx  "
                       "xx  ";
    gen::write_asset(out, "streak_pattern", Bytes(streak, streak + 16));
    gen::write_asset(out, "drop_pattern", Bytes(drop, drop + 24));
}

// ---- Shape records ----------------------------------------------------------------------------

constexpr uint8_t shape_palette[32][3] = {
    {0, 0, 0},       {0, 0, 0},       {0, 0, 255},     {0, 255, 0},     {0, 255, 255},
    {255, 0, 0},     {255, 0, 255},   {255, 255, 0},   {255, 255, 255}, {0, 0, 142},
    {0, 0, 175},     {0, 0, 209},     {135, 206, 255}, {0, 142, 0},     {0, 175, 0},
    {0, 209, 0},     {0, 142, 142},   {0, 175, 175},   {0, 209, 209},   {142, 0, 0},
    {175, 0, 0},     {209, 0, 0},     {142, 0, 142},   {175, 0, 175},   {209, 0, 209},
    {127, 48, 0},    {160, 63, 0},    {191, 96, 0},    {255, 127, 127}, {255, 160, 160},
    {255, 191, 191}, {255, 224, 224}};

struct Primitive {
    uint8_t colour;
    std::vector<std::pair<int, int>> vertices;
    std::vector<std::array<int, 3>> triangles;
};

// Layout: a count byte of 32 and the 32 RGB triples, then for each primitive a colour byte, a
// triangle-count byte and three vertices per triangle, each as two big-endian 16-bit coordinates;
// 255 closes the record. The octagon's record is 1 + 96 + 2 + 6 x 12 + 1 = 172 bytes.
Bytes shape_record(const std::vector<Primitive>& prims)
{
    Bytes b;
    b.push_back(32);
    for (const auto& c : shape_palette) b.insert(b.end(), c, c + 3);
    for (const Primitive& p : prims) {
        b.push_back(p.colour);
        // One byte, so a primitive holds at most 255 triangles.
        b.push_back(static_cast<uint8_t>(p.triangles.size()));
        for (const auto& t : p.triangles)
            for (int k : t) {
                for (int c : {p.vertices[k].first, p.vertices[k].second}) {
                    // A negative coordinate becomes its two's-complement 16-bit pattern, e.g. -402
                    // gives 0xFE6E.
                    uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(c));
                    b.push_back(static_cast<uint8_t>(u >> 8));
                    b.push_back(static_cast<uint8_t>(u & 0xff));
                }
            }
    }
    b.push_back(255);
    return b;
}

void write_shapes(const std::string& out)
{
    // Triangle indices refer to positions in the vertex list; four triangles cut off alternate
    // corners and two fill the square that remains.
    Primitive octagon{1,
                      {{11299, -11865}, {16384, -402}, {11864, 11299}, {401, 16384},
                       {-11300, 11864}, {-16384, 401}, {-11865, -11300}, {-402, -16384}},
                      {{0, 1, 2}, {2, 3, 4}, {4, 5, 6}, {6, 7, 0}, {0, 2, 4}, {4, 6, 0}}};
    Primitive body{1,
                   {{-9450, -4033}, {-3003, -7310}, {2397, -5546}, {2470, 5041}, {-2644, 7309}, {-9198, 3528}},
                   {{0, 1, 2}, {2, 3, 4}, {4, 5, 0}, {0, 2, 4}}};
    Primitive wings{1,
                    {{-1132, 16384}, {-4156, 504}, {-1384, -16384}, {-376, -2269}, {9203, -3277},
                     {-123, -252}, {9455, 3528}, {-628, 2268}},
                    {{0, 1, 2}, {3, 4, 5}, {5, 6, 7}, {7, 0, 2}, {3, 5, 7}, {7, 2, 3}}};
    gen::write_asset(out, "octagon_shape", shape_record({octagon}));
    // With two primitives, the winged record is 1 + 96 + (2 + 4 x 12) + (2 + 6 x 12) + 1 = 222
    // bytes.
    gen::write_asset(out, "winged_shape", shape_record({body, wings}));
}

// ---- Spike ball -------------------------------------------------------------------------------

// A twice-subdivided icosahedron (162 vertices, 320 faces) with 30 evenly spread faces raised
// into pyramids: each spike adds one apex and turns one face into three, giving 192 and 380.
void write_spike_ball(const std::string& out)
{
    constexpr double radius = 1.75;
    constexpr double spike_reach = 5.34;
    const double t = (1 + std::sqrt(5.0)) / 2;
    // The 12 corners of an icosahedron are the cyclic permutations of (0, +-1, +-t), where t is
    // the golden ratio; after normalising they lie on the unit sphere.
    std::vector<V3> v = {{-1, t, 0}, {1, t, 0},   {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                         {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (V3& p : v) p = gen::normalize(p);
    std::vector<std::array<int, 3>> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                         {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                         {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                         {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (int level = 0; level < 2; ++level) {
        // Keyed by the ordered index pair, so the two faces that share an edge get one midpoint
        // vertex: 12 -> 42 -> 162 vertices rather than one copy per face. The map starts empty at
        // each level.
        std::map<std::pair<int, int>, int> mid;
        auto midpoint = [&](int a, int b) {
            auto key = std::minmax(a, b);
            auto it = mid.find(key);
            if (it != mid.end()) return it->second;
            // Each midpoint is pushed back out onto the unit sphere.
            v.push_back(gen::normalize(v[a] + v[b]));
            int id = static_cast<int>(v.size()) - 1;
            mid[key] = id;
            return id;
        };
        std::vector<std::array<int, 3>> nf;
        for (auto [a, b, c] : f) {
            int ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
            // Each face becomes three corner triangles and a middle one, all wound like their
            // parent.
            nf.push_back({a, ab, ca});
            nf.push_back({b, bc, ab});
            nf.push_back({c, ca, bc});
            nf.push_back({ab, bc, ca});
        }
        f = nf;
    }
    // Faces are wound with outward normals; check on the first one and flip all if not.
    {
        V3 a = v[f[0][0]], b = v[f[0][1]], c = v[f[0][2]];
        // If the first face's normal points toward the centre, every face is reversed; this holds
        // only when all faces share the first face's winding.
        if (gen::dot(gen::cross(b - a, c - a), a) < 0)
            for (auto& tri : f) std::swap(tri[1], tri[2]);
    }
    auto centroid_dir = [&](const std::array<int, 3>& tri) {
        return gen::normalize(v[tri[0]] + v[tri[1]] + v[tri[2]]);
    };
    // Farthest-point choice of 30 faces, starting from the face nearest the top.
    std::vector<int> chosen;
    // nearest[k] is the distance from face k's direction to the closest face chosen so far; a
    // chosen face drops to 0, so it is never picked twice.
    std::vector<double> nearest(f.size(), 1e9);
    int first = 0;
    for (size_t k = 0; k < f.size(); ++k)
        if (centroid_dir(f[k]).y > centroid_dir(f[first]).y) first = static_cast<int>(k);
    chosen.push_back(first);
    while (chosen.size() < 30) {
        V3 last = centroid_dir(f[chosen.back()]);
        int best = -1;
        double best_d = -1;
        for (size_t k = 0; k < f.size(); ++k) {
            double d = gen::length(centroid_dir(f[k]) - last);
            nearest[k] = std::min(nearest[k], d);
            // The 1e-12 margin lets the lower index win near-ties.
            if (nearest[k] > best_d + 1e-12) {
                best_d = nearest[k];
                best = static_cast<int>(k);
            }
        }
        chosen.push_back(best);
    }
    // The sphere is scaled to radius 1.75 before the apexes are added, so apexes at 5.34 stand
    // about three radii from the centre.
    for (V3& p : v) p = p * radius;
    std::vector<std::array<int, 3>> faces;
    std::vector<bool> spiked(f.size(), false);
    for (int k : chosen) spiked[k] = true;
    for (size_t k = 0; k < f.size(); ++k) {
        if (!spiked[k]) {
            faces.push_back(f[k]);
            continue;
        }
        V3 apex = centroid_dir(f[k]) * spike_reach;
        v.push_back(apex);
        int a = static_cast<int>(v.size()) - 1;
        auto [p, q, r] = f[k];
        // The three side faces keep the base's edge order p-q, q-r, r-p, so they face outward like
        // the face they replace.
        faces.push_back({p, q, a});
        faces.push_back({q, r, a});
        faces.push_back({r, p, a});
    }
    // Big-endian 32-bit words: start-up reverses them into native order.
    Bytes b;
    auto word = [&](int32_t w) {
        uint32_t u = static_cast<uint32_t>(w);
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(u >> s));
    };
    // Layout: vertex count, three 16.16 fixed-point coordinates per vertex, face count, three
    // indices per face: 4 + 192 x 12 + 4 + 380 x 12 = 6872 bytes.
    word(static_cast<int32_t>(v.size()));
    for (const V3& p : v)
        for (double c : {p.x, p.y, p.z}) word(static_cast<int32_t>(std::lround(c * 65536.0)));
    word(static_cast<int32_t>(faces.size()));
    for (const auto& tri : faces)
        for (int i : tri) word(i);
    gen::write_asset(out, "spike_ball_mesh", b);
}

}  // namespace

int main(int argc, char** argv)
{
    // A usage error exits with status 2, while write_asset's failures exit with 1.
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_basic OUTDIR\n");
        return 2;
    }
    std::string out = argv[1];
    write_palettes(out);
    write_dust(out);
    write_shapes(out);
    write_spike_ball(out);
    return 0;
}
