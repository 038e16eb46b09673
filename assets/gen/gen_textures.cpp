// Generates the flat artwork: the ornament texture, two carved bands, the film loop, the three
// sprites, the gallery's frame and the panorama's foreground mask.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/gen/common.h"
#include "assets/gen/relief.h"

using namespace gen;

namespace {

// ---- map_texture: a light ornament on black, tiling both ways -----------------------------------

// Distance to the nearest point of a circle lattice with the given spacing, offset and radius.
double lattice_circle(double x, double y, double spacing, double ox, double oy, double r)
{
    double cx = std::floor((x - ox) / spacing + 0.5) * spacing + ox;
    double cy = std::floor((y - oy) / spacing + 0.5) * spacing + oy;
    double best = 1e9;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
            best = std::min(best, std::fabs(std::hypot(x - cx - i * spacing, y - cy - j * spacing) - r));
    return best;
}

Bytes map_texture()
{
    const int N = 256;
    Pic height(N, N), glow(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            double px = x + 0.5, py = y + 0.5;
            // Interlaced circles on a 64-texel lattice and on its centres: a quatrefoil net.
            double d1 = lattice_circle(px, py, 64, 0, 0, 32);
            double d2 = lattice_circle(px, py, 64, 32, 32, 32);
            // A rosette in every cell centre: eight petals around a boss.
            double cx = std::floor(px / 64) * 64 + 32, cy = std::floor(py / 64) * 64 + 32;
            double rx = px - cx, ry = py - cy, rr = std::hypot(rx, ry), a = std::atan2(ry, rx);
            double petal = rr - (9 + 5 * std::fabs(std::cos(a * 4)));
            double boss = rr - 3.2;
            double h = 0;
            h = std::max(h, stroke(d1, 1.3, 1.0) * 1.0);
            h = std::max(h, stroke(d2, 1.3, 1.0) * 0.9);
            h = std::max(h, stroke(petal, 1.1, 0.9) * 0.85);
            h = std::max(h, clamp01(-boss / 2 + 0.5));
            height.at(x, y) = h;
            glow.at(x, y) = h;
        }
    Pic soft = blur(height, 2, true, true);
    Pic hf(N, N);
    for (size_t i = 0; i < hf.v.size(); ++i) hf.v[i] = height.v[i] * 2.5 + soft.v[i] * 2.0;
    Pic alb(N, N, 1.0);
    Pic lit = light_relief(hf, alb, true, true, 0.55, 1.2);
    Pic halo = blur(glow, 4, true, true);
    Pic out(N, N);
    for (size_t i = 0; i < out.v.size(); ++i) {
        double v = height.v[i] * lit.v[i] * 0.95 + halo.v[i] * 0.22;
        out.v[i] = clamp01(v);
    }
    return to_bytes(out);
}

// ---- Bands: carved friezes, 512 x 80, wrapping across their ends --------------------------------

constexpr int BW = 512, BH = 80;

// An arcade: eight arches, each holding a different carved motif, between two mouldings.
Bytes band_arcade()
{
    Pic h(BW, BH);
    for (int y = 0; y < BH; ++y)
        for (int x = 0; x < BW; ++x) {
            double px = x + 0.5, py = y + 0.5;
            double v = 3.0;                                            // the wall face
            if (py < 7 || py > 73) v = 5.0 + 1.2 * std::sin(py * 0.9);  // mouldings
            if ((py > 7 && py < 9.5) || (py > 70.5 && py < 73)) v = 1.5;
            int arch = static_cast<int>(px / 64);
            double ax = arch * 64 + 32;
            double lx = px - ax;
            // The opening: a round-headed recess 40 wide, its crown at row 16.
            double r = 20;
            double inside = (py > 36 && std::fabs(lx) < r) || std::hypot(lx, py - 36) < r;
            double d_open = std::min(std::fabs(std::fabs(lx) - r), std::fabs(std::hypot(lx, py - 36) - r));
            if (inside && py < 68) {
                v = 0.0;
                double fx = lx, fy = py;
                switch (arch % 4) {
                case 0: {  // the statue with the raised wreath, on a small pedestal
                    double dd = std::hypot(fx, fy - 27) - 3.2;
                    dd = std::min(dd, std::hypot(fx / 5.5, (fy - 38) / 7.5) * 5.5 - 5.5);
                    if (fy > 37 && fy < 61) dd = std::min(dd, std::fabs(fx) - (3.8 + (fy - 37) * 0.2));
                    dd = std::min(dd, dist_segment(fx, fy, 4, 33, 8, 24) - 1.4);
                    dd = std::min(dd, std::fabs(std::hypot(fx - 8.4, fy - 20.5) - 2.3) - 0.8);
                    dd = std::min(dd, dist_segment(fx, fy, -4.5, 33, -5.6, 47) - 1.3);
                    double ped = std::max(std::fabs(fx) - 7, std::max(61 - fy, fy - 67));
                    if (ped < 0) v = 2.4;
                    if (dd < 0) v = 2.3 + 0.5 * clamp01(-dd / 2.5) - 0.15 * (std::sin(fx * 1.6) > 0.6 && fy > 44 ? 1 : 0);
                    break;
                }
                case 1: {  // an amphora
                    double bodyd = std::hypot(fx / 8.5, (fy - 50) / 10.0) - 1.0;
                    double neck = std::max(std::fabs(fx) - 2.5, std::max(36 - fy, fy - 42));
                    double lip = std::max(std::fabs(fx) - 4.5, std::fabs(fy - 36) - 1.2);
                    double foot = std::max(std::fabs(fx) - 4, std::max(59 - fy, fy - 64));
                    double handle = std::fabs(std::hypot(std::fabs(fx) - 6, fy - 42) - 3.2) - 0.9;
                    if (bodyd < 0 || neck < 0 || lip < 0 || foot < 0 || handle < 0) v = 2.5;
                    break;
                }
                case 2: {  // a cypress
                    double tree = std::hypot(fx / 6.0, (fy - 44) / 19.0) - 1.0;
                    double trunk = std::max(std::fabs(fx) - 1.2, std::max(60 - fy, fy - 66));
                    if (tree < 0 || trunk < 0) v = 2.4 + 0.4 * std::sin(fy * 1.7 + fx);
                    break;
                }
                default: {  // a tower with a dome
                    double tower = std::max(std::fabs(fx) - 6, std::max(36 - fy, fy - 66));
                    double dome = std::hypot(fx, fy - 36) - 7;
                    double spire = std::max(std::fabs(fx) - 0.8, std::max(24 - fy, fy - 30));
                    double window = std::max(std::fabs(fx) - 2, std::fabs(fy - 48) - 4);
                    if ((tower < 0 || dome < 0 || spire < 0) && window > 0) v = 2.6;
                    break;
                }
                }
            } else if (d_open < 2.5 && py < 68) {
                v = 3.6;  // the arch's moulded rim
            }
            // Pilasters between the arches, and the sill.
            double pil = std::fabs(std::fmod(px, 64.0) - 0.0);
            pil = std::min(pil, 64 - pil);
            if (pil < 5 && py > 9 && py < 71) v = 3.8 + (pil < 1.5 ? -0.8 : 0);
            if (py > 66 && py < 70.5) v = 4.2;
            h.at(x, y) = v;
        }
    Pic hs = blur(h, 1, true, false, 1);
    Pic alb = stone_albedo(BW, BH, 0.8, 0.35, 11);
    Pic lit = light_relief(hs, alb, true, false, 0.3, 1.1);
    // Depth darkens the recesses.
    for (size_t i = 0; i < lit.v.size(); ++i) lit.v[i] *= 0.45 + 0.55 * clamp01(hs.v[i] / 3.0);
    levels(lit, 0.01, 0.995, 0.02, 0.97);
    return to_bytes(lit);
}

// A meander border above and below a row of rosettes.
Bytes band_meander()
{
    Pic h(BW, BH);
    for (int y = 0; y < BH; ++y)
        for (int x = 0; x < BW; ++x) {
            double px = x + 0.5, py = y + 0.5;
            double v = 1.0;
            auto key = [&](double yy) {
                // A Greek key on a 16-pixel cell: the classic hook drawn as strokes.
                double cx = std::fmod(px, 16.0), cy = yy;
                double d = 1e9;
                d = std::min(d, dist_segment(cx, cy, 0, 14, 16, 14));
                d = std::min(d, dist_segment(cx, cy, 2, 14, 2, 2));
                d = std::min(d, dist_segment(cx, cy, 2, 2, 12, 2));
                d = std::min(d, dist_segment(cx, cy, 12, 2, 12, 10));
                d = std::min(d, dist_segment(cx, cy, 12, 10, 6, 10));
                d = std::min(d, dist_segment(cx, cy, 6, 10, 6, 6));
                return stroke(d, 1.0, 0.7);
            };
            if (py < 18) v += 2.0 * key(py - 1);
            if (py > 62) v += 2.0 * key(79 - py);
            if (py > 18.5 && py < 20.5) v = 2.5;
            if (py > 59.5 && py < 61.5) v = 2.5;
            if (py > 21 && py < 59) {
                double cell = std::floor(px / 32), cx = cell * 32 + 16, cy = 40;
                double rx = px - cx, ry = py - cy, rr = std::hypot(rx, ry), a = std::atan2(ry, rx);
                if (static_cast<int>(cell) % 2 == 0) {
                    double petals = rr - (8 + 6 * std::pow(std::fabs(std::cos(a * 3)), 0.7));
                    v = 0.6;
                    if (petals < 0) v = 2.4 - rr * 0.06;
                    if (rr < 3.5) v = 3.4;
                    if (std::fabs(rr - 16) < 1.4) v = 2.8;
                } else {
                    // An egg between darts.
                    double egg = std::hypot(rx / 7.0, (ry + 1.5) / 11.0) - 1.0;
                    v = 0.6;
                    if (egg < 0) v = 2.0 + 1.2 * std::sqrt(std::max(0.0, -egg));
                    if (std::fabs(egg - 0.25) < 0.08) v = 2.6;
                    if (std::fabs(rx) > 12 && std::fabs(ry) < 14 - (std::fabs(rx) - 12) * 3) v = 2.2;
                }
            }
            h.at(x, y) = v;
        }
    Pic hs = blur(h, 1, true, false, 1);
    Pic alb = stone_albedo(BW, BH, 0.82, 0.3, 23);
    Pic lit = light_relief(hs, alb, true, false, 0.3, 1.2);
    for (size_t i = 0; i < lit.v.size(); ++i) lit.v[i] *= 0.5 + 0.5 * clamp01(hs.v[i] / 2.5);
    levels(lit, 0.01, 0.995, 0.03, 0.96);
    return to_bytes(lit);
}

// ---- The film loop: light thrown up from water, 29 frames that close on themselves --------------

// The texture plane is a torus of 2 pi by 2 pi. Warping it by sines of whole frequencies keeps it
// a torus, and advancing their phases by whole turns over the 29 frames closes the loop; the
// bright caustic lines are where the warped waves cross zero.
Bytes film_loop()
{
    const int N = 256, F = 29;
    Bytes out(static_cast<size_t>(N) * N * F);
    const int kx[4] = {1, 2, 3, 1}, ky[4] = {2, 1, 1, 3}, nt[4] = {1, -1, 2, -2}, mt[4] = {-1, 2, 1, 1};
    const double phx[4] = {0.3, 1.7, 4.1, 2.2}, phy[4] = {5.1, 0.9, 3.3, 1.4};
    for (int f = 0; f < F; ++f) {
        double t = 2 * pi * f / F;
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                double X = x * 2 * pi / N, Y = y * 2 * pi / N;
                for (int i = 0; i < 4; ++i) {
                    double a = 0.55 / (i + 1);
                    double nx = X + a * std::sin(ky[i] * Y + nt[i] * t + phx[i]);
                    double ny = Y + a * std::sin(kx[i] * X + mt[i] * t + phy[i]);
                    X = nx;
                    Y = ny;
                }
                double s1 = std::sin(3 * X) + std::sin(3 * Y);
                double s2 = std::sin(5 * X + 2 * Y) + std::sin(5 * Y - 2 * X + t);
                double v = 0.1 + 0.9 * std::exp(-std::fabs(s1) * 5.0) + 0.35 * std::exp(-std::fabs(s2) * 6.0);
                out[static_cast<size_t>(f) * N * N + y * N + x] = to_byte(clamp01(v * 0.9));
            }
    }
    return out;
}

