// Carved stone on the flat: height fields lit by the demo's one light, and line drawing by
// distance, for the textures, bands, frames, masks and sprites.
#pragma once
#include <cmath>

#include "assets/gen/common.h"

namespace gen {

// The light in picture space (x right, y down, z towards the viewer): from the upper left.
inline V3 picture_light() { return normalize(V3{-0.55, -0.72, 0.55}); }

// Lights a height field (values in pixels of height). Wraps in x and/or y where asked.
// Returns the lit value times albedo plus an ambient share.
inline Pic light_relief(const Pic& height, const Pic& albedo, bool wrap_x, bool wrap_y, double ambient = 0.28,
                        double strength = 1.0)
{
    Pic out(height.w, height.h);
    V3 l = picture_light();
    auto h = [&](int x, int y) {
        x = wrap_x ? wrap(x, height.w) : std::clamp(x, 0, height.w - 1);
        y = wrap_y ? wrap(y, height.h) : std::clamp(y, 0, height.h - 1);
        return height.at(x, y);
    };
    for (int y = 0; y < height.h; ++y)
        for (int x = 0; x < height.w; ++x) {
            double dx = (h(x + 1, y) - h(x - 1, y)) * 0.5 * strength;
            double dy = (h(x, y + 1) - h(x, y - 1)) * 0.5 * strength;
            V3 n = normalize(V3{-dx, -dy, 1.0});
            double d = std::max(0.0, dot(n, l));
            out.at(x, y) = albedo.at(x, y) * (ambient + (1 - ambient) * d / l.z);
        }
    return out;
}

// A stroke profile: 1 on a line of half width w, fading over `soft` pixels.
inline double stroke(double dist, double w, double soft = 0.8)
{
    return clamp01((w + soft - std::fabs(dist)) / (2 * soft));
}

inline double dist_segment(double px, double py, double ax, double ay, double bx, double by)
{
    double vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
    double t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    return std::hypot(wx - vx * t, wy - vy * t);
}

// Signed distance to a rounded rectangle centred at (cx, cy) with half sizes (hx, hy).
inline double sd_rect(double px, double py, double cx, double cy, double hx, double hy, double r = 0)
{
    double qx = std::fabs(px - cx) - hx + r, qy = std::fabs(py - cy) - hy + r;
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
}

// Periodic stone grain: a mottled albedo around `base`.
inline Pic stone_albedo(int w, int h, double base, double amount, uint32_t seed, bool periodic_y = false)
{
    Pic a(w, h);
    int px = w / 16, py = periodic_y ? h / 16 : 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double n = fbm2(x / 16.0, y / 16.0, px, py, 4, seed);
            double fine = vnoise2(x / 2.0, y / 2.0, w / 2, periodic_y ? h / 2 : 0, seed + 7);
            a.at(x, y) = base * (1 - amount + amount * 1.6 * n) * (0.93 + 0.14 * fine);
        }
    return a;
}

}  // namespace gen
