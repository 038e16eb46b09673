// Generates the pictures: rendered photographs of the stone city (the still, the gallery's
// soft backdrop, the three sequence images) and the wide panorama that wraps around.
// Usage: gen_pictures OUTDIR GROUP, GROUP one of: photos, sequence, panorama.
#include <algorithm>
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
    double v = base + cloud * 0.18 + sun;
    // Hills on the horizon, pale with distance.
    double az = std::atan2(rd.x, -rd.z);
    double ridge = 0.025 + 0.06 * fbm2(az * 4.0 + 10.0, 0.5, 0, 0, 5, 404);
    if (rd.y < ridge) {
        double face = fbm2(az * 30.0, rd.y * 60.0, 0, 0, 3, 405);
        v = mix(v, 0.6 + 0.12 * face - 0.5 * (ridge - rd.y), clamp01((ridge - rd.y) * 600));
    }
    return v;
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

// ---- A street of the city: arcades on both sides, a gate across it, a tower at its end -----------

struct Street {
    // One side of the street: blocks 5 long with arcades below and windows above.
    static double side(V3 p, uint32_t seed)
    {
        double d = 1e9;
        int k0 = static_cast<int>(std::floor(p.z / 5.0));
        for (int k = k0 - 1; k <= k0 + 1; ++k) {
            double h = 5.0 + 4.0 * hash3(k, 0, 0, seed);
            double depth = 2.0 + 1.5 * hash3(k, 1, 0, seed);
            double zc = k * 5.0 + 2.5;
            double front = 3.2 + 0.25 * hash3(k, 2, 0, seed);
            double b = sd_box(p - V3{front + depth, h / 2, zc}, {depth, h / 2, 2.5});
            // The cornice.
            b = std::min(b, sd_box(p - V3{front + depth - 0.15, h + 0.1, zc}, {depth + 0.15, 0.12, 2.5}));
            // Windows in rows above the arcade: shallow recesses.
            double wz = std::fmod(std::fabs(p.z) + 100.0, 1.6) - 0.8;
            double floor_y = std::fmod(p.y - 3.3 + 100.0, 1.7) - 0.85;
            if (p.y > 3.0 && p.y < h - 0.7) {
                double win = std::max(std::fabs(p.x - front) - 0.4, std::max(std::fabs(wz) - 0.3, std::fabs(floor_y) - 0.52));
                // A sill under each window.
                b = std::min(b, std::max(std::fabs(p.x - front + 0.06) - 0.08, std::max(std::fabs(wz) - 0.38, std::fabs(floor_y + 0.56) - 0.05)));
                b = std::max(b, -win);
            }
            d = std::min(d, b);
        }
        // The arcade: round-headed openings every 2 units, 1.3 deep.
        double az = std::fmod(std::fabs(p.z) + 100.0, 2.0) - 1.0;
        double opening = std::max(std::fabs(p.x - 3.4) - 0.9,
                                  std::min(std::max(std::fabs(az) - 0.7, p.y - 2.0), std::hypot(az, p.y - 2.0) - 0.7));
        return std::max(d, -opening);
    }

    double dist(V3 p, int& mat) const
    {
        mat = 0;
        double d = side(p, 7);
        d = std::min(d, side(V3{-p.x, p.y, p.z}, 13));
        // A gate across the street.
        V3 g = p - V3{0, 0, -27};
        double gate = sd_box(g - V3{0, 4.0, 0}, {3.4, 4.0, 0.9});
        double arch = std::min(std::max(std::fabs(g.x) - 1.9, g.y - 4.2), std::hypot(g.x, g.y - 4.2) - 1.9);
        gate = std::max(gate, -std::max(arch, std::fabs(g.z) - 1.2));
        gate = std::min(gate, sd_box(g - V3{0, 8.2, 0}, {3.7, 0.25, 1.1}));
        d = std::min(d, gate);
        // The tower at the end, with a belfry and a pointed roof.
        V3 t = p - V3{1.0, 0, -48};
        double tower = sd_box(t - V3{0, 9, 0}, {1.8, 9, 1.8});
        double bell = std::max(sd_box(t - V3{0, 16, 0}, {2.5, 1.2, 0.7}), -0.0);
        bell = std::min(bell, sd_box(t - V3{0, 16, 0}, {0.7, 1.2, 2.5}));
        tower = std::max(tower, -bell);
        double roof = std::max((std::fabs(t.x) + std::fabs(t.z)) * 0.45 + (t.y - 22.5) * 0.3, 18.0 - t.y);
        tower = std::min(tower, roof);
        d = std::min(d, tower);
        // A dome beyond the right-hand houses.
        d = std::min(d, std::max(sd_sphere(p - V3{9, 9, -36}, 5.0), 9 - p.y));
        d = std::min(d, sd_cylinder(p - V3{9, 4.5, -36}, 5.0, 4.5));
        return d;
    }
};