// ---- Sprites: engraved line drawings, light on black --------------------------------------------

constexpr int SW = 196, SH = 120;

// Lines with a faint glow; the glow is cut off where it is weakest so that about three quarters
// of the sprite stays black (adds nothing to the picture below).
Bytes finish_sprite(Pic& lines)
{
    Pic halo = blur(lines, 3, false);
    Pic out(SW, SH);
    for (size_t i = 0; i < out.v.size(); ++i) out.v[i] = clamp01(lines.v[i] * 0.92 + halo.v[i] * 0.5);
    std::vector<double> sorted = out.v;
    std::sort(sorted.begin(), sorted.end());
    double cut = std::max(sorted[sorted.size() * 3 / 4], 0.5 / 255);
    for (double& v : out.v) v = v <= cut ? 0 : std::max(v, 1.0 / 255);
    return to_bytes(out);
}

// An astrolabe: rings, a scale of degrees, a star and the ecliptic.
Bytes sprite_astrolabe()
{
    Pic l(SW, SH);
    const double cx = 98, cy = 60, R = 54;
    for (int y = 0; y < SH; ++y)
        for (int x = 0; x < SW; ++x) {
            double px = x + 0.5 - cx, py = y + 0.5 - cy, r = std::hypot(px, py), a = std::atan2(py, px);
            double v = 0;
            v = std::max(v, stroke(r - R, 1.2));
            v = std::max(v, stroke(r - (R - 7), 0.7));
            double deg = a / (2 * pi) * 360;
            double tick = std::fabs(deg / 10 - std::round(deg / 10)) * 10 * pi / 180 * r;
            if (r > R - 7 && r < R) v = std::max(v, stroke(tick, 0.45) * 0.9);
            double tick5 = std::fabs(deg / 5 - std::round(deg / 5)) * 5 * pi / 180 * r;
            if (r > R - 4 && r < R) v = std::max(v, stroke(tick5, 0.4) * 0.7);
            // The ecliptic, off centre, and two almucantar arcs.
            v = std::max(v, stroke(std::hypot(px + 0, py + 12) - 30, 0.8) * (r < R - 7 ? 0.9 : 0));
            v = std::max(v, stroke(std::hypot(px, py - 22) - 18, 0.6) * (r < R - 7 ? 0.7 : 0));
            v = std::max(v, stroke(std::hypot(px, py - 40) - 34, 0.6) * (r < R - 7 ? 0.6 : 0));
            // An eight-pointed star: the rete's pointers.
            double star = 1e9;
            for (int k = 0; k < 16; ++k) {
                double a0 = k * pi / 8, a1 = (k + 1) * pi / 8;
                double r0 = k % 2 ? 12.0 : 38.0, r1 = k % 2 ? 38.0 : 12.0;
                star = std::min(star, dist_segment(px, py, r0 * std::cos(a0), r0 * std::sin(a0), r1 * std::cos(a1),
                                                   r1 * std::sin(a1)));
            }
            v = std::max(v, stroke(star, 0.6) * 0.95);
            v = std::max(v, stroke(r - 2.5, 0.9));
            // The throne and ring on top.
            v = std::max(v, stroke(std::hypot(px, py + R + 4) - 3.5, 0.8));
            l.at(x, y) = v;
        }
    return finish_sprite(l);
}

