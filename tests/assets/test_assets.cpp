// Properties of the compiled-in assets: sizes, mesh topology and extents, lookup-map coverage and
// texture coordinates, the shares of black and clear pixels, seamless wrapping, palette anchors,
// the shape records' figures and the dust patterns.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "assets/catalog.h"

namespace {

// Looks the asset up by name and throws, with the name in the message, instead of handing back
// null; googletest reports the uncaught exception as a failure of the test that asked, so no test
// dereferences a missing entry.
const assets::AssetInfo& asset(const char* name)
{
    const assets::AssetInfo* a = assets::find_asset(name);
    if (!a) throw std::runtime_error(std::string("no asset ") + name);
    return *a;
}

// ---- Sizes --------------------------------------------------------------------------------------

TEST(AssetSizes, EveryAssetHasTheSizeOfItsFormat)
{
    // Sizes are in bytes at one byte per pixel: image is 64000, wide is 160000, band is 40960 and
    // texture is 65536.
    constexpr std::size_t image = 320 * 200, wide = 800 * 200, band = 512 * 80, texture = 256 * 256;
    // 64000 shade bytes plus 128000 bytes of two-byte indices gives 192000.
    constexpr std::size_t lookup_map = image + 2 * image;  // shade plane, then 16-bit texel indices
    // A sprite is 23520 bytes; a palette is 256 RGB triples, 768 bytes.
    constexpr std::size_t sprite = 196 * 120, palette = 256 * 3;
    // Two 4-byte counts make the 8, and each vertex or face is three 4-byte words; the spike ball
    // gives 8 + 12 * 572 = 6872.
    auto mesh = [](std::size_t vertices, std::size_t faces) { return 8 + 12 * (vertices + faces); };
    const std::pair<const char*, std::size_t> sizes[] = {
        {"band_texture_1", band},     {"still_image", image},       {"lookup_map_1", lookup_map},
        {"lookup_map_2", lookup_map}, {"map_texture", texture},     {"panorama_image", wide},
        {"panorama_mask", wide},      {"spike_ball_mesh", mesh(192, 380)}, {"band_texture_2", band},
        {"octagon_shape", 172},       {"lookup_map_3", lookup_map}, {"lookup_map_4", lookup_map},
        {"gallery_backdrop", image},  {"glyph_mesh_1", mesh(102, 204)}, {"glyph_mesh_2", mesh(24, 44)},
        {"glyph_mesh_3", mesh(60, 116)}, {"glyph_mesh_4", mesh(70, 136)}, {"gallery_overlay", image},
        {"sequence_image_1", image},  {"sequence_image_2", image},  {"sequence_image_3", image},
        {"sequence_sprite_1", sprite}, {"sequence_sprite_2", sprite}, {"sequence_sprite_3", sprite},
        {"winged_shape", 222},        {"lookup_map_5", lookup_map}, {"lookup_map_6", lookup_map},
        {"anim_texture_frames", 29 * texture}, {"scroll_texture", 256 * 1256}, {"streak_pattern", 4 * 4},
        {"drop_pattern", 4 * 6},      {"band_texture_3", band},     {"caption_strips", 26 * 320 * 24},
        {"palette_blue", palette},    {"palette_bright", palette},  {"palette_grey", palette},
        {"palette_green", palette},   {"palette_red", palette},     {"palette_white", palette},
        {"palette_sepia", palette},
        // The composed module: 1084 header bytes, 25 patterns of 1024 and its samples.
        {"module_data", 704624},
    };
    // Every name below must be found, and the counts must match, so each catalogue asset has a row
    // here as long as no name is repeated.
    EXPECT_EQ(assets::asset_count, std::size(sizes));
    for (auto [name, size] : sizes) {
        const assets::AssetInfo* a = assets::find_asset(name);
        // ASSERT stops this test at a missing name, before the size is read through a null
        // pointer.
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->size, size) << name;
        // Only the two assets that start-up converts in place are writable.
        EXPECT_EQ(a->writable, std::strcmp(name, "spike_ball_mesh") == 0 || std::strcmp(name, "module_data") == 0)
            << name;
    }
}

// ---- Meshes -------------------------------------------------------------------------------------

struct MeshData {
    int32_t n = 0, f = 0;
    std::vector<std::array<double, 3>> v;  // units
    std::vector<std::array<int32_t, 3>> faces;
};

