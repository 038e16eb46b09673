// Fixed-point 4x4 matrices (4096 = 1.0) and the one global transform every mesh is drawn through.
#pragma once
#include <array>
#include <cstdint>

#include "base/state_region.h"

namespace render3d {

// Row-major: entry (row r, column c) is element 4r + c. Elements 3, 7 and 11 hold the
// translation, 4096 per unit. Row 3 stays (0, 0, 0, 4096) under every operation here.
using FixedMatrix = std::array<int32_t, 16>;

constexpr FixedMatrix identity_matrix = {4096, 0, 0, 0, 0, 4096, 0, 0, 0, 0, 4096, 0, 0, 0, 0, 4096};

// The transform the scenes build and hand to mesh_render. Starts as the identity; render3d_reset
// puts it back.
FixedMatrix& current_matrix();

// current_matrix = identity (4096 on the diagonal).
void matrix_identity();

// current_matrix, for snapshots of a run.
base::StateRegion matrix_state_region();

// Adds (x, y, z) units to the translation column: each element goes through single-precision
// float, gains the argument times 4096.0f and is truncated back. No product is taken, so the
// translation acts in the outer (camera) frame.
void matrix_translate(float x, float y, float z);

// current_matrix = current_matrix x R(angle). The angle is widened to double;
// c = trunc(cos * 4096.0), s = trunc(sin * 4096.0), the negative entry trunc(sin * -4096.0).
void matrix_rotate_x(float angle);
void matrix_rotate_y(float angle);
void matrix_rotate_z(float angle);

// a = a x b. Each of the four products of an element is a wrapping 32-bit product divided by
// 4096 on its own, rounding toward zero; the quotients are summed. b may be a.
void matrix_multiply(FixedMatrix& a, const FixedMatrix& b);

// One term of a product: p / 4096 rounded toward zero (negative p biased by 4095, then >> 12).
constexpr int32_t fixed_div4096(int32_t p) { return (p < 0 ? p + 4095 : p) >> 12; }

}  // namespace render3d
