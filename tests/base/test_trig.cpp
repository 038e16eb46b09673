// The engine's sine and cosine: correctly rounded against MPFR, and on every argument the scenes
// compute they leave each truncated parameter as glibc's sin and cos did.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "base/trig.h"

namespace {

using Fn = double (*)(double);

double library_sin(double x) { return std::sin(x); }
double library_cos(double x) { return std::cos(x); }

// The double nearest to sin x or cos x, from MPFR at 53 bits with rounding to nearest.
struct Mpfr {
    mpfr_t in;
    mpfr_t out;
    Mpfr()
    {
        mpfr_init2(in, 53);
        mpfr_init2(out, 53);
    }
    ~Mpfr()
    {
        mpfr_clear(in);
        mpfr_clear(out);
    }
    double sin(double x)
    {
        mpfr_set_d(in, x, MPFR_RNDN);
        mpfr_sin(out, in, MPFR_RNDN);
        return mpfr_get_d(out, MPFR_RNDN);
    }
    double cos(double x)
    {
        mpfr_set_d(in, x, MPFR_RNDN);
        mpfr_cos(out, in, MPFR_RNDN);
        return mpfr_get_d(out, MPFR_RNDN);
    }
};

uint64_t bits(double x)
{
    uint64_t b = 0;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

void expect_correctly_rounded(Mpfr& m, double x)
{
    ASSERT_EQ(bits(base::sine(x)), bits(m.sin(x))) << std::hexfloat << "sin " << x;
    ASSERT_EQ(bits(base::cosine(x)), bits(m.cos(x))) << std::hexfloat << "cos " << x;
    double s = 0.0;
    double c = 0.0;
    base::sine_cosine(x, s, c);
    ASSERT_EQ(bits(s), bits(m.sin(x))) << std::hexfloat << "sin of the pair " << x;
    ASSERT_EQ(bits(c), bits(m.cos(x))) << std::hexfloat << "cos of the pair " << x;
}

TEST(Trig, CorrectlyRoundedOnSpreadArguments)
{
    Mpfr m;
    std::mt19937_64 generator(20260101);
    // Magnitudes from 2^-30 to 2^26, both signs, uniform in each binade.
    for (int i = 0; i < 200000; ++i) {
        const double mantissa = 1.0 + static_cast<double>(generator() >> 11) * 0x1p-53;
        const int exponent = static_cast<int>(generator() % 56) - 30;
        const double x = std::ldexp(mantissa, exponent) * ((generator() & 1) != 0 ? -1.0 : 1.0);
        expect_correctly_rounded(m, x);
    }
}

TEST(Trig, CorrectlyRoundedWhereTheReductionCancels)
{
    // The doubles nearest to multiples of pi / 2 (and their neighbours), where x - k pi / 2 is
    // small and only a long pi keeps its leading bits.
    Mpfr m;
    for (int64_t k = 1; k < 200000; k = k * 3 / 2 + 1) {
        const double x = static_cast<double>(k) * (std::numbers::pi / 2);
        for (double y : {std::nextafter(x, 0.0), x, std::nextafter(x, 1e300)}) {
            expect_correctly_rounded(m, y);
            expect_correctly_rounded(m, -y);
        }
    }
    // 355 and 710 are famously close to multiples of pi.
    for (double x : {355.0, 710.0, 1065.0, 103993.0, 104348.0, 208341.0, 312689.0, 833719.0, 1146408.0})
        expect_correctly_rounded(m, x);
}

TEST(Trig, SmallAndSpecialArguments)
{
    Mpfr m;
    for (double x : {0x1p-1074, 0x1p-600, 0x1p-27, 0x1p-26, 1e-9, 0.5, std::numbers::pi / 4, 1.0, 2.0, 3.0})
        expect_correctly_rounded(m, x);
    EXPECT_EQ(bits(base::sine(0.0)), bits(0.0));
    EXPECT_EQ(bits(base::sine(-0.0)), bits(-0.0));
    EXPECT_EQ(base::cosine(0.0), 1.0);
    EXPECT_EQ(base::cosine(-0.0), 1.0);
    // Outside the domain the C library answers.
    EXPECT_EQ(base::sine(0x1p30), std::sin(0x1p30));
    EXPECT_EQ(base::cosine(-0x1p40), std::cos(-0x1p40));
    EXPECT_TRUE(std::isnan(base::sine(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(base::cosine(std::numeric_limits<double>::infinity())));
}

// What a frame takes from a sine or cosine: the values the scenes truncate to whole numbers or
// narrow to float, written out for one elapsed time (and glyph j of the gallery). The list
// follows the scenes' animation parameters.
void frame_parameters(Fn sin, Fn cos, int32_t e, std::vector<int64_t>& v)
{
    v.clear();
    const double ed = e;
    const auto rotation = [&](float angle) {
        const double a = angle;
        v.push_back(static_cast<int32_t>(cos(a) * 4096.0));
        v.push_back(static_cast<int32_t>(sin(a) * 4096.0));
        v.push_back(static_cast<int32_t>(sin(a) * -4096.0));
    };
    const auto narrowed = [&](double value) {
        const float f = static_cast<float>(value);
        uint32_t b = 0;
        std::memcpy(&b, &f, sizeof b);
        v.push_back(b);
        return f;
    };
    // Film grain (its step t is elapsed / 20): the scratch's column and the blotch's offset.
    const int64_t t = e / 20;
    v.push_back(static_cast<int64_t>(320.0 + 320.0 * sin(0.05 * static_cast<double>(t))));
    v.push_back(static_cast<int64_t>(static_cast<double>(13 * t * t + 1000) + 500.0 * sin(static_cast<double>(t))));
    // The lookup-map scene's brightness divisor.
    v.push_back(static_cast<int32_t>(100.0 + 70.0 * sin(0.02 * ed)));
    // The two-layer scene's sways and weights; the film loop's weights are the same two.
    v.push_back(static_cast<int32_t>(40.0 * sin(ed * (1.0 / 700.0))));
    v.push_back(static_cast<int32_t>(40.0 * sin(ed * (1.0 / 771.0))));
    v.push_back(static_cast<int32_t>(84.0 * sin(ed * (1.0 / 150.0)) + 120.0));
    v.push_back(static_cast<int32_t>(84.0 * sin(ed * (1.0 / 130.0)) + 120.0));
    // The film loop's scroll sway.
    v.push_back(static_cast<int32_t>(30 * sin(ed * (1.0 / 500))));
    // The panorama's two balls: sideways offsets and rotations.
    narrowed(3.0 * sin(0.0005 * ed));
    narrowed(2 * sin(0.0005 * ed + 0.3));
    rotation(static_cast<float>(ed * (1.0 / 1500)));
    rotation(static_cast<float>(ed * (1.0 / 2013)));
    const double neg = static_cast<double>(-e);
    rotation(static_cast<float>(neg * (1.0 / 1910)));
    rotation(static_cast<float>(neg * 0.001));
    // The gallery's five glyphs, with the scene's own clock equal to e (it starts at 0).
    for (int32_t j = 0; j < 5; ++j) {
        const double ta = e * (1.0 / 400);
        const double tb = e * (1.0 / 700);
        narrowed((140 * cos(j * (1.0 / 3) + ta)) * (1 / (tb * tb + 30)) - 0.1);
        rotation(static_cast<float>((e - 80 * j) * (1.0 / 400)));
        rotation(narrowed(sin((e + 99 * j) * (1.0 / 990)) * 0.1));
    }
}

TEST(Trig, SceneParametersAsWithGlibcForAFourMinuteRun)
{
#ifndef __GLIBC__
    GTEST_SKIP() << "the desktop's frames were drawn with glibc's sin and cos";
#endif
    // Every millisecond up to 2^18 (4.4 minutes; the demo lasts about 3.6): a frame at any of
    // them, at any frame rate, gets the same parameters as the C library gave it.
    int64_t differing = 0;
    std::vector<int64_t> engine;
    std::vector<int64_t> library;
    for (int32_t e = 0; e < (1 << 18); ++e) {
        frame_parameters(base::sine, base::cosine, e, engine);
        frame_parameters(library_sin, library_cos, e, library);
        if (engine != library) {
            ADD_FAILURE() << "elapsed " << e;
            if (++differing == 10) break;
        }
    }
}

TEST(Trig, ShapePathArcsAsWithGlibc)
{
#ifndef __GLIBC__
    GTEST_SKIP() << "the desktop's shape path was built with glibc's sin and cos";
#endif
    // The arcs of the shape path: quarter-turn starts turned by steps of pi / 56 either way.
    for (int32_t arc = 0; arc < 8; ++arc) {
        const bool clockwise = arc >= 4;
        const int32_t k = clockwise ? arc - 4 : arc;
        const double a = clockwise ? k * -(std::numbers::pi / 2) : k * (std::numbers::pi / 2);
        double u = 0.0;
        for (int32_t j = 0; j <= 28; ++j) {
            const double phi = clockwise ? a - u : a + u;
            EXPECT_EQ(bits(base::sine(phi)), bits(std::sin(phi))) << "arc " << arc << " step " << j;
            EXPECT_EQ(bits(base::cosine(phi)), bits(std::cos(phi))) << "arc " << arc << " step " << j;
            u += std::numbers::pi / 56.0;
        }
    }
}

TEST(Trig, GlibcIsNotAlwaysCorrectlyRounded)
{
#ifndef __GLIBC__
    GTEST_SKIP() << "a fact about glibc";
#endif
    // Why the tests above compare parameters rather than results: glibc's last bit differs from
    // the correctly rounded one here (found in the scenes' arguments), and the engine's does not.
    Mpfr m;
    volatile double stored = 0x1.26e978d4fdf3cp-3;  // the compiler would fold sin of a constant itself
    const double x = stored;
    EXPECT_NE(std::sin(x), m.sin(x));
    EXPECT_EQ(base::sine(x), m.sin(x));
}

}  // namespace
