// The solid world of the rendered views: the still life on its plinth, the statue before its
// columns and the building front, as distance fields with texture coordinates per surface.
#pragma once
#include <cmath>

#include "assets/gen/common.h"
#include "assets/gen/scene3d.h"

namespace gen {

struct UV {
    double u = 0, v = 0;  // in texture repeats; one repeat is 256 texels
};

// Texture coordinates on an axis-aligned box face, u to the right and v downwards as seen from
// outside; `n` is the face normal in the box's own frame and `p` the point in that frame.
inline UV box_face_uv(V3 p, V3 n, double scale)
{
    if (std::fabs(n.y) > 0.7) return {p.x * scale, p.z * scale};  // top: towards the viewer is down
    V3 t = normalize(cross(V3{0, 1, 0}, n));
    return {dot(p, t) * scale, -p.y * scale};
}

// Cylindrical coordinates around the y axis: u runs once per `turns` around, v down the height.
inline UV around_uv(V3 p, double turns, double vscale)
{
    return {std::atan2(p.x, p.z) / (2 * pi) * turns, -p.y * vscale};
}

// ---- Still life: solid objects on a plinth ------------------------------------------------------

struct StillLife {
    enum { plinth, sphere, cube, column, ring, urn };
    static constexpr double cube_turn = 0.55;
    V3 sphere_c{-1.75, 0.85, 0.35}, cube_c{-0.05, 0.62, -0.55}, column_c{1.55, 1.05, -0.35},
        ring_c{0.55, 0.2, 1.05}, urn_c{2.45, 0.0, 0.75};

    double dist(V3 p, int& mat) const
    {
        double d = sd_box(p - V3{0, -0.3, 0}, {3.3, 0.3, 1.8});
        d = std::min(d, sd_box(p - V3{0, -0.72, 0}, {3.5, 0.12, 2.0}));
        d = std::min(d, sd_box(p - V3{0, -1.05, 0}, {3.3, 0.21, 1.8}));
        mat = plinth;
        auto take = [&](double e, int m) {
            if (e < d) {
                d = e;
                mat = m;
            }
        };
        take(sd_sphere(p - sphere_c, 0.85), sphere);
        take(sd_round_box(rot_y(p - cube_c, cube_turn), {0.62, 0.62, 0.62}, 0.03), cube);
        take(sd_cylinder(p - column_c, 0.48, 1.05), column);
        take(sd_torus(p - ring_c, 0.45, 0.2), ring);
        {
            // An urn turned on a lathe: foot, stem, body, neck and lip.
            const double k = 1.45;  // the urn's size
            V3 q = (p - urn_c) * (1 / k);
            double rho = std::sqrt(q.x * q.x + q.z * q.z), y = q.y, r;
            if (y < 0.08) r = 0.3;
            else if (y < 0.25) r = mix(0.3, 0.14, smoothstep(0.08, 0.25, y));
            else if (y < 0.6) r = 0.14 + 0.3 * std::sin(pi / 2 * (y - 0.25) / 0.35);
            else if (y < 1.05) r = 0.13 + 0.155 * (1 + std::cos(pi * (y - 0.6) / 0.45));
            else if (y < 1.2) r = 0.13;
            else r = 0.24;
            take(std::max((rho - r) * 0.7, std::max(-y, y - 1.3)) * k, urn);
        }
        return d;
    }

