// A small sphere-tracing renderer over signed distance fields, shared by the generators of the
// lookup maps and of the rendered pictures: camera rays, marching, normals, soft shadows, and
// the one light of the whole demo (low from the upper left, in front).
#pragma once
#include <algorithm>
#include <cmath>

#include "assets/gen/common.h"

namespace gen {

// The light of every rendered view: from the upper left, slightly in front.
inline V3 light_dir() { return normalize(V3{-0.74, 0.6, 0.3}); }

// ---- Distance primitives ----------------------------------------------------------------------

inline double sd_sphere(V3 p, double r) { return length(p) - r; }

inline double sd_box(V3 p, V3 b)
{
    V3 q{std::fabs(p.x) - b.x, std::fabs(p.y) - b.y, std::fabs(p.z) - b.z};
    V3 m{std::max(q.x, 0.0), std::max(q.y, 0.0), std::max(q.z, 0.0)};
    return length(m) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0);
}

inline double sd_round_box(V3 p, V3 b, double r) { return sd_box(p, b - V3{r, r, r}) - r; }

// Vertical cylinder around the y axis, from y = -h to h.
inline double sd_cylinder(V3 p, double r, double h)
{
    double dx = std::sqrt(p.x * p.x + p.z * p.z) - r, dy = std::fabs(p.y) - h;
    return std::min(std::max(dx, dy), 0.0) + std::hypot(std::max(dx, 0.0), std::max(dy, 0.0));
}

inline double sd_torus(V3 p, double R, double r)
{
    double q = std::sqrt(p.x * p.x + p.z * p.z) - R;
    return std::sqrt(q * q + p.y * p.y) - r;
}

inline double sd_capsule(V3 p, V3 a, V3 b, double r)
{
    V3 pa = p - a, ba = b - a;
    double h = std::clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h) - r;
}

// Capsule whose radius runs from ra at a to rb at b (approximate but well-behaved).
inline double sd_cone_capsule(V3 p, V3 a, V3 b, double ra, double rb)
{
    V3 pa = p - a, ba = b - a;
    double h = std::clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h) - mix(ra, rb, h);
}

inline double sd_ellipsoid(V3 p, V3 r)
{
    double k0 = length(V3{p.x / r.x, p.y / r.y, p.z / r.z});
    double k1 = length(V3{p.x / (r.x * r.x), p.y / (r.y * r.y), p.z / (r.z * r.z)});
    return k1 > 0 ? k0 * (k0 - 1.0) / k1 : -std::min(r.x, std::min(r.y, r.z));
}

inline double smin(double a, double b, double k)
{
    double h = std::clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
    return mix(b, a, h) - k * h * (1.0 - h);
}

inline V3 rot_y(V3 p, double a)
{
    double c = std::cos(a), s = std::sin(a);
    return {c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
}

// ---- Camera and marching ----------------------------------------------------------------------

struct Camera {
    V3 eye, forward, right, up;
    double focal;  // in units of half the image height
    Camera(V3 from, V3 at, double fov_deg)
    {
        eye = from;
        forward = normalize(at - from);
        right = normalize(cross(forward, V3{0, 1, 0}));
        up = cross(right, forward);
        focal = 1.0 / std::tan(fov_deg * pi / 360.0);
    }
    // Ray through image point (px, py) of a w x h image, pixel centres at +0.5.
    V3 ray(double px, double py, int w, int h) const
    {
        double sx = (2.0 * px - w) / h, sy = (h - 2.0 * py) / h;
        return normalize(forward * focal + right * sx + up * sy);
    }
};

struct Hit {
    bool hit = false;
    double t = 0;
    V3 p, n;
    int mat = -1;
};

// Scene: double dist(V3 p, int& mat) const, returning the distance and the nearest material.
template <class Scene>
Hit march(const Scene& s, V3 ro, V3 rd, double tmax, int steps = 220)
{
    Hit h;
    double t = 0.001;
    int mat = -1;
    double d = 1e9;
    for (int i = 0; i < steps && t < tmax; ++i) {
        d = s.dist(ro + rd * t, mat);
        if (d < 0.0004 * t + 0.0002) {
            h.hit = true;
            break;
        }
        t += d * 0.9;
    }
    // A ray that grazes an edge can use up its steps while still touching the surface.
    if (!h.hit && t < tmax && d < 0.004 * t) h.hit = true;
    if (h.hit) {
        h.t = t;
        h.p = ro + rd * t;
        h.mat = mat;
    }
    if (!h.hit) return h;
    const double e = 0.0005 + 0.0002 * h.t;
    int m;
    V3 p = h.p;
    h.n = normalize(V3{s.dist(p + V3{e, 0, 0}, m) - s.dist(p - V3{e, 0, 0}, m),
                       s.dist(p + V3{0, e, 0}, m) - s.dist(p - V3{0, e, 0}, m),
                       s.dist(p + V3{0, 0, e}, m) - s.dist(p - V3{0, 0, e}, m)});
    return h;
}

// Soft shadow towards the light: 1 lit, 0 in full shadow.
template <class Scene>
double soft_shadow(const Scene& s, V3 p, V3 n, double k = 10.0, double tmax = 20.0)
{
    V3 ro = p + n * 0.003;
    V3 ld = light_dir();
    double res = 1.0, t = 0.01;
    int m;
    for (int i = 0; i < 90 && t < tmax; ++i) {
        double d = s.dist(ro + ld * t, m);
        if (d < 0.0005) return 0.0;
        res = std::min(res, k * d / t);
        t += std::clamp(d, 0.01, 0.5);
    }
    return clamp01(res);
}

// Ambient occlusion from five taps along the normal.
template <class Scene>
double occlusion(const Scene& s, V3 p, V3 n, double scale = 1.0)
{
    double occ = 0, w = 1;
    int m;
    for (int i = 1; i <= 5; ++i) {
        double h = 0.03 * scale * i * i;
        double d = s.dist(p + n * h, m);
        occ += (h - d) * w;
        w *= 0.6;
    }
    return clamp01(1.0 - 2.2 * occ / scale);
}

// Lit value of a surface point of a given albedo: sun, sky, bounce, occlusion.
template <class Scene>
double light_surface(const Scene& s, const Hit& h, V3 rd, double albedo, double ao_scale = 1.0)
{
    V3 ld = light_dir();
    double diff = std::max(0.0, dot(h.n, ld));
    double sh = diff > 0 ? soft_shadow(s, h.p, h.n) : 0.0;
    double ao = occlusion(s, h.p, h.n, ao_scale);
    double sky = 0.5 + 0.5 * h.n.y;
    double bounce = clamp01(0.5 - 0.5 * h.n.y) * 0.3;
    V3 hv = normalize(ld - rd);
    double specular = std::pow(std::max(0.0, dot(h.n, hv)), 24.0) * 0.12 * sh;
    double v = albedo * (1.1 * diff * sh + 0.15 * sky * ao + 0.08 * bounce * ao) + specular;
    return v;
}

// Gentle filmic curve from linear light to a display value 0..1.
inline double tone(double x)
{
    x = std::max(0.0, x);
    double y = x / (1.0 + 0.35 * x) * 1.35;
    return clamp01(std::pow(clamp01(y), 1.0 / 1.7));
}

}  // namespace gen