// Layout: a vertex count, that many triples of 16.16 fixed-point coordinates, a face count, then
// that many triples of vertex indices, all 32-bit words in the byte order the caller names.
MeshData read_mesh(const assets::AssetInfo& a, bool big_endian)
{
    // word(i) reads the i-th 32-bit word; big-endian bytes 00 01 00 00 give 65536, which the
    // division below turns into 1.0.
    auto word = [&](std::size_t i) {
        const uint8_t* b = a.data + 4 * i;
        uint32_t u = big_endian ? (uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3])
                                : (uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0]);
        // Casting to signed lets negative coordinates and indices come out negative.
        return static_cast<int32_t>(u);
    };
    MeshData m;
    m.n = word(0);
    // w is the word cursor; after the vertex loop it stands at 1 + 3n, the face count, which is
    // word 577 for the spike ball's 192 vertices.
    std::size_t w = 1;
    for (int32_t i = 0; i < m.n; ++i, w += 3)
        m.v.push_back({word(w) / 65536.0, word(w + 1) / 65536.0, word(w + 2) / 65536.0});
    // The post-increment steps past the face count onto the first face's first index.
    m.f = word(w++);
    for (int32_t i = 0; i < m.f; ++i, w += 3) m.faces.push_back({word(w), word(w + 1), word(w + 2)});
    return m;
}

struct MeshCase {
    const char* name;
    bool big_endian;
    int32_t vertices, faces;
    double x0, x1, y0, y1, z0, z1;  // the extents each mesh was modelled to (the ball: its reach, in x1)
};

// The spike ball is the only big-endian mesh; only its x1 is used, as the reach, and its other
// extents are left at zero.
const MeshCase mesh_cases[] = {
    {"spike_ball_mesh", true, 192, 380, 0, 5.34, 0, 0, 0, 0},
    {"glyph_mesh_1", false, 102, 204, -1.155, 0.856, -0.8, 1.208, 0.008, 0.208},
    {"glyph_mesh_2", false, 24, 44, -0.242, 0.242, -0.786, 0.786, -0.1, 0.1},
    {"glyph_mesh_3", false, 60, 116, -0.393, 0.393, -1.04, 1.218, -0.1, 0.1},
    {"glyph_mesh_4", false, 70, 136, -0.677, 0.677, -0.788, 0.788, -0.1, 0.1},
};

// googletest calls this to print a failing parameter, so failures show the asset name rather than
// the struct's raw bytes.
void PrintTo(const MeshCase& c, std::ostream* os) { *os << c.name; }

class MeshAsset : public testing::TestWithParam<MeshCase> {};

TEST_P(MeshAsset, CountsExtentsAndClosedConsistentWinding)
{
    const MeshCase& c = GetParam();
    const assets::AssetInfo& a = asset(c.name);
    MeshData m = read_mesh(a, c.big_endian);
    ASSERT_EQ(m.n, c.vertices);
    ASSERT_EQ(m.f, c.faces);
    // Ties the stored byte size to the counts read from the data: 8 + 12 * (n + f).
    EXPECT_EQ(a.size, 8u + 12u * static_cast<std::size_t>(m.n + m.f));

    // The starting extremes lie beyond any coordinate that passes the magnitude check below, so
    // the first vertex always replaces them.
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9}, reach = 0;
    for (auto& p : m.v) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
            EXPECT_LT(std::fabs(p[k]), 8.0);
        }
        // Reach is the largest distance of any vertex from the origin.
        reach = std::max(reach, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
    }
    const double tol = 0.002;
    // The spike ball is judged by reach alone, because its table extents are zeros.
    if (std::strcmp(c.name, "spike_ball_mesh") == 0) {
        EXPECT_NEAR(reach, 5.34, tol);
    } else {
        EXPECT_NEAR(lo[0], c.x0, tol);
        EXPECT_NEAR(hi[0], c.x1, tol);
        EXPECT_NEAR(lo[1], c.y0, tol);
        EXPECT_NEAR(hi[1], c.y1, tol);
        EXPECT_NEAR(lo[2], c.z0, tol);
        EXPECT_NEAR(hi[2], c.z1, tol);
    }

    // Closed and consistently wound: every directed edge once, and its reverse once.
    std::map<std::pair<int, int>, int> edges;
    // Each face adds p · (q × r) / 6, the signed volume of the tetrahedron it forms with the
    // origin; for a closed mesh the sum is the enclosed volume wherever the origin lies.
    double volume = 0;
    for (auto& f : m.faces) {
        for (int k = 0; k < 3; ++k) {
            ASSERT_GE(f[k], 0);
            ASSERT_LT(f[k], m.n);
            // Directed edges are recorded in winding order; in a closed, consistently wound mesh
            // the neighbouring face walks the same edge the other way.
            edges[{f[k], f[(k + 1) % 3]}] += 1;
        }
        auto& p = m.v[f[0]];
        auto& q = m.v[f[1]];
        auto& r = m.v[f[2]];
        // (cx, cy, cz) is the cross product q × r.
        double cx = q[1] * r[2] - q[2] * r[1], cy = q[2] * r[0] - q[0] * r[2], cz = q[0] * r[1] - q[1] * r[0];
        volume += (p[0] * cx + p[1] * cy + p[2] * cz) / 6;
    }
    for (auto& [e, count] : edges) {
        EXPECT_EQ(count, 1) << c.name << " edge " << e.first << "-" << e.second << " used twice the same way";
        // A missing or doubled reverse edge means a hole or a face wound the other way.
        auto back = edges.find({e.second, e.first});
        EXPECT_TRUE(back != edges.end() && back->second == 1) << c.name << " open edge " << e.first << "-" << e.second;
    }
    // Counter-clockwise seen from outside: the enclosed volume comes out positive.
    EXPECT_GT(volume, 0.0) << c.name;
}

