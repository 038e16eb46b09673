// Sine and cosine in double-double arithmetic, rounded once to double.
//
// A fast evaluation (about 63 correct bits, some 70 operations) answers when its error bound
// cannot straddle a rounding boundary, which is all but about one call in 340; the others
// are evaluated again with the whole series in double-double (about 100 bits). The fast one splits
// the reduced argument r into a + t, a a multiple of 1/128 whose sine and cosine come from a table
// (worked out at compile time by the accurate series), |t| <= 1/256:
//   sin(a + t) = sin a + cos a t + sin a (cos t - 1) + cos a (sin t - t),
//   cos(a + t) = cos a - sin a t + cos a (cos t - 1) - sin a (sin t - t);
// the first two terms are summed exactly, the rest are small enough for plain doubles.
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
constexpr double quarter_pi = 0x1.921fb54442d18p-1;  // below pi / 4
constexpr double domain = 0x1p26;

// r = x - k pi / 2 for k = x x 2 / pi rounded, as a double-double, |r| <= pi / 4 (plus a hair).
// x - k x half_pi_1 is exact (the two are within a factor of two of each other); the later pieces
// are exact products summed with their rounding errors kept. The absolute error is below 2^-130.
Dd reduce(double x, int32_t& quadrant)
{
    if (std::fabs(x) <= quarter_pi) {
        quadrant = 0;
        return {x, 0.0};
    }
    const double k = std::floor(x * two_over_pi + 0.5);
    quadrant = static_cast<int32_t>(static_cast<int64_t>(k) & 3);
    Dd r = two_sum(x - k * half_pi_1, -(k * half_pi_2));
    const Dd third = two_sum(r.hi, -(k * half_pi_3));
    r.hi = third.hi;
    r.lo += third.lo - k * half_pi_4 - k * half_pi_5;
    return fast_two_sum(r.hi, r.lo);
}

// The Taylor series of sin r / r (first = 2) or cos r (first = 1) in double-double, nested so
// that each step multiplies by 1 / (n (n + 1)):
//   sin r / r = 1 - r^2 / (2 x 3) (1 - r^2 / (4 x 5) (1 - ...)),
//   cos r     = 1 - r^2 / (1 x 2) (1 - r^2 / (3 x 4) (1 - ...)),
// to n = 26 or 25; the first term left out is below 2^-105 of the result for |r| <= 0.8.
constexpr Dd series(Dd r2, int32_t first)
{
    Dd t{1.0, 0.0};
    for (int32_t n = first + 24; n >= first; n -= 2) t = one_minus(multiply(multiply(r2, t), steps.of[n]));
    return t;
}

constexpr Dd accurate_sine(Dd r) { return multiply(r, series(multiply(r, r), 2)); }
constexpr Dd accurate_cosine(Dd r) { return series(multiply(r, r), 1); }

// sin and cos of i / 128 for i = 0 .. 102 (the reduced argument stays below 101.5 / 128).
struct TableEntry {
    Dd sine;
    Dd cosine;
};
struct Table {
    TableEntry at[103];
    constexpr Table() : at{}
    {
        for (int32_t i = 0; i < 103; ++i) {
            const Dd a{static_cast<double>(i) / 128.0, 0.0};
            at[i] = {accurate_sine(a), accurate_cosine(a)};
        }
    }
};
constexpr Table table;

// The fast evaluation's error, relative to the result: the small terms (below 2^-16 of the
// result) carry a few roundings of 2^-53 each, the table 2^-100; 2^-62 covers them with room.
// The reduction adds at most 2^-130 absolutely.
constexpr double fast_relative_error = 0x1p-62;
constexpr double reduction_error = 0x1p-126;

// A reduced argument r >= 0 split into i / 128 + t, t = th + tl, with the parts of sin t and
// cos t that both evaluations use.
struct Split {
    Dd r;
    const TableEntry* e;
    double th;
    double tl;
    double sine_tail;    // sin th - th
    double cosine_tail;  // cos th - 1
};

