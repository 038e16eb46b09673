// The shared random sequence is glibc's rand(), seeded or not, on every processor and C library:
// numbers recorded from glibc, and where this program runs on glibc, its rand() itself.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "base/random.h"

namespace {

// Per seed, draws 1, 2, 3, 97, 1000 and 20000 as glibc's rand() returns them, and an FNV-1a hash
// (64 bits, one 32-bit word a step) of the first 20000 draws; recorded from glibc 2.36.
struct Recorded {
    uint32_t seed;
    std::array<int32_t, 6> draws;
    uint64_t hash;
};
constexpr std::array<int, 6> kDrawIndex{0, 1, 2, 96, 999, 19999};
constexpr std::array<Recorded, 7> kGlibc{{
    {1u, {1804289383, 846930886, 1681692777, 855636226, 1143565421, 1712047379}, 0xe17680ab85b22ddaull},
    {0u, {1804289383, 846930886, 1681692777, 855636226, 1143565421, 1712047379}, 0xe17680ab85b22ddaull},
    {2u, {1505335290, 1738766719, 190686788, 919267369, 2057566690, 231267134}, 0x8d4ef9104914f4aeull},
    {12345u, {383100999, 858300821, 357768173, 1527899881, 121832119, 1171113350}, 0x44d8061983c5dabdull},
    {0x7fffffffu, {1065668062, 2142264300, 1066566375, 521988600, 1698607095, 182895130}, 0x5cf090d392d304a9ull},
    {0x80000000u, {1336741213, 1210407648, 1447044896, 1292555102, 193932953, 1829380801}, 0x4ca74ab3a757a550ull},
    {0xffffffffu, {254925627, 1205188300, 366127624, 1814543702, 1892540048, 2012275931}, 0x2090db81bdb33260ull},
}};

TEST(RandomSequence, MatchesGlibcRecorded)
{
    for (const Recorded& r : kGlibc) {
        base::random_seed(r.seed);
        uint64_t hash = 1469598103934665603ull;
        size_t next = 0;
        for (int i = 0; i < 20000; ++i) {
            int32_t v = base::random_next();
            if (next < kDrawIndex.size() && i == kDrawIndex[next]) {
                EXPECT_EQ(v, r.draws[next]) << "seed " << r.seed << " draw " << i + 1;
                ++next;
            }
            hash = (hash ^ static_cast<uint32_t>(v)) * 1099511628211ull;
        }
        EXPECT_EQ(hash, r.hash) << "seed " << r.seed;
    }
}

#ifdef __GLIBC__
TEST(RandomSequence, MatchesThisGlibc)
{
    for (const Recorded& r : kGlibc) {
        std::srand(r.seed);
        base::random_seed(r.seed);
        for (int i = 0; i < 20000; ++i) ASSERT_EQ(base::random_next(), std::rand()) << "seed " << r.seed << " draw " << i;
    }
}
#endif

TEST(RandomSequence, ResetStartsFromTheUnseededSequence)
{
    base::random_seed(99);
    base::random_next();
    base::random_reset();
    // glibc's first numbers without srand, as any C program there draws them.
    EXPECT_EQ(base::random_next(), 1804289383);
    EXPECT_EQ(base::random_next(), 846930886);
    EXPECT_EQ(base::random_next(), 1681692777);
}

}  // namespace