// A plan of the city: walls and towers, a ring street, streets to the gates, a river.
Bytes sprite_plan()
{
    Pic l(SW, SH);
    const double cx = 98, cy = 60, R = 50;
    for (int y = 0; y < SH; ++y)
        for (int x = 0; x < SW; ++x) {
            double px = x + 0.5 - cx, py = y + 0.5 - cy, r = std::hypot(px, py), a = std::atan2(py, px);
            double v = 0;
            double wall = r - R * (1 + 0.05 * std::cos(a * 3 + 0.5));
            v = std::max(v, stroke(wall, 1.4));
            v = std::max(v, stroke(wall + 3, 0.5) * 0.7);
            for (int k = 0; k < 10; ++k) {
                double ta = k * 2 * pi / 10 + 0.2;
                double tr = R * (1 + 0.05 * std::cos(ta * 3 + 0.5));
                double d = std::hypot(px - tr * std::cos(ta), py - tr * std::sin(ta)) - 3.5;
                v = std::max(v, stroke(d, 0.9));
            }
            v = std::max(v, stroke(r - 24, 0.7) * 0.85);
            for (int k = 0; k < 5; ++k) {
                double ga = k * 2 * pi / 5 + 0.2 + pi / 10;
                double d = dist_segment(px, py, 24 * std::cos(ga), 24 * std::sin(ga), (R + 2) * std::cos(ga),
                                        (R + 2) * std::sin(ga));
                v = std::max(v, stroke(d, 0.6) * 0.8);
            }
            // The square and its temple.
            v = std::max(v, stroke(sd_rect(px, py, 0, 0, 9, 7), 0.7));
            v = std::max(v, clamp01(-sd_rect(px, py, 0, 0, 3, 2)) * 0.9);
            // The river, crossing from the upper left.
            double river = py - (-0.45 * px + 10 * std::sin(px * 0.05)) - 14;
            double band = std::fabs(river) - 4;
            v = std::max(v, stroke(band, 0.6) * 0.8);
            if (band < 0) v = std::max(v, 0.18 + 0.12 * std::sin(px * 0.8 + py * 0.3));
            l.at(x, y) = v;
        }
    return finish_sprite(l);
}

