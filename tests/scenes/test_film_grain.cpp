// Film grain: scratch timing and placement, specks, the blotch, and long runs of the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scenes/film_grain.h"

namespace {

std::vector<uint8_t> filled(uint8_t v) { return std::vector<uint8_t>(64000, v); }

TEST(FilmGrain, AtStepZeroTheBlotchUsesMask2AtRow3Column40AndTenSpecksAreHalved)
{
    std::vector<uint8_t> f = filled(200);
    scenes::apply_film_grain(f, 0);
    const std::pair<int, int> blotch[] = {{3, 41}, {4, 41}, {4, 42}, {5, 40}, {5, 41},
                                          {5, 42}, {5, 43}, {6, 41}, {6, 42}};
    for (auto [y, x] : blotch) EXPECT_EQ(f[y * 320 + x], 0) << y << "," << x;
    EXPECT_EQ(std::count(f.begin(), f.end(), 0), 9);
    const std::pair<int, int> specks[] = {{0, 0},    {30, 20},  {62, 42}, {96, 66},  {132, 92},
                                          {170, 120}, {10, 150}, {52, 182}, {96, 216}, {142, 252}};
    for (auto [y, x] : specks) EXPECT_EQ(f[y * 320 + x], 100) << y << "," << x;
    EXPECT_EQ(std::count(f.begin(), f.end(), 100), 10);  // and no scratch
}

TEST(FilmGrain, ScratchIsThereInAlternateSecondsExceptOneStepIn15)
{
    struct Case {
        int32_t t, column;
    };
    const Case cases[] = {{0, -1},  {49, -1}, {50, 191}, {51, 178}, {60, -1}, {75, -1},
                          {76, 124}, {99, 8}, {100, -1}, {149, -1}};
    for (const Case& c : cases) EXPECT_EQ(scenes::film_scratch_column(c.t), c.column) << "t " << c.t;
}

TEST(FilmGrain, Step76HalvesColumn124AndSpecksOnTheScratchTwice)
{
    std::vector<uint8_t> f = filled(200);
    scenes::apply_film_grain(f, 76);
    // 13 specks (10 + 3), none on column 124; the blotch (mask 1, 76 mod 3 = 1) at row 42, column 211.
    int32_t halved_in_column = 0;
    for (int32_t y = 0; y < 200; ++y) halved_in_column += f[y * 320 + 124] == 100;
    EXPECT_EQ(halved_in_column, 200);
    for (auto [y, x] : {std::pair{108, 16}, {4, 82}, {80, 68}}) EXPECT_EQ(f[y * 320 + x], 100);
    for (auto [y, x] : {std::pair{43, 213}, {44, 212}, {44, 213}, {45, 211}}) EXPECT_EQ(f[y * 320 + x], 0);
    EXPECT_EQ(std::count(f.begin(), f.end(), 0), 4);
    EXPECT_EQ(std::count(f.begin(), f.end(), 100), 200 + 13);

    // At t = 52 the scratch is at column 164 and speck 1 lands on (58, 164): halved twice.
    std::vector<uint8_t> g = filled(200);
    ASSERT_EQ(scenes::film_scratch_column(52), 164);
    scenes::apply_film_grain(g, 52);
    EXPECT_EQ(g[58 * 320 + 164], 50);
    EXPECT_EQ(g[57 * 320 + 164], 100);
    // Halving 1 gives 0.
    std::vector<uint8_t> ones = filled(1);
    scenes::apply_film_grain(ones, 76);
    EXPECT_EQ(ones[10 * 320 + 124], 0);
    EXPECT_EQ(ones[10 * 320 + 125], 1);
}

TEST(FilmGrain, LongRunsKeepEveryIndexInsideTheFrame)
{
    // t x t and 13 x t x t overflow 32 bits after a few minutes; the grain must stay in place.
    EXPECT_EQ(scenes::film_blotch_offset(100000000), 42416);
    for (int32_t t : {3000, 50000, 1000000, 107374182}) {
        std::vector<uint8_t> f = filled(9);
        scenes::apply_film_grain(f, t);
        EXPECT_LT(scenes::film_blotch_offset(t), 62720);
        EXPECT_GE(scenes::film_blotch_offset(t), 0);
        EXPECT_GE(std::count(f.begin(), f.end(), 0), 4) << t;  // the smaller mask has 4 pixels
    }
}

}  // namespace
