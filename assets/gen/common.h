// Shared helpers of the build-time asset generators: output, a seeded generator, small vector
// maths, periodic noise and float pictures. Deterministic: no clock, no unseeded randomness.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/catalog_sizes.h"

namespace gen {

using Bytes = std::vector<uint8_t>;

// Writes OUTDIR/NAME.bin; stops the generator if the size is not the catalogued one.
inline void write_asset(const std::string& outdir, const char* name, const Bytes& bytes)
{
    // Looks the name up in the catalogue sizes; an unknown name (-1) fails the same way as a wrong
    // length, so each output must match its catalogue entry exactly before any file is opened.
    long want = catalog_size(name);
    if (want < 0 || static_cast<long>(bytes.size()) != want) {
        std::fprintf(stderr, "generator: %s has %zu bytes, the catalogue says %ld\n", name,
                     bytes.size(), want);
        std::exit(1);
    }
    std::string path = outdir + "/" + name + ".bin";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    // fclose sits before the && so it runs even after a short write, and its own result counts
    // too, because buffered bytes can fail to reach the file only at close.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        std::fprintf(stderr, "generator: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// splitmix64: small, fast, and the same sequence everywhere.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed) {}
    // Adds the fixed increment to the state, then mixes the sum by two xor-shift-multiply rounds;
    // the state steps the same way on every call, so a seed always gives the same stream.
    uint64_t next()
    {
        uint64_t z = (s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // The top 53 bits of next(), divided by 2^53, fill a double's mantissa exactly: results lie in
    // [0, 1) and never reach 1.
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double a, double b) { return a + (b - a) * uniform(); }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

constexpr double pi = 3.14159265358979323846;

inline double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline double mix(double a, double b, double t) { return a + (b - a) * t; }
// a must differ from b; x at or below a gives 0, at or above b gives 1, and halfway gives 0.5.
inline double smoothstep(double a, double b, double x)
{
    double t = clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}
inline uint8_t to_byte(double v)
{
    // Rounds half up and clamps: 0.5 gives floor(127.5 + 0.5) = 128, and 1.2 gives 255.
    double c = std::floor(v * 255.0 + 0.5);
    return static_cast<uint8_t>(c < 0 ? 0 : (c > 255 ? 255 : c));
}

struct V3 {
    double x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline V3 operator*(double s, V3 a) { return {a.x * s, a.y * s, a.z * s}; }
inline V3 operator-(V3 a) { return {-a.x, -a.y, -a.z}; }
inline double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double length(V3 a) { return std::sqrt(dot(a, a)); }
inline V3 normalize(V3 a)
{
    double l = length(a);
    return l > 0 ? a * (1.0 / l) : a;
}

// Hash of integer lattice points, 0..1.
inline double hash3(int x, int y, int z, uint32_t seed)
{
    uint32_t h = seed * 0x27d4eb2du;
    h ^= static_cast<uint32_t>(x) * 0x85ebca6bu;
    h = (h ^ (h >> 15)) * 0xc2b2ae35u;
    h ^= static_cast<uint32_t>(y) * 0x9e3779b1u;
    h = (h ^ (h >> 13)) * 0x85ebca6bu;
    h ^= static_cast<uint32_t>(z) * 0x165667b1u;
    h = (h ^ (h >> 16)) * 0x27d4eb2du;
    h ^= h >> 15;
    return static_cast<double>(h) * (1.0 / 4294967296.0);
}

// A remainder that stays non-negative, e.g. wrap(-1, 512) = 511; a period of 0 or less returns v
// unchanged, which is how the noise functions turn periodicity off.
inline int wrap(int v, int period) { return period > 0 ? ((v % period) + period) % period : v; }

// Value noise on the plane, periodic in x and y with the given lattice periods (0: not periodic).
inline double vnoise2(double x, double y, int px, int py, uint32_t seed)
{
    double fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    double tx = x - fx, ty = y - fy;
    // Quintic fade 6t^5 - 15t^4 + 10t^3: zero slope and curvature at the lattice points, so cell
    // edges leave no creases.
    tx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
    ty = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
    // Wrapping the lattice indices makes corner px hash like corner 0, so the noise repeats every
    // px units in x and every py units in y.
    int x0 = wrap(ix, px), x1 = wrap(ix + 1, px), y0 = wrap(iy, py), y1 = wrap(iy + 1, py);
    double a = hash3(x0, y0, 0, seed), b = hash3(x1, y0, 0, seed);
    double c = hash3(x0, y1, 0, seed), d = hash3(x1, y1, 0, seed);
    return mix(mix(a, b, tx), mix(c, d, tx), ty);
}

// Fractal sum of periodic value noise, about 0..1; the periods double with each octave.
inline double fbm2(double x, double y, int px, int py, int octaves, uint32_t seed, double gain = 0.5)
{
    double sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave has its own seed, and its frequency and lattice periods double together, so
        // every octave repeats over the same span and the sum stays periodic.
        sum += amp * vnoise2(x, y, px, py, seed + 101u * static_cast<uint32_t>(o));
        norm += amp;
        amp *= gain;
        x *= 2;
        y *= 2;
        px *= 2;
        py *= 2;
    }
    // Dividing by the summed amplitudes keeps the result near 0..1; with gain 0.5 and three
    // octaves the divisor is 1 + 0.5 + 0.25 = 1.75.
    return sum / norm;
}

// Value noise in space (not periodic), about 0..1.
inline double vnoise3(V3 p, uint32_t seed)
{
    double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy), iz = static_cast<int>(fz);
    double tx = p.x - fx, ty = p.y - fy, tz = p.z - fz;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    tz = tz * tz * (3 - 2 * tz);
    double c[2][2][2];
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int d = 0; d < 2; ++d) c[a][b][d] = hash3(ix + a, iy + b, iz + d, seed);
    double x00 = mix(c[0][0][0], c[1][0][0], tx), x10 = mix(c[0][1][0], c[1][1][0], tx);
    double x01 = mix(c[0][0][1], c[1][0][1], tx), x11 = mix(c[0][1][1], c[1][1][1], tx);
    return mix(mix(x00, x10, ty), mix(x01, x11, ty), tz);
}

inline double fbm3(V3 p, int octaves, uint32_t seed)
{
    double sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * vnoise3(p, seed + 57u * static_cast<uint32_t>(o));
        norm += amp;
        amp *= 0.5;
        // A factor of 2.03 rather than 2 keeps the lattices of successive octaves from coinciding.
        p = p * 2.03;
    }
    return sum / norm;
}

