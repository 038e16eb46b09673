// Falling dust: speck placement, halving, the bottom guard and the buffer's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "scenes/dust.h"

namespace {

constexpr int32_t W = 320;

// The two patterns from their marked columns: streak rows mark 3, 2, 1, 0; drop rows 3, 3,
// 2, 1-2, 0-1, 0-1.
const std::string streak = "   x"
                           "  x "
                           " x  "
                           "x   ";
const std::string drop = "   x"
                         "   x"
                         "  x "
                         " xx "
                         "xx  "
                         "xx  ";
const std::string no_streak(16, ' ');
const std::string no_drop(24, ' ');

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(Dust, StreaksAtTimeZero)
{
    std::vector<uint8_t> frame(64000, 200);
    scenes::dust_apply_patterns(frame, 0, bytes(streak), bytes(no_drop));
    // Streak 0 at (0, 0): its diagonal from (3, 0) to (0, 3).
    EXPECT_EQ(frame[0 * W + 3], 100);
    EXPECT_EQ(frame[1 * W + 2], 100);
    EXPECT_EQ(frame[2 * W + 1], 100);
    EXPECT_EQ(frame[3 * W + 0], 100);
    EXPECT_EQ(frame[0 * W + 0], 200);
    // Streak 1 at (27, 123), streak 2 at (54, 46), streak 12 at (324 mod 320, 1476 mod 200) = (4, 76).
    EXPECT_EQ(frame[123 * W + 30], 100);
    EXPECT_EQ(frame[126 * W + 27], 100);
    EXPECT_EQ(frame[46 * W + 57], 100);
    EXPECT_EQ(frame[79 * W + 4], 100);
    const auto n = std::count(frame.begin(), frame.end(), 100) + std::count(frame.begin(), frame.end(), 50);
    EXPECT_GT(n, 300);
    EXPECT_LE(n, 400);
}

TEST(Dust, MovesWithTheClock)
{
    // At e = 21 streak 0 is at y = 7, x = (0 - 3) mod 320 = 317, and drop 0 at y = 252 / 40 = 6,
    // x = (0 - 2) mod 320 = 318.
    std::vector<uint8_t> frame(64000, 255);
    scenes::dust_apply_patterns(frame, 21, bytes(streak), bytes(no_drop));
    EXPECT_EQ(frame[7 * W + 317 + 3], 127);  // runs on into row 8, column 0
    EXPECT_EQ(frame[10 * W + 317], 127);
    std::fill(frame.begin(), frame.end(), 255);
    scenes::dust_apply_patterns(frame, 21, bytes(no_streak), bytes(drop));
    EXPECT_EQ(frame[6 * W + 318 + 3], 127);
    EXPECT_EQ(frame[11 * W + 318], 127);
    EXPECT_EQ(frame[11 * W + 319], 127);
}

TEST(Dust, Halving)
{
    for (auto [v, want] : std::array<std::pair<int, int>, 4>{{{1, 0}, {0, 0}, {255, 127}, {2, 1}}}) {
        std::vector<uint8_t> frame(64000, static_cast<uint8_t>(v));
        scenes::dust_apply_patterns(frame, 0, bytes(streak), bytes(no_drop));
        EXPECT_EQ(frame[3], want) << "value " << v;
    }
    // Overlapping specks halve twice: streak 0 and drop 0 both start at (0, 0) at e = 0.
    std::vector<uint8_t> frame(64000, 200);
    scenes::dust_apply_patterns(frame, 0, bytes(streak), bytes(drop));
    EXPECT_EQ(frame[3], 50);
}

struct SpeckCase {
    const char* name;
    bool is_drop;
    int32_t x, y;
    std::vector<std::pair<int32_t, int32_t>> cells;  // (column, row) expected to be halved
};

TEST(Dust, BottomGuard)
{
    const SpeckCase cases[] = {
        {"streak y196 x318 moves to 314", false, 318, 196, {{317, 196}, {316, 197}, {315, 198}, {314, 199}}},
        {"streak y195 x318 keeps 318", false, 318, 195, {{1, 196}, {0, 197}, {319, 197}, {318, 198}}},
        {"streak y199 x317", false, 317, 199, {{316, 199}}},
        {"drop y197 draws rows 0-2", true, 100, 197, {{103, 197}, {103, 198}, {102, 199}}},
        {"drop y194 x319", true, 319, 194, {{318, 194}, {318, 195}, {317, 196}, {316, 197}, {317, 197}, {315, 198}, {316, 198}, {315, 199}, {316, 199}}},
        {"drop y193 x319 keeps 319", true, 319, 193, {{2, 194}, {2, 195}, {1, 196}, {0, 197}, {1, 197}, {319, 197}, {0, 198}, {319, 198}, {0, 199}}},
    };
    for (const SpeckCase& c : cases) {
        std::vector<uint8_t> frame(64000 + 64, 255);
        scenes::draw_dust_speck(frame.data(), c.is_drop ? bytes(drop) : bytes(streak), c.is_drop ? 6 : 4, c.x, c.y,
                                c.is_drop ? 193 : 195);
        std::vector<uint8_t> want(64000 + 64, 255);
        for (auto [x, y] : c.cells) want[y * W + x] = 127;
        EXPECT_EQ(frame, want) << c.name;
    }
}

TEST(Dust, NeverWritesOutsideTheFrame)
{
    std::vector<uint8_t> storage(64000 + 4096, 77);
    std::span<uint8_t> frame(storage.data(), 64000);
    for (int32_t e = 0; e < 40000; e += 1) scenes::dust_apply_patterns(frame, e, bytes(streak), bytes(drop));
    for (size_t i = 64000; i < storage.size(); ++i) ASSERT_EQ(storage[i], 77) << "byte " << i;
    // A buffer too short for a frame is left alone.
    std::vector<uint8_t> shorter(63999, 9);
    scenes::dust_apply_patterns(shorter, 0, bytes(streak), bytes(drop));
    EXPECT_EQ(std::count(shorter.begin(), shorter.end(), 9), 63999);
}

}  // namespace
