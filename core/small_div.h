// Exact truncating division by small positive divisors without a divide instruction: a reciprocal
// from a table, one 32x32->64 multiply and one correction step.
#pragma once
#include <array>
#include <cstdint>

namespace core {

// Divisors 1 .. small_div_limit take the table; larger ones divide.
constexpr int32_t small_div_limit = 1024;

// reciprocal[d] = floor((2^32 - 1) / d) for d >= 2. For n < 2^32, floor(n x reciprocal[d] / 2^32)
// is floor(n / d) or one less, because d x reciprocal[d] >= 2^32 - d.
constexpr std::array<uint32_t, small_div_limit + 1> make_reciprocals()
{
    std::array<uint32_t, small_div_limit + 1> r{};
    for (int32_t d = 2; d <= small_div_limit; ++d) r[d] = 0xffffffffu / static_cast<uint32_t>(d);
    return r;
}
inline constexpr std::array<uint32_t, small_div_limit + 1> reciprocals = make_reciprocals();

// floor(n / d) from r = floor((2^32 - 1) / d): the estimate, floor(n / d) or one less, is
// corrected once.
inline uint32_t divide_by_reciprocal(uint32_t n, uint32_t d, uint32_t r)
{
    uint32_t q = static_cast<uint32_t>((static_cast<uint64_t>(n) * r) >> 32);
    if (n - q * d >= d) ++q;
    return q;
}

// floor(n / d) for d in 2 .. small_div_limit.
inline uint32_t divide_unsigned_small(uint32_t n, uint32_t d) { return divide_by_reciprocal(n, d, reciprocals[d]); }

// Many numerators over one divisor d >= 2 known only at run time: the reciprocal is taken once,
// then each quotient is one multiply and one correction. floor((2^32 - 1) / d) x d >= 2^32 - d
// holds for every d, so the estimate is again floor(n / d) or one less for any n < 2^32.
struct Reciprocal {
    uint32_t d;
    uint32_t r;
    explicit Reciprocal(uint32_t divisor) : d(divisor), r(0xffffffffu / divisor) {}
    uint32_t divide(uint32_t n) const { return divide_by_reciprocal(n, d, r); }
};

// a / d rounded toward zero, as the division operator gives it, for d in 1 .. small_div_limit and
// any a (INT32_MIN included).
inline int32_t divide_small(int32_t a, int32_t d)
{
    if (d == 1) return a;
    const uint32_t magnitude = a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
    const uint32_t q = divide_unsigned_small(magnitude, static_cast<uint32_t>(d));
    return a < 0 ? static_cast<int32_t>(0u - q) : static_cast<int32_t>(q);
}

// a / b rounded toward zero for any b: 0 for b = 0, -a (wrapping) for b = -1, so that no
// division traps; small positive divisors take the reciprocal table.
inline int32_t divide_any(int32_t a, int32_t b)
{
    if (b >= 1 && b <= small_div_limit) return divide_small(a, b);
    if (b == 0) return 0;
    if (b == -1) return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
    return a / b;
}

}  // namespace core
