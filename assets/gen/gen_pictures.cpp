// Generates the pictures: rendered photographs of the stone city (the still, the gallery's
// soft backdrop, the three sequence images) and the wide panorama that wraps around.
// Usage: gen_pictures OUTDIR GROUP, GROUP one of: photos, sequence, panorama.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/gen/common.h"
#include "assets/gen/relief.h"
#include "assets/gen/scene3d.h"
#include "assets/gen/world.h"

using namespace gen;

namespace {

constexpr int W = 320, H = 200;

// A world scene set on open ground under a sky.
template <class Scene>
struct Landscape {
    const Scene& s;
    double ground_y;
    double dist(V3 p, int& mat) const
    {
        double d = s.dist(p, mat);
        double g = p.y - ground_y;
        if (g < d) {
            mat = 100;
            return g;
        }
        return d;
    }
};

double stone(V3 p, int mat)
{
    if (mat == 100) {
        // Paving: worn slabs.
        double sx = p.x * 0.8, sz = p.z * 0.8;
        double jx = std::fabs(sx - std::round(sx)), jz = std::fabs(sz - std::round(sz + 0.5 * std::floor(sx)));
        double joint = std::min(jx, jz) < 0.025 ? 0.55 : 1.0;
        return (0.42 + 0.22 * fbm3(p * 1.7, 4, 91)) * joint;
    }
    double n = fbm3(p * 2.3, 5, 17);
    double vein = 0.5 + 0.5 * std::sin(p.y * 9 + n * 6);
    return 0.58 + 0.22 * n + 0.06 * vein;
}

double sky_value(V3 rd, double brightness)
{
    double up = clamp01(rd.y);
    double base = mix(0.78, 0.42, std::pow(up, 0.6)) * brightness;
    double cloud = fbm3(V3{rd.x / (rd.y + 0.15) * 2.0, 0.0, rd.z / (rd.y + 0.15) * 2.0}, 5, 303);
    cloud = smoothstep(0.45, 0.8, cloud) * clamp01(rd.y * 4);
    double sun = std::pow(std::max(0.0, dot(rd, light_dir())), 40.0) * 0.6;
    return base + cloud * 0.18 + sun;
}

template <class Scene>
Pic render_photo(const Scene& scene, const Camera& cam, double ground_y, double fog_far, double sky_bright)
{
    Landscape<Scene> s{scene, ground_y};
    Pic out(W, H);
    auto sample = [&](double px, double py) {
        V3 rd = cam.ray(px, py, W, H);
        Hit h = march(s, cam.eye, rd, 80.0);
        double skyv = sky_value(rd, sky_bright);
        if (!h.hit) return skyv;
        double lit = tone(light_surface(s, h, rd, stone(h.p, h.mat), 1.0));
        double fog = clamp01(h.t / fog_far);
        fog = fog * fog;
        return mix(lit, skyv * 0.9, fog);
    };
    // Two by two samples per pixel.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double sum = 0;
            for (double oy : {0.25, 0.75})
                for (double ox : {0.25, 0.75}) sum += sample(x + ox, y + oy);
            out.at(x, y) = sum / 4;
        }
    return out;
}

// Old-photograph finish: a soft vignette and a little grain of the print.
void photo_finish(Pic& p, uint32_t seed, double vignette = 0.35)
{
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            double dx = (x - p.w / 2.0) / (p.w / 2.0), dy = (y - p.h / 2.0) / (p.h / 2.0);
            double v = 1 - vignette * std::pow(dx * dx * 0.7 + dy * dy, 1.3) * 0.7;
            p.at(x, y) *= v * (0.97 + 0.06 * hash3(x, y, 0, seed));
        }
}

// ---- The panorama: hills and the walled city on them, all the way round --------------------------

