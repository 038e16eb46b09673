// The reciprocal division gives exactly the division operator's quotient, and the depth-buffer
// clear sets every entry, for the divisors and values the rasterisers meet and their extremes.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "core/small_div.h"
#include "render3d/mesh.h"

namespace {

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
    for (int32_t d = -3; d <= core::small_div_limit + 3; ++d) {
        for (int32_t a : fixed) ASSERT_EQ(core::divide_any(a, d), plain_div(a, d)) << a << " / " << d;
        // Multiples of d and their neighbours are where a quotient one off would show.
        for (int32_t k = 0; k < 200; ++k) {
            const int32_t a = static_cast<int32_t>(rng());
            ASSERT_EQ(core::divide_any(a, d), plain_div(a, d)) << a << " / " << d;
            if (d > 0) {
                const int64_t m = static_cast<int64_t>(a / d) * d;
                for (int64_t n : {m - 1, m, m + 1}) {
                    if (n >= INT32_MIN && n <= INT32_MAX) {
                        ASSERT_EQ(core::divide_any(static_cast<int32_t>(n), d), plain_div(static_cast<int32_t>(n), d))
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
        const int32_t b = static_cast<int32_t>(rng()) >> (rng() % 31);
        ASSERT_EQ(core::divide_any(a, b), plain_div(a, b)) << a << " / " << b;
    }
}

TEST(DepthBuffer, ClearSetsEveryEntryToFar)
{
    auto& z = render3d::render_state.zbuffer;
    for (std::size_t i = 0; i < z.size(); ++i) z[i] = static_cast<int32_t>(i * 7 + 1);
    render3d::zbuffer_clear();
    std::size_t wrong = 0;
    for (int32_t v : z) wrong += v != render3d::zbuffer_far;
    EXPECT_EQ(wrong, 0u);
}

}  // namespace