// A float picture, values nominally 0..1.
struct Pic {
    int w = 0, h = 0;
    std::vector<double> v;
    Pic() = default;
    Pic(int w_, int h_, double fill = 0) : w(w_), h(h_), v(static_cast<size_t>(w_) * h_, fill) {}
    // Row-major, y * w + x; x and y must lie inside the picture.
    double& at(int x, int y) { return v[static_cast<size_t>(y) * w + x]; }
    double at(int x, int y) const { return v[static_cast<size_t>(y) * w + x]; }
    // Wraps horizontally, clamps vertically.
    double wrap_at(int x, int y) const { return at(wrap(x, w), std::clamp(y, 0, h - 1)); }
    // Edges repeat outward: x = -3 reads column 0, y = h reads row h - 1.
    double clamp_at(int x, int y) const { return at(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)); }
};

// Box blur, horizontally wrapping or clamped; three passes approximate a gaussian.
inline Pic blur(const Pic& src, int radius, bool wrap_x, bool wrap_y = false, int passes = 3)
{
    Pic a = src;
    if (radius <= 0) return a;
    Pic b(a.w, a.h);
    double n = 2.0 * radius + 1;
    // Each pass blurs horizontally from a into b, then vertically from b back into a, so the
    // result is in a after every pass; dividing by 2r + 1 leaves a flat picture unchanged.
    for (int p = 0; p < passes; ++p) {
        for (int y = 0; y < a.h; ++y)
            for (int x = 0; x < a.w; ++x) {
                double s = 0;
                // Wrapping reads from the far side of the picture; clamping repeats the edge
                // pixel.
                for (int k = -radius; k <= radius; ++k)
                    s += wrap_x ? a.at(wrap(x + k, a.w), y) : a.clamp_at(x + k, y);
                b.at(x, y) = s / n;
            }
        for (int y = 0; y < a.h; ++y)
            for (int x = 0; x < a.w; ++x) {
                double s = 0;
                for (int k = -radius; k <= radius; ++k)
                    s += wrap_y ? b.at(x, wrap(y + k, b.h)) : b.clamp_at(x, y + k);
                a.at(x, y) = s / n;
            }
    }
    return a;
}

inline Bytes to_bytes(const Pic& p)
{
    Bytes out(p.v.size());
    for (size_t i = 0; i < p.v.size(); ++i) out[i] = to_byte(p.v[i]);
    return out;
}

// Stretches the values so that the given low and high percentiles become lo and hi.
inline void levels(Pic& p, double pct_lo, double pct_hi, double lo = 0.0, double hi = 1.0)
{
    // Percentiles come from a sorted copy: for 512 x 80 = 40960 values and pct_lo 0.01, the low
    // value is sorted element floor(0.01 x 40959) = 409.
    std::vector<double> s = p.v;
    std::sort(s.begin(), s.end());
    double a = s[static_cast<size_t>(pct_lo * (s.size() - 1))];
    double b = s[static_cast<size_t>(pct_hi * (s.size() - 1))];
    // If the two percentiles are equal there is nothing to stretch, and the picture is left as it
    // is.
    if (b <= a) return;
    for (double& x : p.v) x = clamp01(lo + (hi - lo) * (x - a) / (b - a));
}

}  // namespace gen