// ---- The gallery: a hall lit through its windows, an inscription on the far wall -----------------

// Roman capitals drawn with strokes in a box 0.8 wide and 1 high: just the letters needed here.
double letter_dist(char c, double x, double y)
{
    auto seg = [&](double ax, double ay, double bx, double by) { return dist_segment(x, y, ax, ay, bx, by); };
    double d = 1e9;
    switch (c) {
    case 'M':
        d = std::min({seg(0, 0, 0.05, 1), seg(0.05, 1, 0.4, 0.2), seg(0.4, 0.2, 0.75, 1), seg(0.75, 1, 0.8, 0)});
        break;
    case 'O':
        d = std::fabs(std::hypot((x - 0.4) / 0.4, (y - 0.5) / 0.5) - 1) * 0.42;
        break;
    case 'R':
        d = std::min({seg(0, 0, 0, 1), seg(0, 1, 0.45, 1), seg(0, 0.5, 0.45, 0.5), seg(0.35, 0.5, 0.75, 0)});
        if (x > 0.45) d = std::min(d, std::fabs(std::hypot((x - 0.45) / 0.3, (y - 0.75) / 0.25) - 1) * 0.26);
        break;
    case 'L': d = std::min(seg(0, 0, 0, 1), seg(0, 0, 0.6, 0)); break;
    case 'A': d = std::min({seg(0, 0, 0.4, 1), seg(0.4, 1, 0.8, 0), seg(0.18, 0.4, 0.62, 0.4)}); break;
    case 'V': d = std::min(seg(0, 1, 0.4, 0), seg(0.4, 0, 0.8, 1)); break;
    case 'E': d = std::min({seg(0, 0, 0, 1), seg(0, 1, 0.6, 1), seg(0, 0.5, 0.45, 0.5), seg(0, 0, 0.6, 0)}); break;
    case 'X': d = std::min(seg(0, 0, 0.8, 1), seg(0, 1, 0.8, 0)); break;
    default: break;
    }
    return d;
}