// The elevation of the hall: pediment, six columns, steps, with construction lines.
Bytes sprite_elevation()
{
    Pic l(SW, SH);
    for (int y = 0; y < SH; ++y)
        for (int x = 0; x < SW; ++x) {
            double px = x + 0.5, py = y + 0.5;
            double v = 0;
            double d = 1e9;
            d = std::min(d, dist_segment(px, py, 38, 40, 98, 14));
            d = std::min(d, dist_segment(px, py, 98, 14, 158, 40));
            d = std::min(d, dist_segment(px, py, 36, 40, 160, 40));
            d = std::min(d, dist_segment(px, py, 40, 44, 156, 44));
            d = std::min(d, dist_segment(px, py, 40, 50, 156, 50));
            for (int k = 0; k < 6; ++k) {
                double cx = 50 + k * 19.2;
                d = std::min(d, dist_segment(px, py, cx - 4, 52, cx - 4.8, 92));
                d = std::min(d, dist_segment(px, py, cx + 4, 52, cx + 4.8, 92));
                d = std::min(d, dist_segment(px, py, cx - 6, 51, cx + 6, 51));
                d = std::min(d, dist_segment(px, py, cx - 6.5, 93, cx + 6.5, 93));
            }
            for (int s = 0; s < 3; ++s) d = std::min(d, dist_segment(px, py, 34 - 4 * s, 95 + 4 * s, 162 + 4 * s, 95 + 4 * s));
            v = std::max(v, stroke(d, 0.75));
            // Construction: the circle of the proportions and a scale below.
            v = std::max(v, stroke(std::hypot(px - 98, py - 60) - 52, 0.4) * 0.45);
            v = std::max(v, stroke(dist_segment(px, py, 98, 6, 98, 112), 0.35) * 0.35);
            double sc = dist_segment(px, py, 30, 112, 166, 112);
            v = std::max(v, stroke(sc, 0.5) * 0.7);
            for (int k = 0; k <= 8; ++k) v = std::max(v, stroke(dist_segment(px, py, 30 + k * 17, 109, 30 + k * 17, 115), 0.45) * 0.7);
            l.at(x, y) = v;
        }
    return finish_sprite(l);
}

