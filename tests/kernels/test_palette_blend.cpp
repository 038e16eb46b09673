// The palette blend through one reciprocal per frame against the two divisions per byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <random>

#include "core/palette_schedule.h"
#include "base/reciprocal.h"

namespace {

TEST(PaletteBlend, MatchesTheTwoQuotientsAtEveryAgeOfManyDurations)
{
    std::mt19937 rng(3);
    std::array<uint8_t, 768> from, to, got;
    for (int32_t d : {1, 2, 3, 7, 70, 255, 256, 500, 1000, 2000, 2560, 4001, 65536, 1000003, 8421504, 8421505}) {
        for (int32_t i = 0; i < 768; ++i) {
            // Both ends of the byte range, then random bytes.
            from[i] = i < 4 ? (i % 2 ? 255 : 0) : static_cast<uint8_t>(rng());
            // Bytes 0 to 3 take all four pairings of 0 and 255 between the two palettes.
            to[i] = i < 4 ? (i / 2 ? 255 : 0) : static_cast<uint8_t>(rng());
        }
        // Long durations are sampled: d = 1000003 steps 333 ages at a time, about 3000 ages a
        // duration.
        const int32_t stride = d > 5000 ? d / 3000 : 1;
        // Ages -2 to 2 and the last few before d + 1 step by one, so ages just outside 0 to d are
        // blended too.
        for (int32_t age = -2; age <= d + 1; age += age < 3 || age > d - 3 ? 1 : stride) {
            // Products above 32 bits are outside what the blend is defined for.
            if (int64_t{255} * std::max<int64_t>(int64_t{d} - age, age) > INT32_MAX) continue;
            core::blend_palettes(got, from.data(), to.data(), age, d);
            for (int32_t k = 0; k < 768; ++k) {
                // The reference: two truncating 64-bit divisions, e.g. from 255, to 0, d 3, age 1
                // gives 255 * 2 / 3 = 170.
                const int64_t want = int64_t{from[k]} * (d - age) / d + int64_t{to[k]} * age / d;
                ASSERT_EQ(got[k], static_cast<uint8_t>(want)) << "d " << d << ", age " << age << ", byte " << k;
            }
        }
    }
}

TEST(PaletteBlend, ReciprocalDividesExactlyNearMultiples)
{
    std::mt19937 rng(11);
    for (uint32_t d : {2u, 3u, 7u, 641u, 2000u, 65537u, 8421504u, 0x7fffffffu, 0xfffffffeu, 0xffffffffu}) {
        const base::Reciprocal by_d(d);
        for (int32_t k = 0; k < 3000; ++k) {
            const uint32_t q = rng() / d;
            // An exact multiple, the last value before the next one, one past it, and a random
            // numerator; sums above 32 bits are skipped by the check below.
            for (uint64_t n : {uint64_t{q} * d, uint64_t{q} * d + d - 1, uint64_t{q} * d + 1, uint64_t{rng()}}) {
                if (n <= 0xffffffffu) {
                    ASSERT_EQ(by_d.divide(static_cast<uint32_t>(n)), n / d) << n << " / " << d;
                }
            }
        }
        // The largest 32-bit numerator, checked for every divisor.
        ASSERT_EQ(by_d.divide(0xffffffffu), 0xffffffffu / d);
    }
}

}  // namespace
