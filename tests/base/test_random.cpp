// The shared random sequence is the C library's rand() on this glibc system, seeded or not.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/random.h"

namespace {

TEST(RandomSequence, MatchesTheCLibrary)
{
    for (unsigned seed : {1u, 0u, 2u, 12345u, 0x7fffffffu, 0x80000000u, 0xffffffffu}) {
        std::srand(seed);
        base::random_seed(seed);
        for (int i = 0; i < 20000; ++i) ASSERT_EQ(base::random_next(), std::rand()) << "seed " << seed << " draw " << i;
    }
}

TEST(RandomSequence, ResetStartsFromTheUnseededSequence)
{
    base::random_seed(99);
    base::random_next();
    base::random_reset();
    // glibc's first numbers without srand, as any C program on this system draws them.
    EXPECT_EQ(base::random_next(), 1804289383);
    EXPECT_EQ(base::random_next(), 846930886);
    EXPECT_EQ(base::random_next(), 1681692777);
}

}  // namespace
