// Sine and cosine in double-double arithmetic, rounded once to double.
//
// A fast evaluation (about 62 correct bits) answers when its error bound cannot straddle a
// rounding boundary, which is all but about one call in a few hundred; the others are evaluated
// again with the whole series in double-double (about 100 bits).
#include "base/trig.h"

#include <cmath>
#include <cstdint>

namespace base {

namespace {

// A number held as the unevaluated sum hi + lo, |lo| <= half an ulp of hi.
struct Dd {
    double hi;
    double lo;
};

// a + b exactly (Knuth).
constexpr Dd two_sum(double a, double b)
{
    const double s = a + b;
    const double v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

// a + b exactly, for |a| >= |b| (Dekker).
constexpr Dd fast_two_sum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// a x b exactly (Dekker's product: each factor split into two 26-bit halves).
constexpr Dd two_product(double a, double b)
{
    constexpr double splitter = 134217729.0;  // 2^27 + 1
    const double ta = splitter * a;
    const double ah = ta - (ta - a);
    const double al = a - ah;
    const double tb = splitter * b;
    const double bh = tb - (tb - b);
    const double bl = b - bh;
    const double p = a * b;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

constexpr Dd multiply(Dd a, Dd b)
{
    Dd p = two_product(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return fast_two_sum(p.hi, p.lo);
}

// 1 - a, for 0 <= a < 1/2.
constexpr Dd one_minus(Dd a)
{
    Dd s = fast_two_sum(1.0, -a.hi);
    s.lo -= a.lo;
    return fast_two_sum(s.hi, s.lo);
}

// 1 / d in double-double: the rounded quotient and the rest of it.
constexpr Dd reciprocal(double d)
{
    const double q = 1.0 / d;
    const Dd p = two_product(q, d);
    return {q, ((1.0 - p.hi) - p.lo) / d};
}

// 1 / (n (n + 1)) for the series' steps n = 1 .. 26.
struct StepReciprocals {
    Dd of[27];
    constexpr StepReciprocals() : of{}
    {
        for (int32_t n = 1; n <= 26; ++n) of[n] = reciprocal(static_cast<double>(n * (n + 1)));
    }
};
constexpr StepReciprocals steps;

// pi / 2 as four 27-bit pieces and a last double (168 bits), so that k times each of the first
// four is exact for |k| < 2^26; and the double nearest 2 / pi.
constexpr double half_pi_1 = 0x1.921fb54p+0;
constexpr double half_pi_2 = 0x1.10b461p-30;
constexpr double half_pi_3 = 0x1.a626330p-58;
constexpr double half_pi_4 = 0x1.45c06e0p-86;
constexpr double half_pi_5 = 0x1.cd129024e088ap-115;
constexpr double two_over_pi = 0x1.45f306dc9c883p-1;
constexpr double domain = 0x1p26;

// r = x - k pi / 2 for k = x x 2 / pi rounded, as a double-double, |r| <= pi / 4 (plus a hair).
// x - k x half_pi_1 is exact (the two are within a factor of two of each other); the later pieces
// are exact products summed with their rounding errors kept. The absolute error is below 2^-130.
Dd reduce(double x, int32_t& quadrant)
{
    const double k = std::floor(x * two_over_pi + 0.5);
    quadrant = static_cast<int32_t>(static_cast<int64_t>(k) & 3);
    Dd r = two_sum(x - k * half_pi_1, -(k * half_pi_2));
    const Dd third = two_sum(r.hi, -(k * half_pi_3));
    r.hi = third.hi;
    r.lo += third.lo - k * half_pi_4 - k * half_pi_5;
    return fast_two_sum(r.hi, r.lo);
}

// The Taylor series of sin r / r (first = 2) or cos r (first = 1), nested so that each step
// multiplies by 1 / (n (n + 1)):
//   sin r / r = 1 - r^2 / (2 x 3) (1 - r^2 / (4 x 5) (1 - ...)),
//   cos r     = 1 - r^2 / (1 x 2) (1 - r^2 / (3 x 4) (1 - ...)),
// to n = 26 or 25; the first term left out is below 2^-105 of the result for |r| <= 0.8. The
// outer `exact_steps` steps run in double-double, the inner ones in plain doubles: the inner
// value's relative error (below 2^-50) reaches the result scaled by the product of the outer
// steps' factors r^2 / (n (n + 1)).
Dd series(Dd r2, int32_t first, int32_t exact_steps)
{
    const int32_t last_exact = first + 2 * (exact_steps - 1);
    double inner = 1.0;
    for (int32_t n = first + 24; n > last_exact; n -= 2) inner = 1.0 - r2.hi * inner * steps.of[n].hi;
    Dd t{inner, 0.0};
    for (int32_t n = last_exact; n >= first; n -= 2) t = one_minus(multiply(multiply(r2, t), steps.of[n]));
    return t;
}

// Three exact steps: the inner error scaled by r^6 / 5040 (sine) or r^6 / 720 (cosine), at most
// 2^-61.6 of the result.
constexpr int32_t fast_steps = 3;
constexpr double fast_inner_error = 0x1p-50;

// sin x (phase 0) or cos x (phase 1).
double evaluate(double x, int32_t phase)
{
    int32_t quadrant = 0;
    const Dd r = reduce(x, quadrant);
    quadrant = (quadrant + phase) & 3;
    const Dd r2 = multiply(r, r);
    const bool cosine_series = (quadrant & 1) != 0;
    const int32_t first = cosine_series ? 1 : 2;

    // The fast evaluation, and its error bound: the inner steps' error through the exact steps'
    // factors, the double-double steps' own (2^-100 of the result) and the reduction's.
    Dd v = series(r2, first, fast_steps);
    if (!cosine_series) v = multiply(r, v);
    double factor = fast_inner_error;
    for (int32_t n = first; n < first + 2 * fast_steps; n += 2) factor *= r2.hi * steps.of[n].hi;
    const double bound = 2.0 * ((factor + 0x1p-100) * std::fabs(v.hi) + 0x1p-128);
    double rounded = v.hi + v.lo;
    // Every value within the bound rounds to the same double: the result is that double.
    if (v.hi + (v.lo + bound) != rounded || v.hi + (v.lo - bound) != rounded) {
        v = series(r2, first, 13);
        if (!cosine_series) v = multiply(r, v);
        rounded = v.hi + v.lo;
    }
    return (quadrant & 2) != 0 ? -rounded : rounded;
}

}  // namespace

double sine(double x)
{
    // Below 2^-26 sin x differs from x by less than x^3 / 6, under a quarter of x's ulp: the
    // result is x (zeros keep their sign).
    if (std::fabs(x) < 0x1p-26) return x;
    if (!(std::fabs(x) < domain)) return std::sin(x);
    return evaluate(x, 0);
}

double cosine(double x)
{
    if (!(std::fabs(x) < domain)) return std::cos(x);
    return evaluate(x, 1);
}

}  // namespace base
