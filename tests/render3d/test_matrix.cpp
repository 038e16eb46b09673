// Fixed-point matrices: rotation entries, per-term truncation, translation in single precision.
#include <gtest/gtest.h>

#include <numbers>

#include "render3d/matrix.h"


using render3d::FixedMatrix;

namespace {

constexpr FixedMatrix identity = {4096, 0, 0, 0, 0, 4096, 0, 0, 0, 0, 4096, 0, 0, 0, 0, 4096};
const float half_pi = static_cast<float>(std::numbers::pi / 2);  // 1.5707963705...

class MatrixTest : public ::testing::Test {
protected:
    void SetUp() override { render3d::matrix_identity(); }
};

TEST_F(MatrixTest, IdentitySetsDiagonalOnly)
{
    render3d::current_matrix().fill(123);
    render3d::matrix_identity();
    EXPECT_EQ(render3d::current_matrix(), identity);
}

TEST_F(MatrixTest, ZeroAngleLeavesMatrixUnchanged)
{
    render3d::matrix_translate(1.5f, -2.25f, -19.0f);
    render3d::matrix_rotate_y(0.7f);
    const FixedMatrix before = render3d::current_matrix();
    render3d::matrix_rotate_x(0.0f);
    render3d::matrix_rotate_y(0.0f);
    render3d::matrix_rotate_z(0.0f);
    EXPECT_EQ(render3d::current_matrix(), before);
}

// A quarter turn given as a float: cos truncates to 0, and sin * 4096 lies just below 4096.
struct QuarterTurnCase {
    void (*rotate)(float);
    int c_entries[2];
    int plus_s;
    int minus_s;
};

TEST_F(MatrixTest, QuarterTurnGivesCosineZeroAndSine4095)
{
    const QuarterTurnCase cases[] = {
        {render3d::matrix_rotate_x, {5, 10}, 9, 6},
        {render3d::matrix_rotate_y, {0, 10}, 2, 8},
        {render3d::matrix_rotate_z, {0, 5}, 4, 1},
    };
    for (const auto& c : cases) {
        render3d::matrix_identity();
        c.rotate(half_pi);
        FixedMatrix expected = identity;
        expected[c.c_entries[0]] = 0;
        expected[c.c_entries[1]] = 0;
        expected[c.plus_s] = 4095;
        expected[c.minus_s] = -4095;
        EXPECT_EQ(render3d::current_matrix(), expected) << "entry +s at " << c.plus_s;
    }
}

TEST_F(MatrixTest, EachProductTruncatesTowardZeroOnItsOwn)
{
    struct Case {
        int32_t a0, a1;  // row 0, columns 0 and 1 of A
        int32_t b0, b4;  // column 0, rows 0 and 1 of B
        int32_t expected;
    };
    const Case cases[] = {
        {-1, 0, 1, 0, 0},             // -1 x 1 contributes 0, not -1
        {-4097, 0, 1, 0, -1},         // toward zero, where a floor would give -2
        {4097, 0, 1, 0, 1},
        {2048, 2048, 1, 1, 0},        // two halves truncate separately: 0 + 0, not 1
        {-2048, -2048, 1, 1, 0},
        {65536, 0, 65536, 0, 0},      // the 32-bit product wraps to 0
        {8192, 4096, 4096, 8192, 16384},
    };
    for (const auto& c : cases) {
        FixedMatrix a{};
        FixedMatrix b{};
        a[0] = c.a0;
        a[1] = c.a1;
        b[0] = c.b0;
        b[4] = c.b4;
        render3d::matrix_multiply(a, b);
        EXPECT_EQ(a[0], c.expected) << c.a0 << "," << c.a1 << " x " << c.b0 << "," << c.b4;
    }
}

TEST_F(MatrixTest, MultiplyInPlaceUsesTheOriginalOperand)
{
    // [[1 2] [3 4]] squared is [[7 10] [15 22]]; overwriting early would change the result.
    FixedMatrix a = identity;
    a[0] = 1 * 4096, a[1] = 2 * 4096, a[4] = 3 * 4096, a[5] = 4 * 4096;
    render3d::matrix_multiply(a, a);
    EXPECT_EQ(a[0], 7 * 4096);
    EXPECT_EQ(a[1], 10 * 4096);
    EXPECT_EQ(a[4], 15 * 4096);
    EXPECT_EQ(a[5], 22 * 4096);
    EXPECT_EQ(a[10], 4096);
    EXPECT_EQ(a[15], 4096);
}

TEST_F(MatrixTest, RotationsMultiplyOnTheRight)
{
    // identity, rotate_y(pi/2), rotate_x(pi/2) = Ry x Rx: a vertex on +y turns to +z, then to +x.
    render3d::matrix_rotate_y(half_pi);
    render3d::matrix_rotate_x(half_pi);
    const FixedMatrix expected = {0, 4094, 0, 0,  // 4095 x 4095 / 4096 truncates to 4094
                                  0, 0, -4095, 0, -4095, 0, 0, 0, 0, 0, 0, 4096};
    EXPECT_EQ(render3d::current_matrix(), expected);
}

TEST_F(MatrixTest, TranslateWritesColumnThreeInSinglePrecision)
{
    render3d::matrix_translate(0.0f, 0.0f, -19.0f);
    FixedMatrix expected = identity;
    expected[11] = -77824;
    EXPECT_EQ(render3d::current_matrix(), expected);

    // Two calls add up.
    render3d::matrix_translate(0.5f, 0.1f, -19.0f);
    expected[3] = 2048;
    expected[7] = 409;  // 0.1f x 4096 = 409.6, truncated
    expected[11] = -155648;
    EXPECT_EQ(render3d::current_matrix(), expected);

    // The element passes through a float: 16777217 has no float and becomes 16777216.
    render3d::current_matrix()[3] = 16777217;
    render3d::matrix_translate(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(render3d::current_matrix()[3], 16777216);
}

TEST_F(MatrixTest, TranslationAfterRotationIsNotRotated)
{
    render3d::matrix_rotate_z(0.5f);
    render3d::matrix_rotate_x(-1.25f);
    const FixedMatrix rotated = render3d::current_matrix();
    render3d::matrix_translate(1.0f, 2.0f, -3.0f);
    FixedMatrix expected = rotated;
    expected[3] = 4096;
    expected[7] = 8192;
    expected[11] = -12288;
    EXPECT_EQ(render3d::current_matrix(), expected);
}

}  // namespace
