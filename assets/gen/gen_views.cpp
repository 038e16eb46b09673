// Generates the six lookup maps: rendered views that store, per pixel, the lit grey value of
// the untextured scene and the texture coordinate of the surface seen there.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/gen/common.h"
#include "assets/gen/scene3d.h"
#include "assets/gen/world.h"

using namespace gen;

namespace {

constexpr int W = 320, H = 200;

// ---- Rendering into a lookup map --------------------------------------------------------------

template <class Scene>
Bytes render_map(const Scene& s, const Camera& cam, bool clamp_uv, const char* name)
{
    // One hit per pixel is kept for the edge test below and for the texture coordinates written to
    // the output.
    std::vector<Hit> hits(W * H);
    std::vector<double> shade(W * H);
    const double albedo = 0.78;
    // Writes the surface hit into h and returns the sky value when the ray misses within distance
    // 60, otherwise the toned grey of the surface lit with albedo 0.78.
    auto sample = [&](double px, double py, Hit& h) {
        V3 rd = cam.ray(px, py, W, H);
        h = march(s, cam.eye, rd, 60.0);
        if (!h.hit) return s.sky(rd);
        return tone(light_surface(s, h, rd, albedo));
    };
    // First pass: one sample at each pixel centre.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) shade[y * W + x] = sample(x + 0.5, y + 0.5, hits[y * W + x]);
    // Smooth the silhouettes and creases of the shade plane with four more samples.
    std::vector<double> smooth = shade;
    // A pixel counts as an edge if any in-bounds neighbour differs in hit, material, distance by
    // more than 3% of its own distance (t = 10, neighbour at 10.4: 0.4 > 0.3) or normal direction
    // (dot below 0.9).
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Hit& c = hits[y * W + x];
            bool edge = false;
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= W || ny >= H) continue;
                const Hit& o = hits[ny * W + nx];
                if (o.hit != c.hit || o.mat != c.mat || (c.hit && std::fabs(o.t - c.t) > 0.03 * c.t) ||
                    (c.hit && dot(o.n, c.n) < 0.9))
                    edge = true;
            }
            if (!edge) continue;
            // Edge pixels average the centre sample with four quarter-offset samples, each
            // weighing one fifth.
            double sum = shade[y * W + x];
            // The extra samples' hits are thrown away, so hits still holds the centre hit used for
            // texture coordinates.
            Hit tmp;
            for (auto [ox, oy] : {std::pair{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}})
                sum += sample(x + ox, y + oy, tmp);
            smooth[y * W + x] = sum / 5;
        }
    // The layout is 64000 shade bytes, then 64000 two-byte texels starting at offset 64000.
    Bytes out(192000);
    int background = 0;
    for (int i = 0; i < W * H; ++i) {
        out[i] = to_byte(smooth[i]);
        // Pixels that show background keep 0xffff.
        uint16_t texel = 0xffff;
        if (hits[i].hit) {
            UV t = s.uv(hits[i]);
            int u, v;
            // Coordinates are scaled to 0..255; clamping pins anything past the edge (u = 1.1
            // gives 281, then 255), while wrap maps it back into the 256-texel period.
            if (clamp_uv) {
                u = std::clamp(static_cast<int>(std::floor(t.u * 256)), 0, 255);
                v = std::clamp(static_cast<int>(std::floor(t.v * 256)), 0, 255);
            } else {
                u = wrap(static_cast<int>(std::floor(t.u * 256)), 256);
                v = wrap(static_cast<int>(std::floor(t.v * 256)), 256);
            }
            // v goes in the high byte and u in the low byte.
            texel = static_cast<uint16_t>((v << 8) | u);
        } else {
            ++background;
        }
        // Each texel is stored low byte first.
        out[64000 + 2 * i] = static_cast<uint8_t>(texel & 0xff);
        out[64000 + 2 * i + 1] = static_cast<uint8_t>(texel >> 8);
    }
    // The background share must lie between 20% and 70% of the frame, or the tool exits with
    // status 1; 12800 background pixels give exactly 0.2 and pass.
    double share = background / 64000.0;
    if (share < 0.2 || share > 0.7) {
        std::fprintf(stderr, "gen_views: %s has %.0f%% background\n", name, share * 100);
        std::exit(1);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    // Takes an output directory and a view group; each group renders two maps of one scene from
    // two cameras.
    if (argc < 3) {
        std::fprintf(stderr, "usage: gen_views OUTDIR WHICH (objects, statue or front)\n");
        return 2;
    }
    std::string out = argv[1], which = argv[2];
    if (which == "objects") {
        StillLife s;
        write_asset(out, "lookup_map_1", render_map(s, Camera({0.4, 2.9, 7.4}, {0.1, 0.15, 0}, 42), false, "lookup_map_1"));
        write_asset(out, "lookup_map_2", render_map(s, Camera({-0.9, 2.1, 4.6}, {-0.6, 0.5, 0}, 44), false, "lookup_map_2"));
    } else if (which == "statue") {
        Statue s;
        write_asset(out, "lookup_map_3", render_map(s, Camera({1.1, 2.5, 7.2}, {0, 2.3, -0.8}, 48), false, "lookup_map_3"));
        write_asset(out, "lookup_map_4", render_map(s, Camera({1.4, 3.1, 3.4}, {0.05, 2.75, 0}, 42), false, "lookup_map_4"));
    } else if (which == "front") {
        Facade s;
        // The facade maps clamp their texture coordinates instead of wrapping them.
        write_asset(out, "lookup_map_5", render_map(s, Camera({0, 2.7, 9.5}, {0, 2.6, 0}, 45), true, "lookup_map_5"));
        write_asset(out, "lookup_map_6", render_map(s, Camera({2.2, 0.35, 6.2}, {0, 3.0, 0}, 58), true, "lookup_map_6"));
    } else {
        std::fprintf(stderr, "gen_views: unknown view group %s\n", which.c_str());
        return 2;
    }
    return 0;
}