struct Gallery {
    enum { wall, floor_m, inscription_wall, statue };
    double dist(V3 p, int& mat) const
    {
        // Walls 0.5 thick around a hall 8 wide, 4.6 high and 16 long.
        double inner = sd_box(p - V3{0, 2.3, 0}, {4.0, 2.3, 8.0});
        double outer = sd_box(p - V3{0, 2.3, 0}, {4.5, 2.8, 8.5});
        double d = std::max(outer, -inner);
        // Round-headed windows in the left wall.
        double zc = std::round(p.z / 3.0) * 3.0;
        zc = std::clamp(zc, -6.0, 6.0);
        V3 w = p - V3{-4.25, 0, zc};
        double win = std::max(std::fabs(w.x) - 0.4, std::min(sd_box(w - V3{0, 2.35, 0}, {1, 1.55, 0.6}), std::hypot(w.y - 3.9, w.z) - 0.6));
        d = std::max(d, -win);
        // Pilasters on the right wall between niches.
        double pz = std::round((p.z - 1.5) / 3.0) * 3.0 + 1.5;
        d = std::min(d, sd_box(p - V3{3.9, 2.3, pz}, {0.2, 2.3, 0.3}));
        mat = p.y < 0.02 ? floor_m : (p.z < -7.9 ? inscription_wall : wall);
        // Statues on plinths along the right wall.
        double sz = std::clamp(std::round(p.z / 3.0) * 3.0, -6.0, 3.0);
        V3 q = p - V3{3.3, 0, sz};
        double plinth = sd_box(q - V3{0, 0.5, 0}, {0.35, 0.5, 0.35});
        double fig = smin(sd_cone_capsule(q, {0, 1.0, 0}, {0, 2.0, 0}, 0.28, 0.16), sd_sphere(q - V3{0, 2.2, 0}, 0.13), 0.08);
        double st = std::min(plinth, fig);
        if (st < d) {
            d = st;
            mat = statue;
        }
        return d;
    }
    double albedo(V3 p, int mat) const
    {
        double n = fbm3(p * 2.0, 4, 61);
        if (mat == floor_m) {
            int cx = static_cast<int>(std::floor(p.x)), cz = static_cast<int>(std::floor(p.z));
            return ((cx + cz) & 1 ? 0.55 : 0.3) * (0.85 + 0.3 * n);
        }
        if (mat == inscription_wall && p.y > 2.2 && p.y < 3.6) {
            // MORLAVEX across the far wall, 1.1 high, dark in a light band.
            const char* text = "MORLAVEX";
            double lx = p.x + 3.92, ly = p.y - 2.35;
            int k = static_cast<int>(std::floor(lx / 0.98));
            double dd = 1e9;
            if (k >= 0 && k < 8) dd = letter_dist(text[k], (lx - k * 0.98 - 0.07) / 1.05, ly / 1.1) * 1.05;
            return dd < 0.07 ? 0.1 : 0.85;
        }
        return 0.62 + 0.18 * n;
    }
};

Pic render_interior(const Gallery& g, const Camera& cam)
{
    Pic out(W, H);
    auto sample = [&](double px, double py) {
        V3 rd = cam.ray(px, py, W, H);
        Hit h = march(g, cam.eye, rd, 40.0);
        if (!h.hit) return 1.6;  // daylight through an opening
        // Indoors: the sun through the windows, and light bounced about the hall.
        double diff = std::max(0.0, dot(h.n, light_dir()));
        double sh = diff > 0 ? soft_shadow(g, h.p, h.n, 16.0) : 0.0;
        double ao = occlusion(g, h.p, h.n, 1.0);
        return g.albedo(h.p, h.mat) * (1.3 * diff * sh + (0.2 + 0.06 * h.n.x) * ao);
    };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double sum = 0;
            for (double oy : {0.25, 0.75})
                for (double ox : {0.25, 0.75}) sum += sample(x + ox, y + oy);
            out.at(x, y) = tone(sum / 4);
        }
    return out;
}

// ---- The panorama: hills and the walled city on them, all the way round --------------------------

constexpr int PW = 800, PH = 200;

// Paints with coverage: a layer covers a pixel by `c` (0..1) with value `v`.
struct Canvas {
    Pic p{PW, PH};
    void paint(int x, int y, double v, double c)
    {
        if (y < 0 || y >= PH) return;
        x = wrap(x, PW);
        c = clamp01(c);
        p.at(x, y) = mix(p.at(x, y), v, c);
    }
};

// Height of a periodic ridge line at column x (rows from the top), smooth in x.
double ridge_line(double x, double base, double amp, double scale, uint32_t seed)
{
    int cells = static_cast<int>(PW / scale);
    double n = fbm2(x / scale, 0.37, cells, 0, 5, seed);
    double r = 1 - std::fabs(2 * fbm2(x / (scale * 0.5), 0.71, cells * 2, 0, 3, seed + 9) - 1);
    return base - amp * (0.75 * n + 0.35 * r * r);
}

// Circular distance between columns.
double cdist(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), double(PW));
    return std::min(d, PW - d);
}

struct House {
    double x, w, h, side;  // left edge, front width, height, width of the shaded side
    int roof;               // 0 flat, 1 gable, 2 dome, 3 tower
    double base;            // ground row
    double tone;
};