// ---- The gallery's frame: a dark carved border around a clear middle ------------------------------

Bytes gallery_overlay()
{
    const int W = 320, H = 200;
    Pic h(W, H), open(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double px = x + 0.5, py = y + 0.5;
            double inner = sd_rect(px, py, 160, 100, 126, 74, 16);  // > 0 on the frame
            double outer = -sd_rect(px, py, 160, 100, 160, 100, 0);  // distance to the picture's edge
            // Position along the nearest side, for the repeating ornament.
            bool horizontal = std::fabs(py - 100) - 74 > std::fabs(px - 160) - 126;
            double along = horizontal ? px : py;
            double v = 2.0;
            v += 1.3 * clamp01(1 - std::fabs(inner - 1.5) / 1.8);           // the bevel at the opening
            double bead = std::fmod(along + 1000.0, 7.0) - 3.5;
            if (inner > 3.5 && inner < 8.5)                                   // a row of beads
                v += 1.2 * clamp01(1 - std::hypot(bead, inner - 6) / 2.4);
            v += 0.9 * stroke(inner - 9.8, 0.5);                              // a fillet
            // A running leaf in the wide band: waves with a leaf in each turn.
            if (inner > 11 && outer > 5) {
                double band_mid = horizontal ? (py < 100 ? 10.0 : 190.0) : (px < 160 ? 14.0 : 306.0);
                double across = (horizontal ? py : px) - band_mid;
                double wave = 2.2 * std::sin(along * 2 * pi / 24);
                double stem = std::fabs(across - wave) - 0.9;
                double turn = std::fmod(along + 1000.0, 24.0) - 12.0;
                double leaf = std::hypot(turn * 0.5, (across + (turn > 0 ? -2.0 : 2.0)) * 1.1) - 1.9;
                v += 1.0 * clamp01(0.8 - stem) + 0.9 * clamp01(-leaf * 0.8);
            }
            v += 1.2 * clamp01(1 - std::fabs(outer - 2.5) / 2.5);            // the outer rim
            // Rosettes at the corners.
            for (double cx : {16.0, 304.0})
                for (double cy : {14.0, 186.0}) {
                    double rx = px - cx, ry = py - cy, rr = std::hypot(rx, ry), a = std::atan2(ry, rx);
                    double petal = rr - (4.5 + 3.5 * std::fabs(std::cos(a * 4)));
                    if (petal < 0) v = 2.6 + 1.2 * clamp01(-petal / 3) + (rr < 2.2 ? 0.8 : 0);
                }
            h.at(x, y) = v;
            open.at(x, y) = inner < 0 ? 1 : 0;
        }
    Pic alb = stone_albedo(W, H, 0.34, 0.35, 77);
    Pic lit = light_relief(blur(h, 1, false, false, 1), alb, false, false, 0.22, 1.3);
    Bytes out(W * H);
    for (int i = 0; i < W * H; ++i) {
        if (open.v[i] > 0) {
            out[i] = 255;
        } else {
            // Dark stone: the frame stays well below the picture it surrounds.
            out[i] = std::min<uint8_t>(to_byte(std::min(lit.v[i], 0.5)), 128);
        }
    }
    return out;
}