// The name generator turns each case into a test name such as
// Catalogue/MeshAsset.CountsExtentsAndClosedConsistentWinding/glyph_mesh_1; googletest accepts
// these names because they hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Catalogue, MeshAsset, testing::ValuesIn(mesh_cases),
                         [](const testing::TestParamInfo<MeshCase>& i) { return std::string(i.param.name); });

// ---- Lookup maps --------------------------------------------------------------------------------

class LookupMapAsset : public testing::TestWithParam<const char*> {};

// Reads pixel i's 16-bit index little-endian from after the 64000-byte shade plane; the low byte
// is used as u and the high byte as v, and 0xffff marks background.
uint16_t texel(const assets::AssetInfo& a, int i) { return static_cast<uint16_t>(a.data[64000 + 2 * i] | (a.data[64001 + 2 * i] << 8)); }

// Folds a difference on a coordinate that wraps at 256 into -128..128; a = 250, b = 3 gives -247,
// which becomes +9.
int wrapped_step(int a, int b)
{
    int d = b - a;
    if (d > 128) d -= 256;
    if (d < -128) d += 256;
    return d;
}

TEST_P(LookupMapAsset, BackgroundShareAndShadedBackground)
{
    const assets::AssetInfo& a = asset(GetParam());
    int background = 0, lit_background = 0;
    for (int i = 0; i < 64000; ++i)
        if (texel(a, i) == 0xffff) {
            ++background;
            if (a.data[i] > 0) ++lit_background;
        }
    // Between 20% and 70% of the view must be background.
    double share = background / 64000.0;
    EXPECT_GE(share, 0.20);
    EXPECT_LE(share, 0.70);
    // The shade plane renders the whole view, the background included.
    EXPECT_GT(lit_background, background / 2);
}

TEST_P(LookupMapAsset, TextureRunsRightAndDownWithoutSeams)
{
    const assets::AssetInfo& a = asset(GetParam());
    // Direction counters for u across and v down, plus the smooth neighbour pairs and the jumps
    // among them.
    int u_up = 0, u_down = 0, v_up = 0, v_down = 0, smooth_pairs = 0, seams = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            int i = y * 320 + x;
            uint16_t t = texel(a, i);
            // Background pixels have no texture coordinates to compare.
            if (t == 0xffff) continue;
            // Compares pixel i with its right neighbour (across) or its lower neighbour j,
            // skipping neighbours that are background.
            auto look = [&](int j, bool across) {
                uint16_t o = texel(a, j);
                if (o == 0xffff) return;
                int du = wrapped_step(t & 255, o & 255), dv = wrapped_step(t >> 8, o >> 8);
                // Only small steps vote on direction, so wraps and seams cannot swing the counts.
                if (std::abs(du) <= 8 && std::abs(dv) <= 8) {
                    if (across) {
                        if (du > 0) ++u_up;
                        if (du < 0) ++u_down;
                    } else {
                        if (dv > 0) ++v_up;
                        if (dv < 0) ++v_down;
                    }
                }
                // Within one smooth surface the shade barely changes; there the coordinates
                // must not jump either.
                if (std::abs(a.data[i] - a.data[j]) <= 2) {
                    ++smooth_pairs;
                    // A jump of more than 32 in either coordinate between same-shade neighbours
                    // counts as a seam.
                    if (std::abs(du) > 32 || std::abs(dv) > 32) ++seams;
                }
            };
            // The right neighbour is used only inside the row and the lower one only inside the
            // image, so no comparison wraps to the next row or runs off the end.
            if (x + 1 < 320) look(i + 1, true);
            if (y + 1 < 200) look(i + 320, false);
        }
    // u must rise at least three times as often as it falls from one column to the next.
    EXPECT_GT(u_up, 3 * u_down) << "u should grow from left to right";
    EXPECT_GT(v_up, 3 * v_down) << "v should grow from top to bottom";
    // ASSERT keeps the seam ratio from being judged on too few pairs.
    ASSERT_GT(smooth_pairs, 10000);
    // Fewer than 0.5% of smooth pairs may jump: 20000 pairs allow at most 99 seams.
    EXPECT_LT(seams, smooth_pairs / 200) << seams << " jumps in " << smooth_pairs << " smooth neighbours";
}

