// Division by a reciprocal: exact truncating quotients of unsigned numbers from one multiply,
// for a processor without a divide instruction (a division costs some 40 instructions there).
//
// The reciprocal of a divisor d >= 1 is r = floor((2^32 - 1) / d). For any n < 2^32 the estimate
// floor(n x r / 2^32) is floor(n / d) or one less, because d x r > 2^32 - 1 - d; one correction
// step makes it exact. Where the numerators are known to be small, the rounded-up reciprocal
// r + 1 = ceil(2^32 / d) (d >= 2) needs no correction: with e = d x (r + 1) - 2^32 < d the estimate
// floor(n x (r + 1) / 2^32) overshoots n / d by n x e / (d x 2^32), which stays below 1 / d, and so
// never reaches the next integer, as long as n x d <= 2^32 (for example n < 2^22 with d <= 1024).
#pragma once
#include <array>
#include <cstdint>

namespace base {

constexpr uint32_t reciprocal(uint32_t d) { return 0xffffffffu / d; }

// floor(n / d) for any n, from r = reciprocal(d).
constexpr uint32_t divide(uint32_t n, uint32_t d, uint32_t r)
{
    uint32_t q = static_cast<uint32_t>((static_cast<uint64_t>(n) * r) >> 32);
    if (n - q * d >= d) ++q;
    return q;
}

// floor(n / d) from the rounded-up reciprocal r_up = reciprocal(d) + 1, for n x d <= 2^32.
constexpr uint32_t divide_small_numerator(uint32_t n, uint32_t r_up)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(n) * r_up) >> 32);
}

// The same quotients with the sign put back (rounding toward zero, as the division operator
// does): the magnitude is divided and the sign restored without a branch.
constexpr int32_t divide_signed(int32_t a, uint32_t d, uint32_t r)
{
    const uint32_t sign = static_cast<uint32_t>(a >> 31);
    const uint32_t q = divide((static_cast<uint32_t>(a) ^ sign) - sign, d, r);
    return static_cast<int32_t>((q ^ sign) - sign);
}
constexpr int32_t divide_signed_small_numerator(int32_t a, uint32_t r_up)
{
    const uint32_t sign = static_cast<uint32_t>(a >> 31);
    const uint32_t q = divide_small_numerator((static_cast<uint32_t>(a) ^ sign) - sign, r_up);
    return static_cast<int32_t>((q ^ sign) - sign);
}

// Many numerators over one divisor known only at run time: the reciprocal is taken once.
struct Reciprocal {
    uint32_t d;
    uint32_t r;
    constexpr explicit Reciprocal(uint32_t divisor) : d(divisor), r(reciprocal(divisor)) {}
    constexpr uint32_t divide(uint32_t n) const { return base::divide(n, d, r); }
    constexpr int32_t divide_signed(int32_t a) const { return base::divide_signed(a, d, r); }
    // For n x d <= 2^32 and d >= 2.
    constexpr uint32_t rounded_up() const { return r + 1; }
};

// Small divisors take their reciprocals from tables: reciprocals[d] = reciprocal(d) and
// reciprocals_up[d] = reciprocal(d) + 1 for 2 <= d <= 1024 (entries 0 and 1 are 0).
constexpr int32_t reciprocal_table_limit = 1024;
template <uint32_t Add>
constexpr std::array<uint32_t, reciprocal_table_limit + 1> make_reciprocal_table()
{
    std::array<uint32_t, reciprocal_table_limit + 1> t{};
    for (uint32_t d = 2; d <= reciprocal_table_limit; ++d) t[d] = reciprocal(d) + Add;
    return t;
}
inline constexpr std::array<uint32_t, reciprocal_table_limit + 1> reciprocals = make_reciprocal_table<0>();
inline constexpr std::array<uint32_t, reciprocal_table_limit + 1> reciprocals_up = make_reciprocal_table<1>();

// floor(n / d) for d in 2 .. 1024.
constexpr uint32_t divide_unsigned_small(uint32_t n, uint32_t d) { return divide(n, d, reciprocals[d]); }

// a / d rounded toward zero for d in 1 .. 1024 and any a (INT32_MIN included).
constexpr int32_t divide_small(int32_t a, int32_t d)
{
    if (d == 1) return a;
    return divide_signed(a, static_cast<uint32_t>(d), reciprocals[d]);
}

// a / b rounded toward zero for any b: 0 for b = 0, -a (wrapping) for b = -1, so that no division
// traps; small positive divisors take the table.
constexpr int32_t divide_any(int32_t a, int32_t b)
{
    if (b >= 1 && b <= reciprocal_table_limit) return divide_small(a, b);
    if (b == 0) return 0;
    if (b == -1) return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
    return a / b;
}

}  // namespace base