// ---- The panorama's foreground: columns of a ruined portico, dark with soft edges ----------------

Bytes panorama_mask()
{
    const int W = 800, H = 200;
    Pic solid(W, H, 0);
    struct Col {
        double x, half, top;  // centre, half width of the shaft, top row (0: whole height)
    };
    const Col cols[] = {{70, 17, 0}, {250, 15, 46}, {330, 18, 0}, {540, 14, 92}, {690, 19, 0}};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double px = x + 0.5, py = y + 0.5;
            double d = 1e9;
            for (const Col& c : cols) {
                for (int k = -1; k <= 1; ++k) {
                    double dx = px - c.x - k * W;
                    double taper = c.half * (1 - 0.08 * py / H);
                    double shaft = std::fabs(dx) - taper;
                    double top = c.top;
                    // Broken tops are ragged.
                    if (top > 0) top += 7 * std::sin(dx * 0.4 + c.x) + 4 * std::sin(dx * 1.3);
                    double cut = top - py;
                    double sd = std::max(shaft, cut);
                    if (c.top == 0) {
                        double cap = std::max(std::fabs(dx) - c.half - 7, std::fabs(py - 12) - 8);
                        sd = std::min(sd, cap);
                    }
                    double base = std::max(std::fabs(dx) - c.half - 6, std::fabs(py - 192) - 8);
                    sd = std::min(sd, base);
                    d = std::min(d, sd);
                }
            }
            // The architrave runs over the standing columns at the top.
            double beam = std::max(std::fabs(py - 3) - 5, -1.0);
            d = std::min(d, beam);
            // A balustrade between the second and third standing columns: rail, balusters, plinth.
            for (int k = -1; k <= 1; ++k) {
                double bx = px - k * W;
                if (bx > 352 && bx < 672) {
                    double rail = std::max(std::fabs(py - 152) - 4, -1.0);
                    double plinth = std::max(std::fabs(py - 194) - 6, -1.0);
                    double lx = std::fmod(bx - 352, 20.0) - 10;
                    double bal_w = 3.2 + 2.2 * std::sin(clamp01((py - 156) / 32) * pi);
                    double baluster = std::max(std::fabs(lx) - bal_w, std::max(156 - py, py - 188));
                    d = std::min(d, std::min(std::min(rail, plinth), baluster));
                }
            }
            solid.at(x, y) = d;
        }
    // Ivy hanging from the architrave: strands that sway, with leaves along them.
    Rng rng(88);
    for (int k = 0; k < 9; ++k) {
        double x0 = rng.range(0, W), len = rng.range(40, 110), sway = rng.range(4, 12), ph = rng.range(0, 2 * pi);
        for (int step = 0; step < static_cast<int>(len); ++step) {
            double yy = 8 + step, xx = x0 + sway * std::sin(step * 0.05 + ph) * (step / len);
            bool is_leaf = step % 9 == 4;
            double side = (step / 9) % 2 ? 1.0 : -1.0;
            double leaf = is_leaf ? rng.range(2.2, 3.2) : 0.9 * (1 - step / (len * 1.4));
            double lx = xx + side * 3.0 * is_leaf;
            for (int y = static_cast<int>(yy - 6); y <= static_cast<int>(yy + 6); ++y)
                for (int x = static_cast<int>(lx - 7); x <= static_cast<int>(lx + 7); ++x) {
                    if (y < 0 || y >= H) continue;
                    // Leaves are pointed ellipses leaning outwards; the strand is a thin line.
                    double ex = x + 0.5 - lx, ey = y + 0.5 - yy;
                    double dd = is_leaf ? std::hypot((ex - side * ey * 0.5) * 0.75, ey * 1.4) - leaf
                                        : std::hypot(ex, ey) - leaf;
                    double& cell = solid.at(wrap(x, W), y);
                    cell = std::min(cell, dd);
                }
        }
    }
    Pic out(W, H);
    for (int i = 0; i < W * H; ++i) {
        double d = solid.v[i];
        // 0 inside, a soft penumbra of about three pixels outside: soft at this resolution, and
        // every partly shaded pixel costs a multiply in each frame of the scene.
        out.v[i] = d <= 0 ? 0 : smoothstep(0, 3, d) * 0.9 + 0.1 * clamp01(d / 1.5);
    }
    Bytes b(W * H);
    for (int i = 0; i < W * H; ++i) b[i] = solid.v[i] <= 0 ? 0 : to_byte(out.v[i]);
    return b;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_textures OUTDIR\n");
        return 2;
    }
    std::string out = argv[1];
    write_asset(out, "map_texture", map_texture());
    write_asset(out, "band_texture_1", band_arcade());
    write_asset(out, "band_texture_2", band_meander());
    write_asset(out, "anim_texture_frames", film_loop());
    write_asset(out, "sequence_sprite_1", sprite_astrolabe());
    write_asset(out, "sequence_sprite_2", sprite_plan());
    write_asset(out, "sequence_sprite_3", sprite_elevation());
    write_asset(out, "gallery_overlay", gallery_overlay());
    write_asset(out, "panorama_mask", panorama_mask());
    return 0;
}