    UV uv(const Hit& h) const
    {
        V3 p = h.p;
        switch (h.mat) {
        case sphere: {
            V3 q = p - sphere_c;
            return {std::atan2(q.x, q.z) / (2 * pi) * 2, std::acos(std::clamp(q.y / 0.85, -1.0, 1.0)) / pi};
        }
        case cube: {
            V3 q = rot_y(p - cube_c, cube_turn);
            V3 n = rot_y(h.n, cube_turn);
            V3 an{std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)};
            V3 fn = an.x > an.y && an.x > an.z ? V3{n.x > 0 ? 1.0 : -1.0, 0, 0}
                    : an.y > an.z              ? V3{0, n.y > 0 ? 1.0 : -1.0, 0}
                                               : V3{0, 0, n.z > 0 ? 1.0 : -1.0};
            return box_face_uv(q + V3{0.62, -0.62, 0.62}, fn, 0.5);
        }
        case column: {
            V3 q = p - column_c;
            if (h.n.y > 0.7) return {q.x * 0.5, q.z * 0.5};
            return around_uv(q, 2, 0.5);
        }
        case ring: {
            V3 q = p - ring_c;
            double rr = std::sqrt(q.x * q.x + q.z * q.z) - 0.45;
            double phi = std::atan2(q.y, rr);
            return {std::atan2(q.x, q.z) / (2 * pi) * 2, (pi / 2 - phi) / (2 * pi)};
        }
        case urn: {
            V3 q = p - urn_c;
            return around_uv(q, 1, 0.5);
        }
        default: {
            V3 an{std::fabs(h.n.x), std::fabs(h.n.y), std::fabs(h.n.z)};
            V3 fn = an.x > an.y && an.x > an.z ? V3{h.n.x > 0 ? 1.0 : -1.0, 0, 0}
                    : an.y > an.z              ? V3{0, h.n.y > 0 ? 1.0 : -1.0, 0}
                                               : V3{0, 0, h.n.z > 0 ? 1.0 : -1.0};
            return box_face_uv(p, fn, 0.5);
        }
        }
    }

    double sky(V3 rd) const { return 0.10 + 0.16 * clamp01(rd.y * 1.5 + 0.4); }
};

// ---- A statue before columns ------------------------------------------------------------------

struct Statue {
    enum { floor_m, pedestal, figure, column, beam };
    static double fold(V3 q, double amount, double freq)
    {
        return amount * std::sin(std::atan2(q.x, q.z) * freq + q.y * 1.3);
    }

    double figure_dist(V3 p) const
    {
        // A robed figure, 2.4 units tall, standing on the pedestal top at y = 1.1.
        V3 q = p - V3{0, 1.1, 0};
        double robe = sd_cone_capsule(q, {0, 0.05, 0}, {0, 1.2, 0}, 0.42, 0.26) + fold(q, 0.03 * (1.3 - q.y / 1.2), 9);
        double torso = sd_ellipsoid(q - V3{0, 1.5, 0}, {0.27, 0.42, 0.19});
        double d = smin(robe, torso, 0.12);
        // A girdle at the waist and a fold of cloth over the left shoulder.
        d = smin(d, sd_torus(q - V3{0, 1.22, 0}, 0.25, 0.035), 0.03);
        d = smin(d, sd_capsule(q, {-0.22, 1.8, 0.1}, {0.2, 1.28, 0.16}, 0.05), 0.05);
        d = smin(d, sd_capsule(q, {-0.27, 1.78, 0}, {0.27, 1.78, 0}, 0.1), 0.08);
        d = smin(d, sd_capsule(q, {0, 1.82, 0}, {0, 2.0, 0.01}, 0.075), 0.05);
        double head = sd_ellipsoid(q - V3{0, 2.13, 0.02}, {0.13, 0.16, 0.145});
        head = smin(head, sd_sphere(q - V3{0, 2.2, -0.09}, 0.09), 0.04);
        // A face: brow, nose and chin catch the light.
        head = smin(head, sd_capsule(q, {0, 2.17, 0.125}, {0, 2.1, 0.155}, 0.022), 0.02);
        head = smin(head, sd_sphere(q - V3{0, 2.02, 0.09}, 0.045), 0.03);
        head = smin(head, sd_ellipsoid(q - V3{0, 2.24, 0.0}, {0.13, 0.09, 0.14}), 0.03);
        d = smin(d, head, 0.04);
        // Left arm hanging, right arm raised with a wreath.
        d = smin(d, sd_cone_capsule(q, {-0.3, 1.76, 0}, {-0.38, 1.42, 0.06}, 0.075, 0.06), 0.05);
        d = smin(d, sd_cone_capsule(q, {-0.38, 1.42, 0.06}, {-0.3, 1.12, 0.16}, 0.06, 0.05), 0.04);
        d = smin(d, sd_cone_capsule(q, {0.3, 1.76, 0}, {0.48, 2.02, 0.06}, 0.075, 0.06), 0.05);
        d = smin(d, sd_cone_capsule(q, {0.48, 2.02, 0.06}, {0.46, 2.36, 0.08}, 0.06, 0.05), 0.04);
        V3 w = q - V3{0.46, 2.47, 0.08};
        double wr = std::hypot(std::hypot(w.x, w.y) - 0.11, w.z) - 0.03;
        d = std::min(d, wr);
        return d;
    }