INSTANTIATE_TEST_SUITE_P(Catalogue, LookupMapAsset,
                         testing::Values("lookup_map_1", "lookup_map_2", "lookup_map_3", "lookup_map_4",
                                         "lookup_map_5", "lookup_map_6"));

// ---- Shares of black and clear pixels -----------------------------------------------------------

double share_of(const assets::AssetInfo& a, uint8_t value)
{
    // Fraction of every byte in the asset equal to value.
    return static_cast<double>(std::count(a.data, a.data + a.size, value)) / static_cast<double>(a.size);
}

TEST(GalleryOverlay, DarkBorderAroundAClearMiddle)
{
    const assets::AssetInfo& a = asset("gallery_overlay");
    // Value 255 counts as clear; about 57% of the overlay, within 2 points.
    EXPECT_NEAR(share_of(a, 255), 0.57, 0.02);
    // The middle is clear, the edge is border, and the border is dark.
    EXPECT_EQ(a.data[100 * 320 + 160], 255);
    // Sum and count cover only the non-clear border pixels.
    long sum = 0, n = 0;
    for (int i = 0; i < 64000; ++i)
        if (a.data[i] != 255) {
            sum += a.data[i];
            ++n;
        }
    // The top and bottom rows hold no clear pixel at all.
    for (int x = 0; x < 320; ++x) {
        EXPECT_NE(a.data[x], 255);
        EXPECT_NE(a.data[199 * 320 + x], 255);
    }
    // The average border value, in integer division, stays under 100.
    EXPECT_LT(sum / n, 100);
}

TEST(Sprites, LightArtworkOnBlack)
{
    for (const char* name : {"sequence_sprite_1", "sequence_sprite_2", "sequence_sprite_3"}) {
        const assets::AssetInfo& a = asset(name);
        // About three quarters of each sprite is black, within 8 points, and at least one value
        // exceeds 200.
        EXPECT_NEAR(share_of(a, 0), 0.75, 0.08) << name;
        EXPECT_GT(*std::max_element(a.data, a.data + a.size), 200) << name;
    }
}