Bytes panorama()
{
    const int PW = 800, PH = 200;
    Pic out(PW, PH);
    const int P = PW;  // every layer repeats across the full width
    auto ridge = [&](double x, double scale, int period_cells, uint32_t seed) {
        return fbm2(x / scale, 0.5, period_cells, 0, 5, seed);
    };
    for (int y = 0; y < PH; ++y)
        for (int x = 0; x < PW; ++x) {
            double px = x + 0.5, py = y + 0.5;
            // Sky with drifting clouds.
            double v = mix(0.86, 0.5, std::pow(clamp01(1 - py / 120), 0.9));
            double cl = fbm2(px / 60.0, py / 18.0, P / 60, 0, 5, 808);
            v += 0.16 * smoothstep(0.5, 0.78, cl) * clamp01(1.2 - py / 110);
            // Far mountains.
            double far = 92 - 38 * ridge(px, 100, P / 100, 21);
            if (py > far) v = mix(0.7, 0.62, clamp01((py - far) / 40));
            // Middle hills with the city.
            double mid = 128 - 30 * ridge(px, 70, P / 100 * 10 / 7 > 0 ? 0 : 0, 0);
            (void)mid;
            double hill = 132 - 26 * fbm2(px / 80.0, 0.3, P / 80, 0, 4, 44);
            double city_top = hill;
            // Buildings: blocks of varying height on the hill, a few towers and domes.
            int lot = static_cast<int>(px / 10);
            double lotx = px - lot * 10;
            double bh = 6 + 14 * hash3(wrap(lot, P / 10), 0, 0, 5);
            bool in_city = std::fmod(px + 800, 800.0) > 120 && std::fmod(px + 800, 800.0) < 560;
            if (in_city) city_top = hill - bh;
            double tower = 0;
            for (double tx : {180.0, 300.0, 420.0, 505.0}) {
                double dx = std::fabs(px - tx);
                if (dx < 5) tower = std::max(tower, 38.0);
                if (dx < 1.2) tower = std::max(tower, 52.0);
            }
            double dome_x = 360, dome_r = 18;
            double dd = std::fabs(px - dome_x);
            double dome = dd < dome_r ? std::sqrt(dome_r * dome_r - dd * dd) + 14 : 0;
            double top = std::min(city_top, hill - std::max(tower, dome));
            if (py > top) {
                double depth = clamp01((py - top) / 50);
                double lit = 0.44;
                if (in_city && py < hill) {
                    // Walls lit from the left: the left faces of the lots are light.
                    lit = lotx < 3.5 ? 0.68 : 0.5;
                    if (std::fmod(py, 4.0) < 1.2 && lotx > 4 && lotx < 8 && hash3(lot, static_cast<int>(py / 4), 1, 9) > 0.55)
                        lit = 0.22;  // windows
                }
                if (dome > 0 && py < hill - 14 && dd < dome_r) lit = 0.45 + 0.3 * clamp01(-(px - dome_x) / dome_r);
                v = mix(lit, 0.36, depth * 0.4);
            }
            // Near ground: a dark field with grass texture.
            double near = 160 - 10 * fbm2(px / 50.0, 0.7, P / 50, 0, 4, 66);
            if (py > near) {
                double g = fbm2(px / 3.0, py / 2.0, P / 3, 0, 3, 71);
                v = 0.26 + 0.14 * g - 0.1 * clamp01((py - near) / 40);
            }
            out.at(x, y) = v;
        }
    levels(out, 0.002, 0.998, 0.04, 0.96);
    return to_bytes(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: gen_pictures OUTDIR photos|sequence|panorama\n");
        return 2;
    }
    std::string out = argv[1], group = argv[2];
    if (group == "photos") {
        Facade f;
        Pic still = render_photo(f, Camera({-6.5, 2.4, 10.5}, {0.3, 2.4, 0}, 42), 0.0, 60, 1.0);
        photo_finish(still, 1);
        levels(still, 0.005, 0.997, 0.03, 0.97);
        write_asset(out, "still_image", to_bytes(still));
        Statue s;
        Pic back = render_photo(s, Camera({0, 2.4, 7.0}, {0, 2.4, 0}, 50), 0.0, 40, 0.9);
        back = blur(back, 3, false);
        photo_finish(back, 2, 0.25);
        levels(back, 0.01, 0.99, 0.2, 0.8);
        write_asset(out, "gallery_backdrop", to_bytes(back));
    } else if (group == "sequence") {
        Statue s;
        Pic a = render_photo(s, Camera({4.2, 1.6, 1.6}, {-3.0, 2.6, -2.6}, 55), 0.0, 40, 1.0);
        photo_finish(a, 3);
        levels(a, 0.005, 0.997, 0.03, 0.97);
        write_asset(out, "sequence_image_1", to_bytes(a));
        StillLife l;
        Pic b = render_photo(l, Camera({2.8, 1.9, 5.6}, {0, 0.5, 0}, 44), -1.26, 40, 1.0);
        photo_finish(b, 4);
        levels(b, 0.005, 0.997, 0.03, 0.97);
        write_asset(out, "sequence_image_2", to_bytes(b));
        Facade f;
        Pic c = render_photo(f, Camera({-3.5, 0.9, 7.5}, {0.5, 3.0, 0}, 50), 0.0, 60, 1.0);
        photo_finish(c, 5);
        levels(c, 0.005, 0.997, 0.03, 0.97);
        write_asset(out, "sequence_image_3", to_bytes(c));
    } else if (group == "panorama") {
        write_asset(out, "panorama_image", panorama());
    } else {
        std::fprintf(stderr, "gen_pictures: unknown group %s\n", group.c_str());
        return 2;
    }
    return 0;
}
