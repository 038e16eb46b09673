// Division by reciprocals gives exactly the division operator's quotient, for the divisors and
// numerators the engine meets and their extremes.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "base/reciprocal.h"

namespace {

// The reference quotient: divisor 0 gives 0 rather than trapping, and divisor −1 negates through
// unsigned arithmetic, so INT32_MIN / −1 gives INT32_MIN instead of overflowing.
int32_t plain_div(int32_t a, int32_t b)
{
    if (b == 0) return 0;
    if (b == -1) return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
    return a / b;
}

TEST(SmallDivision, MatchesTheDivisionOperatorForEveryTableDivisor)
{
    std::mt19937 rng(7);
    const int32_t fixed[] = {0, 1, -1, 2, -2, 319, 320, 321, 65535, 65536, -65536, 20971519, -20971520,
                             INT32_MAX, INT32_MAX - 1, INT32_MIN, INT32_MIN + 1};
    // Divisors from −3 to three past the table limit, so both ends of the reciprocal table and the
    // divisors just outside it are covered.
    for (int32_t d = -3; d <= base::reciprocal_table_limit + 3; ++d) {
        for (int32_t a : fixed) ASSERT_EQ(base::divide_any(a, d), plain_div(a, d)) << a << " / " << d;
        // Multiples of d and their neighbours are where a quotient one off would show.
        for (int32_t k = 0; k < 200; ++k) {
            const int32_t a = static_cast<int32_t>(rng());
            ASSERT_EQ(base::divide_any(a, d), plain_div(a, d)) << a << " / " << d;
            if (d > 0) {
                // The multiple of d nearest a toward zero; each neighbour is tested only if it
                // fits in 32 bits.
                const int64_t m = static_cast<int64_t>(a / d) * d;
                for (int64_t n : {m - 1, m, m + 1}) {
                    if (n >= INT32_MIN && n <= INT32_MAX) {
                        ASSERT_EQ(base::divide_any(static_cast<int32_t>(n), d), plain_div(static_cast<int32_t>(n), d))
                            << n << " / " << d;
                    }
                }
            }
        }
    }
}

TEST(SmallDivision, LargerDivisorsStillDivide)
{
    std::mt19937 rng(8);
    for (int32_t k = 0; k < 100000; ++k) {
        const int32_t a = static_cast<int32_t>(rng());
        // Shifting a random word right by 0 to 30 bits spreads divisor sizes from the full range
        // down to 0 and −1.
        const int32_t b = static_cast<int32_t>(rng()) >> (rng() % 31);
        ASSERT_EQ(base::divide_any(a, b), plain_div(a, b)) << a << " / " << b;
    }
}

TEST(SmallNumerators, RoundedUpReciprocalNeedsNoCorrection)
{
    // n x d <= 2^32: the depth steps (n < 2^22, d <= 1024) and the lookup scene (n < 2^16, d < 256).
    struct Case {
        uint32_t n_limit, d_first, d_last;
    };
    // n × d stays at or below 2^32 in both ranges, which is the condition the rounded-up
    // reciprocal needs to give exact quotients without correction.
    for (const Case c : {Case{1u << 22, 2, 1024}, Case{1u << 16, 2, 255}}) {
        for (uint32_t d = c.d_first; d <= c.d_last; ++d) {
            const uint32_t r_up = base::Reciprocal(d).rounded_up();
            // The multiples of d and their neighbours, up to the limit, and the largest numerator.
            for (uint32_t n = d - 1; n < c.n_limit; n += d) {
                ASSERT_EQ(base::divide_small_numerator(n, r_up), n / d) << n << " / " << d;
                ASSERT_EQ(base::divide_small_numerator(n + 1, r_up), (n + 1) / d) << n + 1 << " / " << d;
            }
            // The stepping loop can stop short of the limit, so the largest numerator is checked
            // on its own.
            ASSERT_EQ(base::divide_small_numerator(c.n_limit - 1, r_up), (c.n_limit - 1) / d) << d;
        }
    }
}

TEST(RunTimeDivisor, EveryNumeratorAndSign)
{
    std::mt19937 rng(9);
    // The divisors include 1, 2^32 − 1, powers of two and values just under them.
    for (uint32_t d : {1u, 2u, 3u, 7u, 255u, 256u, 600u, 1000u, 65535u, 1u << 22, 0x7fffffffu, 0xffffffffu}) {
        const base::Reciprocal by_d(d);
        // Fixed numerators around d, around 2^31 and at the top of the range.
        for (uint32_t n : {0u, 1u, d - 1, d, d + 1, 0x7fffffffu, 0x80000000u, 0xfffffffeu, 0xffffffffu})
            ASSERT_EQ(by_d.divide(n), n / d) << n << " / " << d;
        for (int k = 0; k < 20000; ++k) {
            const uint32_t n = static_cast<uint32_t>(rng());
            ASSERT_EQ(by_d.divide(n), n / d) << n << " / " << d;
            const int32_t a = static_cast<int32_t>(n);
            // divide_signed is checked only where the divisor fits in int32_t and the numerator is
            // not INT32_MIN.
            if (d <= 0x7fffffffu && a != INT32_MIN) {
                ASSERT_EQ(by_d.divide_signed(a), a / static_cast<int32_t>(d)) << a << " / " << d;
            }
        }
    }
}

}  // namespace