    double column_dist(V3 p) const
    {
        // Fluted columns 4.6 tall in a row behind the statue, under a beam.
        double cx = std::round((p.x) / 1.6) * 1.6;
        cx = std::clamp(cx, -4.8, 4.8);
        V3 q = p - V3{cx, 0, -2.6};
        double ang = std::atan2(q.x, q.z);
        double r = 0.34 - 0.012 * std::fabs(std::sin(ang * 10)) - 0.02 * (q.y / 4.6);
        double shaft = sd_cylinder(q - V3{0, 2.3, 0}, r, 2.3);
        double base = sd_cylinder(q - V3{0, 0.12, 0}, 0.44, 0.12);
        double cap = sd_box(q - V3{0, 4.5, 0}, {0.46, 0.1, 0.46});
        double echinus = sd_cone_capsule(q, {0, 4.25, 0}, {0, 4.4, 0}, 0.34, 0.44);
        return std::min(std::min(shaft, base), std::min(cap, echinus));
    }

    double dist(V3 p, int& mat) const
    {
        double d = sd_box(p - V3{0, -0.15, -0.8}, {5.6, 0.15, 3.6});
        mat = floor_m;
        auto take = [&](double e, int m) {
            if (e < d) {
                d = e;
                mat = m;
            }
        };
        take(std::min(sd_box(p - V3{0, 0.55, 0}, {0.62, 0.55, 0.62}),
                      sd_box(p - V3{0, 1.05, 0}, {0.7, 0.06, 0.7})),
             pedestal);
        if (sd_box(p - V3{0, 2.4, 0}, {0.8, 1.4, 0.6}) < d) take(figure_dist(p), figure);
        take(column_dist(p), column);
        take(sd_box(p - V3{0, 4.95, -2.6}, {5.3, 0.35, 0.5}), beam);
        return d;
    }

    UV uv(const Hit& h) const
    {
        V3 p = h.p;
        switch (h.mat) {
        case figure:
            return {std::atan2(p.x, p.z) / (2 * pi) * 2, (3.6 - p.y) * 0.45};
        case column: {
            double cx = std::clamp(std::round(p.x / 1.6) * 1.6, -4.8, 4.8);
            V3 q = p - V3{cx, 0, -2.6};
            if (h.n.y > 0.7) return {q.x * 0.5, q.z * 0.5};
            return around_uv(q, 1, 0.45);
        }
        case floor_m:
            return {p.x * 0.5, p.z * 0.5};
        default: {
            V3 an{std::fabs(h.n.x), std::fabs(h.n.y), std::fabs(h.n.z)};
            V3 fn = an.x > an.y && an.x > an.z ? V3{h.n.x > 0 ? 1.0 : -1.0, 0, 0}
                    : an.y > an.z              ? V3{0, h.n.y > 0 ? 1.0 : -1.0, 0}
                                               : V3{0, 0, h.n.z > 0 ? 1.0 : -1.0};
            return box_face_uv(p, fn, 0.5);
        }
        }
    }

    double sky(V3 rd) const { return 0.14 + 0.2 * clamp01(rd.y * 1.2 + 0.3); }
};

// ---- A building front -------------------------------------------------------------------------

