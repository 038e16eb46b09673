// Saturating byte adds a word at a time, the clamp ramp and the remainders that never go negative.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "base/bytes.h"
#include "base/wrapping.h"

namespace {

TEST(SaturatingAdd, EveryBytePairInEveryLane)
{
    // All 65536 byte pairs are tried in each of the four lanes.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const uint32_t want = static_cast<uint32_t>(std::min(a + b, 255));
            for (int lane = 0; lane < 4; ++lane) {
                // The other lanes hold values whose sums would carry into this one if anything leaked.
                const uint32_t fill_a = 0xffu, fill_b = 0x81u;
                uint32_t wa = 0, wb = 0, expect = 0;
                for (int k = 0; k < 4; ++k) {
                    const uint32_t va = k == lane ? static_cast<uint32_t>(a) : fill_a;
                    const uint32_t vb = k == lane ? static_cast<uint32_t>(b) : fill_b;
                    wa |= va << (8 * k);
                    wb |= vb << (8 * k);
                    expect |= (k == lane ? want : 255u) << (8 * k);
                }
                ASSERT_EQ(base::add_bytes_saturating(wa, wb), expect) << a << " + " << b << " in lane " << lane;
            }
        }
    }
}

TEST(ClampRamp, ClampsEverySumItCovers)
{
    const struct {
        int32_t v;
        uint8_t want;
    } cases[] = {{-256, 0}, {-1, 0}, {0, 0}, {1, 1}, {254, 254}, {255, 255}, {256, 255}, {511, 255}};
    for (auto c : cases) {
        // The ramp is indexed at 256 + v, so it covers sums from −256 to 511; the cases hit both
        // ends and each side of 0 and 255, and clamp_byte must agree with it.
        EXPECT_EQ(base::clamp_ramp.v[256 + c.v], c.want) << c.v;
        EXPECT_EQ(base::clamp_byte(c.v), c.want) << c.v;
    }
}

TEST(Wrap, RemainderStaysInRange)
{
    // The result is always in [0, divisor), even for negative numerators.
    EXPECT_EQ(base::wrap(7, 5), 2);
    EXPECT_EQ(base::wrap(-1, 5), 4);
    EXPECT_EQ(base::wrap(-5, 5), 0);
    EXPECT_EQ(base::wrap(int64_t{-321}, 320), 319);
    EXPECT_EQ(base::wrap(INT32_MIN, 800), 352);  // -2147483648 = -2684355 x 800 + 352
}

TEST(WrappingArithmetic, WrapsInsteadOfOverflowing)
{
    // Each operation wraps modulo 2^32; 65536 × 65536 = 2^32 gives 0.
    EXPECT_EQ(base::wadd(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(base::wsub(INT32_MIN, 1), INT32_MAX);
    EXPECT_EQ(base::wmul(65536, 65536), 0);
    EXPECT_EQ(base::wmul(-3, 7), -21);
}

}  // namespace