Bytes panorama()
{
    Canvas cv;
    Rng rng(2024);
    // Sky: light towards the horizon, with soft banks of cloud lit from below-left.
    for (int y = 0; y < PH; ++y)
        for (int x = 0; x < PW; ++x) {
            double py = y + 0.5, px = x + 0.5;
            double v = mix(0.9, 0.46, std::pow(clamp01(1 - py / 125), 1.3));
            double c1 = fbm2(px / 80.0, py / 16.0, 10, 0, 5, 808);
            double band = smoothstep(0.52, 0.75, c1) * clamp01(1.3 - py / 95) * clamp01(py / 10);
            double lit = fbm2(px / 80.0 - 0.12, py / 16.0 - 0.2, 10, 0, 5, 808);
            v = mix(v, 0.72 + 0.25 * clamp01((c1 - lit) * 8 + 0.5), band * 0.8);
            // A glow of the low sun on the left part of the view.
            double g = std::exp(-std::pow(cdist(px, 140) / 160, 2) - std::pow((py - 92) / 60, 2));
            v += 0.12 * g;
            cv.p.at(x, y) = v;
        }
    // Far mountains, pale in the haze: rock faces lit from the left, gullies in shadow.
    for (int x = 0; x < PW; ++x) {
        double px = x + 0.5;
        double top = ridge_line(px, 112, 46, 100, 21);
        for (int y = 0; y < PH; ++y) {
            double py = y + 0.5;
            double cover = clamp01(py - top + 0.5);
            if (cover <= 0) continue;
            double depth = clamp01((py - top) / 50);
            // A height field of the faces: its slope towards the light brightens them.
            auto face = [&](double qx, double qy) { return fbm2(qx / 25.0, qy / 18.0, PW / 25, 0, 4, 31); };
            double lit = (face(px - 2, py) - face(px + 2, py)) * 3.0;
            double v = 0.7 + 0.1 * std::clamp(lit, -1.0, 1.0) - 0.1 * depth;
            cv.paint(x, y, v, cover);
        }
    }
    // Nearer hills, darker, with terraces.
    auto hill = [&](double px) { return ridge_line(px, 142, 34, 160, 44); };
    for (int x = 0; x < PW; ++x) {
        double px = x + 0.5, top = hill(px);
        for (int y = 0; y < PH; ++y) {
            double py = y + 0.5, cover = clamp01(py - top + 0.5);
            if (cover <= 0) continue;
            auto face = [&](double qx, double qy) { return fbm2(qx / 40.0, qy / 14.0, PW / 40, 0, 4, 47); };
            double lit = (face(px - 3, py) - face(px + 3, py)) * 2.5;
            double v = 0.5 + 0.08 * std::clamp(lit, -1.0, 1.0);
            v -= 0.12 * clamp01((py - top) / 60);
            v += 0.06 * (fbm2(px / 10.0, py / 4.0, PW / 10, 0, 4, 55) - 0.5);
            // Terraces that follow the hill's outline.
            if (std::fmod(py - top + 100 + 3 * std::sin(px * 2 * pi / 200), 11.0) < 1.0) v -= 0.035;
            cv.paint(x, y, v, cover);
        }
    }
    // The city on the hills: two towns, houses climbing to a domed temple and a bell tower.
    std::vector<House> houses;
    struct Town {
        double centre, half;
    };
    const Town towns[] = {{300, 170}, {640, 80}};
    for (const Town& t : towns) {
        for (int k = 0; k < 150 * t.half / 170; ++k) {
            double u = rng.range(-1, 1);
            double x = t.centre + u * t.half * (0.6 + 0.4 * std::fabs(u));
            House h;
            h.w = rng.range(6, 15);
            h.side = rng.range(2, 5);
            h.h = rng.range(6, 13) * (1.3 - 0.5 * std::fabs(u));
            h.roof = rng.uniform() < 0.45 ? 1 : 0;
            h.x = x;
            h.base = hill(x + h.w / 2) + rng.range(1, 16) * (0.3 + std::fabs(u));
            h.tone = rng.range(0.62, 0.8);
            houses.push_back(h);
        }
    }
    // Landmarks.
    houses.push_back({286, 44, 26, 10, 2, hill(308) + 2, 0.8});   // the domed temple
    houses.push_back({350, 9, 62, 4, 3, hill(354) + 3, 0.78});    // the bell tower
    houses.push_back({188, 8, 40, 3, 3, hill(192) + 5, 0.74});
    houses.push_back({648, 10, 36, 4, 3, hill(653) + 3, 0.76});
    // Farther up the hill (smaller base row) is farther away: draw those first.
    std::sort(houses.begin(), houses.end(), [](const House& a, const House& b) { return a.base < b.base; });
    for (const House& h : houses) {
        double top = h.base - h.h;
        for (int y = static_cast<int>(top) - 40; y <= static_cast<int>(h.base) + 1; ++y) {
            double py = y + 0.5;
            for (int x = static_cast<int>(h.x) - 2; x <= static_cast<int>(h.x + h.w + h.side) + 2; ++x) {
                double px = x + 0.5, lx = px - h.x;
                double v = -1, c = 0;
                bool body = py > top && py < h.base;
                if (body && lx >= 0 && lx < h.w) {
                    v = h.tone;
                    c = 1;
                    // Windows in rows, darker in the lit front.
                    double wy = std::fmod(py - top, 6.0), wx = std::fmod(lx, 4.0);
                    if (h.roof != 2 && wy > 2 && wy < 4 && wx > 1.5 && wx < 3 && hash3(int(h.x * 7 + lx / 4), int((py - top) / 6), 3, 1) > 0.45)
                        v = 0.3;
                } else if (body && lx >= h.w && lx < h.w + h.side) {
                    v = h.tone * 0.55;
                    c = 1;
                }
                // Roofs.
                if (h.roof == 1) {
                    double ridge = top - h.w * 0.35;
                    double yl = ridge + (top - ridge) * std::fabs(lx - h.w / 2) / (h.w / 2);
                    if (lx >= 0 && lx < h.w && py > yl && py <= top) {
                        v = lx < h.w / 2 ? 0.74 : 0.5;
                        c = 1;
                    }
                } else if (h.roof == 2) {
                    double r = h.w * 0.36, cx = h.w / 2, cy = top;
                    double d = std::hypot(lx - cx, (py - cy) * 1.15);
                    if (d < r && py <= top) {
                        v = 0.5 + 0.35 * clamp01((cx - lx) / r * 0.8 + 0.3);
                        c = clamp01(r - d + 0.5);
                    }
                    if (std::fabs(lx - cx) < 1 && py > cy - r / 1.15 - 7 && py <= cy - r / 1.15) {
                        v = 0.6;
                        c = 1;
                    }
                    // Columns along the temple's front.
                    if (body && lx >= 0 && lx < h.w && py > top + 6 && std::fmod(lx, 5.0) < 1.6) v = 0.42;
                } else if (h.roof == 3) {
                    double spire = top - h.w * 1.6;
                    double yl = spire + (top - spire) * std::fabs(lx - h.w / 2) / (h.w / 2);
                    if (lx >= 0 && lx < h.w && py > yl && py <= top) {
                        v = lx < h.w / 2 ? 0.7 : 0.42;
                        c = 1;
                    }
                    if (body && lx > 2 && lx < h.w - 2 && py > top + 4 && py < top + 11) v = 0.2;  // the bell opening
                }
                if (c > 0) cv.paint(x, y, v, c);
            }
        }
    }
    // Cypresses among the houses and along the road.
    for (int k = 0; k < 60; ++k) {
        double x = rng.range(0, PW);
        double base = hill(x) + rng.range(4, 30);
        double hgt = rng.range(12, 26), wid = hgt * 0.16;
        for (int y = static_cast<int>(base - hgt) - 1; y <= static_cast<int>(base); ++y)
            for (int xx = static_cast<int>(x - wid) - 1; xx <= static_cast<int>(x + wid) + 1; ++xx) {
                double px = xx + 0.5, py = y + 0.5;
                double t = (base - py) / hgt;  // 0 at the foot, 1 at the tip
                double half = wid * std::sqrt(std::max(0.0, 1 - t)) * std::min(1.0, t * 4 + 0.3);
                double d = std::fabs(px - x) - half;
                if (d < 0.5) cv.paint(xx, y, 0.2 + 0.08 * (px < x ? 1 : 0), clamp01(0.5 - d));
            }
    }
    // The foreground: a dark meadow with a road winding along it, and olive trees.
    auto near = [&](double px) { return ridge_line(px, 186, 22, 200, 66); };
    for (int x = 0; x < PW; ++x) {
        double px = x + 0.5, top = near(px);
        for (int y = 0; y < PH; ++y) {
            double py = y + 0.5, cover = clamp01(py - top + 0.5);
            if (cover <= 0) continue;
            double g = fbm2(px / 4.0, py / 1.5, PW / 4, 0, 4, 71);
            double v = 0.3 + 0.16 * g - 0.14 * clamp01((py - top) / 30);
            double road = std::fabs(py - (top + 10 + 5 * std::sin(px * 2 * pi / 400)));
            if (road < 2.5) v = 0.55 + 0.1 * g;
            cv.paint(x, y, v, cover);
        }
    }
    for (int k = 0; k < 14; ++k) {
        double x = rng.range(0, PW), base = near(x) + rng.range(2, 8);
        double r = rng.range(7, 12);
        for (int y = static_cast<int>(base - 2.6 * r); y <= static_cast<int>(base); ++y)
            for (int xx = static_cast<int>(x - 1.6 * r); xx <= static_cast<int>(x + 1.6 * r); ++xx) {
                double px = xx + 0.5, py = y + 0.5;
                double crown = std::hypot((px - x) / 1.5, py - (base - 1.6 * r)) - r * (0.8 + 0.35 * fbm2(px / 3, py / 3, 0, 0, 3, 99));
                double trunk = std::max(std::fabs(px - x) - 1.2, std::max(base - 1.2 * r - py, py - base));
                double d = std::min(crown, trunk);
                if (d < 0.5) {
                    double lit = crown < 0 ? 0.22 + 0.18 * clamp01((x - px) / r) * fbm2(px / 2, py / 2, 0, 0, 2, 5) : 0.18;
                    cv.paint(xx, y, lit, clamp01(0.5 - d));
                }
            }
    }
    levels(cv.p, 0.002, 0.998, 0.03, 0.97);
    return to_bytes(cv.p);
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
        Street st;
        Pic still = render_photo(st, Camera({-0.7, 1.7, 6.0}, {0.4, 4.2, -30}, 56), 0.0, 75, 1.0);
        photo_finish(still, 1);
        levels(still, 0.005, 0.997, 0.03, 0.97);
        write_asset(out, "still_image", to_bytes(still));
        // The gallery, out of focus as if photographed through the glass of its frame.
        Gallery g;
        Pic back = render_interior(g, Camera({0.6, 1.7, 6.5}, {-0.4, 2.2, -8.0}, 52));
        back = blur(back, 1, false);
        photo_finish(back, 2, 0.3);
        levels(back, 0.01, 0.995, 0.04, 0.92);
        write_asset(out, "gallery_backdrop", to_bytes(back));
    } else if (group == "sequence") {
        Statue s;
        Pic a = render_photo(s, Camera({4.2, 1.6, 1.6}, {-3.0, 2.6, -2.6}, 55), 0.0, 40, 1.0);
        photo_finish(a, 3, 0.5);
        levels(a, 0.005, 0.997, 0.03, 0.8);  // kept below white: the sprites add light
        write_asset(out, "sequence_image_1", to_bytes(a));
        Street st;
        Pic b = render_photo(st, Camera({2.0, 1.0, -15.5}, {-0.6, 6.5, -27}, 60), 0.0, 80, 1.0);
        photo_finish(b, 4, 0.5);
        levels(b, 0.005, 0.997, 0.03, 0.8);  // kept below white: the sprites add light
        write_asset(out, "sequence_image_2", to_bytes(b));
        Facade f;
        Pic c = render_photo(f, Camera({-3.5, 0.9, 7.5}, {0.5, 3.0, 0}, 50), 0.0, 60, 1.0);
        photo_finish(c, 5, 0.5);
        levels(c, 0.005, 0.997, 0.03, 0.8);  // kept below white: the sprites add light
        write_asset(out, "sequence_image_3", to_bytes(c));
    } else if (group == "panorama") {
        write_asset(out, "panorama_image", panorama());
    } else {
        std::fprintf(stderr, "gen_pictures: unknown group %s\n", group.c_str());
        return 2;
    }
    return 0;
}
