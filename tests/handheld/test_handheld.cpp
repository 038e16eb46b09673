// The handheld program's portable parts on the host: its runtime's maths against the C library,
// its 64-bit division, and the 565 screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "handheld/runtime/maths.h"
#include "handheld/screen565.h"

extern "C" uint64_t runtime_udivmod64(uint64_t n, uint64_t d, uint64_t* rem);

namespace {

double from_bits(uint64_t b)
{
    double x;
    std::memcpy(&x, &b, 8);
    return x;
}

// Edge cases, then random bit patterns over every exponent (subnormals, huge, negative).
std::vector<double> arguments()
{
    std::vector<double> v{0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.0, 4.0, 0.25, 1e-310, 5e-324, 1.7976931348623157e308,
                          -2.5, 2.5, 3.0000000000000004, 4503599627370495.5, -4503599627370495.5,
                          9007199254740993.0, std::nextafter(1.0, 0.0), std::nextafter(-1.0, 0.0), INFINITY,
                          -INFINITY, NAN};
    std::mt19937_64 random(12345);
    for (int i = 0; i < 200000; ++i) v.push_back(from_bits(random()));
    return v;
}

bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, 8) == 0; }

TEST(HandheldMaths, FloorAndSqrtAreTheCLibrarys)
{
    for (const double x : arguments()) {
        ASSERT_TRUE(same(runtime::floor_exact(x), std::floor(x))) << x;
        ASSERT_TRUE(same(runtime::sqrt_exact(x), std::sqrt(x))) << x;
    }
    // Perfect squares and their neighbours, where rounding is closest to a tie.
    for (uint64_t i = 1; i < 100000; i += 7) {
        const double s = static_cast<double>(i * i);
        for (const double x : {s, std::nextafter(s, 0.0), std::nextafter(s, INFINITY)})
            ASSERT_TRUE(same(runtime::sqrt_exact(x), std::sqrt(x))) << x;
    }
}

TEST(HandheldMaths, SineAndCosineOutsideTheEnginesDomain)
{
    EXPECT_TRUE(std::isnan(runtime::sin_outside(INFINITY)));
    EXPECT_TRUE(std::isnan(runtime::cos_outside(-INFINITY)));
    EXPECT_TRUE(std::isnan(runtime::sin_outside(NAN)));
    // Close to the C library for large finite arguments (not exact: a three-part 2 pi).
    for (const double x : {0x1p26, 1e9, -3e12}) {
        EXPECT_NEAR(runtime::sin_outside(x), std::sin(x), 1e-3) << x;
        EXPECT_NEAR(runtime::cos_outside(x), std::cos(x), 1e-3) << x;
    }
}

TEST(HandheldDivision, QuotientAndRemainder)
{
    struct Case {
        uint64_t n, d, q, r;
    };
    for (const Case c : {Case{0, 1, 0, 0}, Case{7, 7, 1, 0}, Case{6, 7, 0, 6}, Case{UINT64_MAX, 1, UINT64_MAX, 0},
                         Case{UINT64_MAX, UINT64_MAX, 1, 0}, Case{UINT64_MAX, 0x100000000ull, 0xFFFFFFFFull, 0xFFFFFFFFull},
                         Case{0x8000000000000000ull, 3, 0x2AAAAAAAAAAAAAAAull, 2},
                         Case{1000000000000ull, 44100, 22675736, 42400}}) {
        uint64_t r = 99;
        EXPECT_EQ(runtime_udivmod64(c.n, c.d, &r), c.q) << c.n << " / " << c.d;
        EXPECT_EQ(r, c.r) << c.n << " % " << c.d;
    }
}

