// Exact floor and square root on the bits of a double, so that no floating-point instruction or
// library is needed; sin and cos outside the engine's own domain.
#include "handheld/runtime/maths.h"

#include <cstdint>
#include <cstring>

#include "base/trig.h"

namespace runtime {

namespace {
uint64_t bits(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, 8);
    return b;
}
double from_bits(uint64_t b)
{
    double x;
    std::memcpy(&x, &b, 8);
    return x;
}
constexpr uint64_t one = 1;
}  // namespace

// The fraction bits cleared, and one subtracted from a negative number that had some.
double floor_exact(double x)
{
    const uint64_t b = bits(x);
    const int32_t e = static_cast<int32_t>((b >> 52) & 0x7FF) - 1023;
    if (e >= 52) return x;  // an integer already, or infinite, or NaN
    if (e < 0) {            // |x| < 1
        if ((b << 1) == 0) return x;
        return (b >> 63) ? -1.0 : 0.0;
    }
    const uint64_t fraction = (one << (52 - e)) - 1;
    if ((b & fraction) == 0) return x;
    const double t = from_bits(b & ~fraction);
    return (b >> 63) ? t - 1.0 : t;
}

// With the significand m (53 bits, 54 after making the exponent even) the root's 54 leading bits
// are the integer square root of m x 2^54, taken two bits at a time; the 54th bit and whether
// anything remains decide the rounding.
double sqrt_exact(double x)
{
    const uint64_t b = bits(x);
    if ((b << 1) == 0) return x;                            // +0 and -0
    if (b >> 63) return from_bits(0x7FF8000000000000ull);  // below zero: NaN
    int32_t e = static_cast<int32_t>(b >> 52);
    if (e == 0x7FF) return x;  // infinity or NaN
    uint64_t m = b & ((one << 52) - 1);
    if (e == 0) {  // subnormal: normalised
        e = 1;
        while (!(m & (one << 52))) m <<= 1, --e;
    } else {
        m |= one << 52;
    }
    e -= 1023;
    if (e & 1) {
        m <<= 1;
        e -= 1;
    }
    e /= 2;
    uint64_t hi = m >> 10, lo = m << 54;  // m x 2^54 in 128 bits
    uint64_t q = 0, r = 0;                // the root so far and the remainder (below 2^57)
    for (int32_t i = 0; i < 64; ++i) {
        r = (r << 2) | (hi >> 62);
        hi = (hi << 2) | (lo >> 62);
        lo <<= 2;
        const uint64_t trial = (q << 2) | 1;
        q <<= 1;
        if (r >= trial) {
            r -= trial;
            q |= 1;
        }
    }
    // q in [2^53, 2^55): 54 bits or, for the doubled significand, still below 2^54 x sqrt 2 x ...
    int32_t extra = 0;
    while ((q >> extra) >= (one << 54)) ++extra;
    const bool sticky = r != 0 || (q & ((one << extra) - 1)) != 0;
    q >>= extra;
    e += extra;
    uint64_t root = q >> 1;
    if ((q & 1) && (sticky || (root & 1))) ++root;
    if (root >> 53) {
        root >>= 1;
        ++e;
    }
    return from_bits((static_cast<uint64_t>(e + 1023) << 52) | (root & ((one << 52) - 1)));
}

namespace {
// x modulo 2 pi, with 2 pi in three parts (each product of k and a part is exact below 2^53/2^27).
double reduced(double x)
{
    constexpr double two_pi_1 = 6.28318530717958623200e+00;
    constexpr double two_pi_2 = 2.44929359829470635445e-16;
    const double k = floor_exact(x / two_pi_1 + 0.5);
    return (x - k * two_pi_1) - k * two_pi_2;
}
}  // namespace

double sin_outside(double x)
{
    if (x - x != 0.0) return from_bits(0x7FF8000000000000ull);  // infinite or NaN
    return base::sine(reduced(x));
}

double cos_outside(double x)
{
    if (x - x != 0.0) return from_bits(0x7FF8000000000000ull);
    return base::cosine(reduced(x));
}

}  // namespace runtime