Split split(Dd r)
{
    const int32_t i = static_cast<int32_t>(r.hi * 128.0 + 0.5);
    const double th = r.hi - static_cast<double>(i) * (1.0 / 128);  // exact: the two are close
    const double t2 = th * th;
    return {r, &table.at[i], th, r.lo, th * t2 * (-1.0 / 6 + t2 * (1.0 / 120 - t2 * (1.0 / 5040))),
            t2 * (-0.5 + t2 * (1.0 / 24 + t2 * (-1.0 / 720 + t2 * (1.0 / 40320))))};
}

// y rounded to double when its error bound allows, otherwise the accurate series' result.
double rounded(Dd y, const Split& s, bool cosine)
{
    const double bound = fast_relative_error * std::fabs(y.hi) + reduction_error;
    // Every value within the bound rounds to the same double: the result is that double.
    if (y.hi + (y.lo + bound) == y.hi && y.hi + (y.lo - bound) == y.hi) return y.hi;
    const Dd v = cosine ? accurate_cosine(s.r) : accurate_sine(s.r);
    return v.hi + v.lo;
}

double sine_of(const Split& s)
{
    const TableEntry& e = *s.e;
    const Dd p = two_product(e.cosine.hi, s.th);
    const Dd h = two_sum(e.sine.hi, p.hi);
    const double rest = e.sine.lo + p.lo + e.cosine.hi * s.tl + e.cosine.lo * s.th + e.sine.hi * s.cosine_tail +
                        e.cosine.hi * s.sine_tail;
    return rounded(fast_two_sum(h.hi, h.lo + rest), s, false);
}

double cosine_of(const Split& s)
{
    const TableEntry& e = *s.e;
    const Dd p = two_product(e.sine.hi, s.th);
    const Dd h = two_sum(e.cosine.hi, -p.hi);
    const double rest = e.cosine.lo - p.lo - e.sine.hi * s.tl - e.sine.lo * s.th + e.cosine.hi * s.cosine_tail -
                        e.sine.hi * s.sine_tail;
    return rounded(fast_two_sum(h.hi, h.lo + rest), s, true);
}

// sin x and cos x through the reduced argument: with x = r + k pi / 2, sin x is sin r, cos r,
// -sin r or -cos r as k mod 4 is 0 to 3, and cos x is sin(x + pi / 2). A negative r is evaluated
// as -r (sin(-r) = -sin r, cos(-r) = cos r).
void evaluate(double x, double* sine_out, double* cosine_out)
{
    int32_t quadrant = 0;
    Dd r = reduce(x, quadrant);
    const bool negative = r.hi < 0.0;
    if (negative) r = {-r.hi, -r.lo};
    const Split s = split(r);
    const bool odd = (quadrant & 1) != 0;
    double sin_r = 0.0;
    double cos_r = 0.0;
    if ((sine_out && odd) || (cosine_out && !odd)) cos_r = cosine_of(s);
    if ((sine_out && !odd) || (cosine_out && odd)) sin_r = negative ? -sine_of(s) : sine_of(s);
    if (sine_out) {
        const double v = odd ? cos_r : sin_r;
        *sine_out = (quadrant & 2) != 0 ? -v : v;
    }
    if (cosine_out) {
        const double v = odd ? sin_r : cos_r;
        *cosine_out = ((quadrant + 1) & 2) != 0 ? -v : v;
    }
}

}  // namespace

double sine(double x)
{
    // Below 2^-26 sin x differs from x by less than x^3 / 6, under a quarter of x's ulp: the
    // result is x (zeros keep their sign).
    if (std::fabs(x) < 0x1p-26) return x;
    if (!(std::fabs(x) < domain)) return std::sin(x);
    double s = 0.0;
    evaluate(x, &s, nullptr);
    return s;
}

double cosine(double x)
{
    if (!(std::fabs(x) < domain)) return std::cos(x);
    double c = 0.0;
    evaluate(x, nullptr, &c);
    return c;
}

void sine_cosine(double x, double& sine_out, double& cosine_out)
{
    if (!(std::fabs(x) < domain)) {
        sine_out = std::sin(x);
        cosine_out = std::cos(x);
        return;
    }
    evaluate(x, &sine_out, &cosine_out);
    if (std::fabs(x) < 0x1p-26) sine_out = x;
}

}  // namespace base