TEST(Screen565, TableFromThePaletteAndFrameInRows20To219)
{
    EXPECT_EQ(handheld::rgb565(255, 255, 255), 0xFFFF);
    EXPECT_EQ(handheld::rgb565(255, 0, 0), 0xF800);
    EXPECT_EQ(handheld::rgb565(0, 255, 0), 0x07E0);
    EXPECT_EQ(handheld::rgb565(0, 0, 255), 0x001F);
    EXPECT_EQ(handheld::rgb565(7, 3, 7), 0x0000);  // below one step of each: truncated
    EXPECT_EQ(handheld::rgb565(8, 4, 8), 0x0821);

    handheld::Screen565 t;
    core::PaletteBytes palette{};
    palette[3 * 1] = 255;      // 1: red
    palette[3 * 2 + 2] = 255;  // 2: blue
    handheld::screen565_palette(t, palette);
    std::vector<uint8_t> frame(320 * 200, 1);
    frame[0] = 2;
    frame[320 * 200 - 1] = 0;
    std::vector<uint16_t> screen(320 * 240, 0x1234);
    handheld::screen565_clear(screen.data());
    handheld::screen565_present(t, frame, screen.data());
    EXPECT_EQ(screen[320 * 20 - 1], 0);       // the row above the frame
    EXPECT_EQ(screen[320 * 20], 0x001F);      // the frame's first pixel
    EXPECT_EQ(screen[320 * 20 + 1], 0xF800);
    EXPECT_EQ(screen[320 * 220 - 1], 0);      // its last
    EXPECT_EQ(screen[320 * 220 - 2], 0xF800);
    EXPECT_EQ(screen[320 * 220], 0);          // the row below

    // A new palette makes the table again; the rows around the frame take colour 0, as the
    // 8-bit screen shows them.
    palette[3 * 1] = 0;
    palette[3 * 1 + 1] = 255;
    palette[0] = palette[1] = palette[2] = 255;
    handheld::screen565_palette(t, palette);
    handheld::screen565_present(t, frame, screen.data());
    EXPECT_EQ(screen[320 * 20 + 1], 0x07E0);
    EXPECT_EQ(screen[0], 0xFFFF);
    EXPECT_EQ(screen[320 * 20 - 1], 0xFFFF);
    EXPECT_EQ(screen[320 * 220 - 1], 0xFFFF);  // the frame's last pixel, index 0
    EXPECT_EQ(screen[320 * 220], 0xFFFF);
    EXPECT_EQ(screen[320 * 240 - 1], 0xFFFF);
}

TEST(Screen565, EveryPixelThroughTheTableWhateverTheAlignment)
{
    // A random frame and palette; the frame read from a word boundary (sixteen pixels a step) and
    // from one byte past it (pixel by pixel), onto a screen painted first in another colour.
    std::mt19937 rng(7);
    core::PaletteBytes palette{};
    for (uint8_t& v : palette) v = static_cast<uint8_t>(rng());
    std::vector<uint8_t> bytes(320 * 200 + 4);
    for (uint8_t& v : bytes) v = static_cast<uint8_t>(rng());
    for (const size_t skew : {size_t{0}, size_t{1}}) {
        handheld::Screen565 t;
        handheld::screen565_palette(t, palette);
        const std::span<const uint8_t> frame(bytes.data() + skew, 320 * 200);
        std::vector<uint16_t> screen(320 * 240, 0x1234);
        handheld::screen565_present(t, frame, screen.data());
        int32_t wrong = 0;
        for (int32_t i = 0; i < 320 * 240; ++i) {
            const uint8_t index = i >= 320 * 20 && i < 320 * 220 ? frame[i - 320 * 20] : 0;
            const uint16_t c = handheld::rgb565(palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]);
            wrong += screen[i] != c;
        }
        EXPECT_EQ(wrong, 0) << "frame one byte past a word: " << skew;
    }
}

TEST(Screen565, Crc32IsZlibs)
{
    std::vector<uint16_t> screen(320 * 240, 0);
    screen[0] = 'a' | 'b' << 8;
    // Python: zlib.crc32(b'ab' + bytes(153598))
    EXPECT_EQ(handheld::screen_crc32(screen.data()), 0x42CF9255u);
}

}  // namespace