struct Facade {
    enum { stone };
    double dist(V3 p, int& mat) const
    {
        mat = stone;
        // Three steps, a podium, six columns, the wall with a door, entablature and pediment.
        double d = sd_box(p - V3{0, 0.1, 0.9}, {4.6, 0.1, 1.5});
        d = std::min(d, sd_box(p - V3{0, 0.3, 0.7}, {4.4, 0.1, 1.3}));
        d = std::min(d, sd_box(p - V3{0, 0.5, 0.5}, {4.2, 0.1, 1.1}));
        double cx = std::clamp(std::round((p.x + 0.6) / 1.2) * 1.2 - 0.6, -3.0, 3.0);
        V3 q = p - V3{cx, 0, 1.1};
        double ang = std::atan2(q.x, q.z);
        double r = 0.3 - 0.01 * std::fabs(std::sin(ang * 10)) - 0.025 * ((q.y - 0.6) / 3.0);
        double col = sd_cylinder(q - V3{0, 2.1, 0}, r, 1.5);
        col = std::min(col, sd_box(q - V3{0, 0.68, 0}, {0.38, 0.08, 0.38}));
        col = std::min(col, sd_box(q - V3{0, 3.55, 0}, {0.4, 0.07, 0.4}));
        col = std::min(col, sd_cone_capsule(q, {0, 3.3, 0}, {0, 3.45, 0}, 0.29, 0.38));
        d = std::min(d, col);
        double wall = sd_box(p - V3{0, 2.1, -0.1}, {3.8, 1.5, 0.2});
        double door = sd_box(p - V3{0, 1.6, -0.1}, {0.55, 1.0, 0.5});
        double win = std::min(sd_box(p - V3{-2.4, 2.2, -0.1}, {0.35, 0.6, 0.5}),
                              sd_box(p - V3{2.4, 2.2, -0.1}, {0.35, 0.6, 0.5}));
        wall = std::max(wall, -std::min(door, win));
        d = std::min(d, wall);
        // The hall behind: its back wall closes the door and windows in shadow.
        d = std::min(d, sd_box(p - V3{0, 2.1, -1.6}, {3.8, 1.5, 0.2}));
        d = std::min(d, sd_box(p - V3{0, 3.5, -0.9}, {3.8, 0.1, 0.8}));
        d = std::min(d, sd_box(p - V3{0, 0.5, -1.0}, {3.8, 0.1, 0.6}));
        {
            // The frieze, cut by vertical grooves in threes between plain panels.
            double frieze = sd_box(p - V3{0, 3.85, 0.5}, {3.8, 0.25, 0.95});
            double gx = std::fmod(p.x + 100.0, 0.6) - 0.3;
            double groove = std::max(std::fabs(std::fabs(gx) - 0.07) - 0.025, std::max(std::fabs(p.y - 3.85) - 0.2, std::fabs(p.z - 1.45) - 0.03));
            d = std::min(d, std::max(frieze, -groove));
        }
        d = std::min(d, sd_box(p - V3{0, 4.2, 0.55}, {3.95, 0.1, 1.0}));
        {
            // Pediment: a low triangular prism above the cornice.
            V3 t = p - V3{0, 4.3, 0.5};
            double slope = (std::fabs(t.x) * 0.32 + t.y - 1.25) / std::hypot(0.32, 1.0);
            double ped = std::max(std::max(slope, -t.y), std::fabs(t.z) - 0.9);
            // A round window in the middle of the tympanum.
            double oculus = std::max(std::hypot(t.x, t.y - 0.5) - 0.28, std::fabs(t.z - 0.9) - 0.12);
            ped = std::max(ped, -oculus);
            d = std::min(d, ped);
        }
        return d;
    }

    // One planar projection across the whole front: u across its width, v down its height.
    UV uv(const Hit& h) const { return {(h.p.x + 4.6) / 9.2, (5.6 - h.p.y) / 5.6}; }

    double sky(V3 rd) const { return 0.16 + 0.22 * clamp01(rd.y * 1.2 + 0.2); }
};

}  // namespace gen