TEST(ScrollTexture, BlackAboveAndBelowThePicture)
{
    const assets::AssetInfo& a = asset("scroll_texture");
    // Spot-checks the first and last rows of each margin, rows 0-255 above and 1000-1255 below, in
    // a 256-wide, 1256-row strip.
    for (int row : {0, 255, 1000, 1255})
        for (int x = 0; x < 256; ++x) ASSERT_EQ(a.data[row * 256 + x], 0) << "row " << row;
    EXPECT_TRUE(std::all_of(a.data, a.data + 256 * 256, [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(a.data + 1000 * 256, a.data + a.size, [](uint8_t v) { return v == 0; }));
    // The picture rows 256 to 999 must contain light values.
    EXPECT_GT(*std::max_element(a.data + 256 * 256, a.data + 1000 * 256), 200);
    EXPECT_GT(share_of(a, 0), 0.5);  // light artwork on black
}

// ---- Seamless wrapping --------------------------------------------------------------------------

// Mean difference between two columns.
double column_step(const uint8_t* p, int w, int h, int a, int b)
{
    // The image is row-major with width w, so p[y * w + a] is column a at row y.
    double d = 0;
    for (int y = 0; y < h; ++y) d += std::abs(p[y * w + a] - p[y * w + b]);
    return d / h;
}

// Across the wrap (last column to first) the picture changes about as much as between the
// neighbouring columns on either side of it; an unrelated join stands well above them.
void expect_wraps_across(const assets::AssetInfo& a, int w, int h)
{
    double near = 0;
    // Averages eight neighbouring-column steps: columns 0-1 to 3-4 at the left edge and the last
    // four pairs at the right.
    for (int k = 0; k < 4; ++k) near += column_step(a.data, w, h, k, k + 1) + column_step(a.data, w, h, w - 2 - k, w - 1 - k);
    near /= 8;
    double seam = column_step(a.data, w, h, w - 1, 0);
    // The allowance is 2.5 times the edge steps plus 3, so flat edges with near close to 0 still
    // allow a little difference; near = 4 allows a seam up to 13.
    EXPECT_LE(seam, 2.5 * near + 3.0) << a.name << ": seam " << seam << " against " << near;
}

void expect_wraps_down(const assets::AssetInfo& a, int w, int h)
{
    // The same measure taken down the picture: mean absolute difference between two whole rows.
    auto row_step = [&](int r, int q) {
        double d = 0;
        for (int x = 0; x < w; ++x) d += std::abs(a.data[r * w + x] - a.data[q * w + x]);
        return d / w;
    };
    double near = 0;
    for (int k = 0; k < 4; ++k) near += row_step(k, k + 1) + row_step(h - 2 - k, h - 1 - k);
    near /= 8;
    double seam = row_step(h - 1, 0);
    EXPECT_LE(seam, 2.5 * near + 3.0) << a.name << ": seam " << seam << " against " << near;
}

TEST(Wrapping, TilingAssetsHaveNoSeam)
{
    expect_wraps_across(asset("map_texture"), 256, 256);
    expect_wraps_down(asset("map_texture"), 256, 256);
    // Band textures are checked across only; their rows are not required to wrap.
    for (const char* band : {"band_texture_1", "band_texture_2", "band_texture_3"}) expect_wraps_across(asset(band), 512, 80);
    expect_wraps_across(asset("panorama_image"), 800, 200);
    expect_wraps_across(asset("panorama_mask"), 800, 200);
}

TEST(Wrapping, FilmLoopClosesOnItself)
{
    // 29 frames of 256 x 256, 65536 bytes each.
    const assets::AssetInfo& a = asset("anim_texture_frames");
    auto diff = [&](int f, int g) {
        double s = 0;
        for (int i = 0; i < 65536; ++i) s += std::abs(a.data[f * 65536 + i] - a.data[g * 65536 + i]);
        return s / 65536;
    };
    double step = 0;
    // Average change over the 28 steps from frame 0 to frame 28.
    for (int f = 0; f < 28; ++f) step += diff(f, f + 1);
    step /= 28;
    EXPECT_GT(step, 1.0);                  // it moves
    // The jump from the last frame back to the first may be at most half again the average step.
    EXPECT_LE(diff(28, 0), 1.5 * step);    // and the last frame leads into the first
}

TEST(PanoramaMask, ClearShadowedAndSolid)
{
    const assets::AssetInfo& a = asset("panorama_mask");
    // 255 counts as clear and 0 as solid.
    double clear = share_of(a, 255), solid = share_of(a, 0);
    EXPECT_GT(clear, 0.4);
    EXPECT_GT(solid, 0.05);
    EXPECT_GT(1.0 - clear - solid, 0.01);  // soft edges
}

TEST(Pictures, FullRangeOfValues)
{
    for (const char* name : {"still_image", "sequence_image_1", "sequence_image_2", "sequence_image_3",
                             "panorama_image", "gallery_backdrop"}) {
        const assets::AssetInfo& a = asset(name);
        std::vector<uint8_t> s(a.data, a.data + a.size);
        std::sort(s.begin(), s.end());
        // Takes the 1st and 99th percentiles so that a few stray pixels cannot widen the range;
        // for 64000 bytes these are s[640] and s[63359].
        int lo = s[s.size() / 100], hi = s[s.size() - 1 - s.size() / 100];
        EXPECT_GT(hi - lo, 120) << name;
    }
}

// ---- Palettes -----------------------------------------------------------------------------------

TEST(Palettes, AnchorsBaseRampsAndMonotonicChannels)
{
    // The palette indices at which the tinted channels are sampled.
    const int idx[16] = {0, 1, 2, 3, 8, 16, 32, 48, 64, 96, 128, 160, 192, 224, 240, 255};
    struct Curve {
        const char* palette;
        int channel;
        int values[16];
    };
    const Curve curves[] = {
        {"palette_blue", 2, {0, 0, 3, 6, 19, 40, 78, 106, 122, 136, 146, 165, 193, 224, 240, 255}},
        {"palette_bright", 0, {0, 0, 6, 10, 39, 85, 149, 185, 204, 223, 233, 240, 245, 250, 252, 255}},
        {"palette_bright", 1, {0, 0, 6, 10, 39, 85, 149, 185, 204, 223, 233, 240, 245, 250, 252, 255}},
        {"palette_bright", 2, {0, 0, 6, 10, 39, 85, 149, 185, 204, 223, 233, 240, 245, 250, 252, 255}},
        {"palette_green", 1, {0, 0, 2, 4, 11, 23, 47, 68, 85, 112, 135, 161, 191, 223, 239, 254}},
        {"palette_red", 0, {0, 0, 2, 4, 14, 29, 58, 82, 101, 128, 150, 170, 194, 223, 239, 255}},
        {"palette_sepia", 1, {0, 0, 1, 2, 4, 9, 18, 28, 39, 69, 108, 149, 188, 222, 239, 254}},
        {"palette_sepia", 2, {0, 0, 1, 1, 2, 4, 8, 13, 18, 39, 85, 142, 187, 223, 239, 254}},
    };
    // Records which palette and channel pairs have an explicit curve; every other channel must
    // follow the plain ramp.
    std::map<std::pair<std::string, int>, bool> tinted;
    for (const Curve& c : curves) {
        const assets::AssetInfo& a = asset(c.palette);
        // Entry i's channel c is byte 3i + c of the RGB triples.
        for (int k = 0; k < 16; ++k) EXPECT_EQ(a.data[3 * idx[k] + c.channel], c.values[k]) << c.palette << " index " << idx[k];
        tinted[{c.palette, c.channel}] = true;
    }
    for (const char* name : {"palette_blue", "palette_bright", "palette_grey", "palette_green", "palette_red", "palette_sepia"}) {
        const assets::AssetInfo& a = asset(name);
        for (int ch = 0; ch < 3; ++ch) {
            // Every channel of every listed palette is non-decreasing with the index.
            for (int i = 1; i < 256; ++i) EXPECT_GE(a.data[3 * i + ch], a.data[3 * (i - 1) + ch]) << name << " channel " << ch << " index " << i;
            if (!tinted.count({name, ch})) {
                // An untinted channel holds max(i - 1, 0): indices 0 and 1 give 0 and index 255
                // gives 254; palette_grey has no curves, so all three of its channels follow this.
                for (int i = 0; i < 256; ++i) EXPECT_EQ(a.data[3 * i + ch], std::max(i - 1, 0)) << name << " channel " << ch;
            }
        }
    }
    const assets::AssetInfo& white = asset("palette_white");
    // The white palette is all 255 in every channel and is kept out of the ramp checks above.
    EXPECT_TRUE(std::all_of(white.data, white.data + 768, [](uint8_t v) { return v == 255; }));
}

// ---- Shape records and dust patterns ------------------------------------------------------------

// A shape record read byte by byte: the palette, then per primitive its colour and its triangles
// in units (16384 = 1.0).
struct RecordPrimitive {
    int colour = 0;
    std::vector<std::array<std::array<double, 2>, 3>> triangles;
};
struct Record {
    std::vector<std::array<int, 3>> palette;
    std::vector<RecordPrimitive> primitives;
};

// Layout: a colour count, that many RGB triples, then primitives, each a colour byte (255 ends the
// list), a triangle count and three corners per triangle of two big-endian signed 16-bit values.
Record read_record(const assets::AssetInfo& a)
{
    Record r;
    std::size_t p = 0;
    // Reading past the end throws, so a truncated record fails the test instead of reading outside
    // the asset.
    auto byte = [&]() { return p < a.size ? a.data[p++] : throw std::runtime_error("record cut short"); };
    const int colours = byte();
    // A braced initializer list evaluates its elements left to right, so the three bytes arrive in
    // R, G, B order.
    for (int k = 0; k < colours; ++k) r.palette.push_back({byte(), byte(), byte()});
    // Colour 255 is the terminator, not a primitive.
    for (int colour = byte(); colour != 255; colour = byte()) {
        RecordPrimitive prim;
        prim.colour = colour;
        const int count = byte();
        for (int t = 0; t < count; ++t) {
            std::array<std::array<double, 2>, 3> tri;
            for (auto& corner : tri)
                for (double& c : corner) {
                    // Separate init-declarators are sequenced in order, so hi is always the first
                    // byte read.
                    const int hi = byte(), lo = byte();
                    // Bytes C0 00 give 0xC000, which is -16384 as int16_t, or -1.0.
                    c = static_cast<int16_t>(static_cast<uint16_t>(hi << 8 | lo)) / 16384.0;
                }
            prim.triangles.push_back(tri);
        }
        r.primitives.push_back(prim);
    }
    // The terminator must be the last byte; any bytes after it fail this check.
    EXPECT_EQ(p, a.size) << a.name << ": bytes after the terminator";
    return r;
}

// Twice the signed area of a triangle, y up: positive when counter-clockwise.
double twice_area(const std::array<std::array<double, 2>, 3>& t)
{
    // Cross product of the two edge vectors from corner 0; (0,0), (1,0), (0,1) gives 1.
    return (t[1][0] - t[0][0]) * (t[2][1] - t[0][1]) - (t[2][0] - t[0][0]) * (t[1][1] - t[0][1]);
}

// Collects distinct corners in first-seen order; the comparison is exact, so corners that
// triangles share must decode to identical values to count once.
std::vector<std::array<double, 2>> corners(const RecordPrimitive& prim)
{
    std::vector<std::array<double, 2>> v;
    for (const auto& t : prim.triangles)
        for (const auto& c : t)
            if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
    return v;
}

TEST(ShapeRecords, SizesAndPalette)
{
    // 1 + 32 x 3 palette bytes, 2 + 12 per triangle for each primitive, 1 terminator:
    // 97 + 74 + 1 = 172 for the octagon's 6 triangles, 97 + 50 + 74 + 1 = 222 for 4 and 6.
    const Record octagon = read_record(asset("octagon_shape"));
    const Record winged = read_record(asset("winged_shape"));
    EXPECT_EQ(asset("octagon_shape").size, 172u);
    EXPECT_EQ(asset("winged_shape").size, 222u);
    ASSERT_EQ(octagon.palette.size(), 32u);
    // The two records' colour tables must match entry for entry.
    EXPECT_EQ(winged.palette, octagon.palette);  // both carry the same colour table
    ASSERT_EQ(octagon.primitives.size(), 1u);
    ASSERT_EQ(winged.primitives.size(), 2u);
    EXPECT_EQ(octagon.primitives[0].triangles.size(), 6u);
    EXPECT_EQ(winged.primitives[0].triangles.size(), 4u);
    EXPECT_EQ(winged.primitives[1].triangles.size(), 6u);
    // The figures are drawn in pixel value 1, their single colour.
    for (const Record* r : {&octagon, &winged})
        for (const RecordPrimitive& prim : r->primitives) EXPECT_EQ(prim.colour, 1);
}

TEST(ShapeRecords, OctagonIsRegularWithRadiusOne)
{
    // at(0) throws when the record has no primitive, failing the test instead of reading past the
    // vector.
    const RecordPrimitive octagon = read_record(asset("octagon_shape")).primitives.at(0);
    const auto v = corners(octagon);
    // Exactly eight distinct corners, shared across the six triangles.
    ASSERT_EQ(v.size(), 8u);
    std::vector<double> angles;
    double cx = 0, cy = 0;
    for (const auto& c : v) {
        // Each corner lies at distance 1 from the origin, within 0.001.
        EXPECT_NEAR(std::hypot(c[0], c[1]), 1.0, 0.001);
        angles.push_back(std::atan2(c[1], c[0]));
        // The corners' mean must sit at the origin.
        cx += c[0] / 8;
        cy += c[1] / 8;
    }
    EXPECT_NEAR(cx, 0.0, 0.001);
    EXPECT_NEAR(cy, 0.0, 0.001);
    // Corners an eighth of a turn apart.
    std::sort(angles.begin(), angles.end());
    for (std::size_t k = 0; k < 8; ++k) {
        // The last gap wraps around, from the largest angle to the smallest plus 2π.
        const double gap = k + 1 < 8 ? angles[k + 1] - angles[k] : angles[0] + 2 * std::numbers::pi - angles[k];
        EXPECT_NEAR(gap, std::numbers::pi / 4, 0.001) << "corner " << k;
    }
    // The six triangles cover it once, all wound the same way: area 2 sqrt 2 for radius 1.
    double area = 0;
    for (const auto& t : octagon.triangles) {
        EXPECT_GT(twice_area(t), 0.0);
        area += twice_area(t) / 2;
    }
    // A regular octagon of radius r has area 2√2 r², about 2.828 for r = 1.
    EXPECT_NEAR(area, 2 * std::sqrt(2.0), 0.003);
}

TEST(ShapeRecords, WingedFigureHasABodyACrossPieceAndForwardProngs)
{
    const Record winged = read_record(asset("winged_shape"));
    const RecordPrimitive& body = winged.primitives.at(0);
    const RecordPrimitive& cross = winged.primitives.at(1);
    // Returns the smallest and largest corner value along one axis; 10 and -10 lie outside the
    // -2..2 range that 16-bit values over 16384 can reach.
    auto extent = [](const RecordPrimitive& prim, int axis) {
        double lo = 10, hi = -10;
        for (const auto& c : corners(prim)) lo = std::min(lo, c[axis]), hi = std::max(hi, c[axis]);
        return std::pair{lo, hi};
    };
    // A hexagonal body, its triangles wound like the octagon's.
    EXPECT_EQ(corners(body).size(), 6u);
    for (const auto& t : body.triangles) EXPECT_GT(twice_area(t), 0.0);
    for (const auto& t : cross.triangles) EXPECT_GT(twice_area(t), 0.0);
    // The cross-piece runs from y = -1.0 to +1.0 exactly; the body lies well inside that.
    EXPECT_EQ(extent(cross, 1), (std::pair{-1.0, 1.0}));
    EXPECT_GT(extent(body, 1).first, -0.5);
    EXPECT_LT(extent(body, 1).second, 0.5);
    // The prongs point along +x, the way the figures fly: they reach beyond the body's front.
    EXPECT_GT(extent(cross, 0).second, extent(body, 0).second + 0.25);
}

TEST(DustPatterns, ADiagonalStreakAndADropWideningToTwoPixels)
{
    // Columns marked per row: the streak runs from top right to bottom left (3, 2, 1, 0); the drop
    // has a thin top (3, 3, 2) and a base two pixels wide ({1,2}, {0,1}, {0,1}).
    const std::vector<std::vector<int>> streak = {{3}, {2}, {1}, {0}};
    const std::vector<std::vector<int>> drop = {{3}, {3}, {2}, {1, 2}, {0, 1}, {0, 1}};
    for (auto [name, rows] : {std::pair{"streak_pattern", streak}, std::pair{"drop_pattern", drop}}) {
        const assets::AssetInfo& a = asset(name);
        // Four bytes per row: the streak is 16 bytes and the drop is 24.
        ASSERT_EQ(a.size, rows.size() * 4);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 4; ++c) {
                bool marked = std::find(rows[r].begin(), rows[r].end(), c) != rows[r].end();
                // Each byte is the character 'x' where marked and a space elsewhere.
                EXPECT_EQ(a.data[r * 4 + c], marked ? 'x' : ' ') << name << " row " << r << " column " << c;
            }
    }
}

// ---- Caption strips -----------------------------------------------------------------------------

TEST(CaptionStrips, LetteringStaysWhereTheCuesShowIt)
{
    const assets::AssetInfo& a = asset("caption_strips");
    // The x of the cues that show each strip (none for 10 and 15 to 18).
    const std::map<int, int> cue_x = {{0, 95},  {1, 70},  {2, 50},  {3, -8},  {4, -8},  {5, -8},  {6, -8},
                                      {7, 20},  {8, 40},  {9, 52},  {11, -8}, {12, -8}, {13, -8}, {14, -8},
                                      {19, -8}, {20, -8}, {21, -8}, {22, -8}, {23, -12}, {24, 92}, {25, 108}};
    for (int k = 0; k < 26; ++k) {
        // Each strip is 320 x 24 bytes, 7680 in all.
        const uint8_t* s = a.data + k * 7680;
        // The first and last start outside the strip, so a strip with no lit pixel keeps last at
        // -1.
        int first = 320, last = -1, peak = 0, soft = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 320; ++x) {
                uint8_t v = s[y * 320 + x];
                if (!v) continue;
                first = std::min(first, x);
                last = std::max(last, x);
                peak = std::max<int>(peak, v);
                // Values from 1 to 199 are the soft edge pixels of anti-aliasing.
                if (v < 200) ++soft;
            }
        ASSERT_GE(last, 0) << "strip " << k << " is empty";
        EXPECT_GE(peak, 200) << "strip " << k;
        EXPECT_GT(soft, 20) << "strip " << k << " is not anti-aliased";
        auto it = cue_x.find(k);
        // Strips without a cue skip the position checks, but not the checks on lettering above.
        if (it == cue_x.end()) continue;
        int x = it->second;
        // Strip column c lands on frame column x + 32 + c; only padded columns up to 319 are drawn.
        EXPECT_LE(x + 32 + last, 319) << "strip " << k;
        // This holds whatever the cue's x is, so last must be at most 287 even for strips shown at
        // negative x; strip 0 at x = 95 must end by column 192.
        EXPECT_LE(last + 32, 319) << "strip " << k;
        // With x = -8 or -12, lettering must start at column 8 or 12 of the strip or later to stay
        // on the frame.
        EXPECT_GE(x + 32 + first, 0) << "strip " << k;
    }
}

}  // namespace
