// Fixed-point 4x4 matrices (4096 = 1.0) and the one global transform every mesh is drawn through.
#include "render3d/matrix.h"

#include "base/trig.h"
#include "base/wrapping.h"

namespace render3d {

namespace {

using base::wmul;

struct Trig {
    int32_t c;
    int32_t s;
    int32_t minus_s;
};

// The angle is widened to double; each entry is truncated toward zero on its own, so the
// negative entry is computed from sin * -4096.0 rather than negating s.
Trig rotation_entries(float angle)
{
    double sine = 0.0;
    double cosine = 0.0;
    base::sine_cosine(angle, sine, cosine);
    return {static_cast<int32_t>(cosine * 4096.0), static_cast<int32_t>(sine * 4096.0),
            static_cast<int32_t>(sine * -4096.0)};
}

void translate_element(int32_t& element, float units)
{
    float value = static_cast<float>(element);
    value += units * 4096.0f;
    element = static_cast<int32_t>(value);
}

// The one transform every mesh is drawn through.
struct MatrixState {
    FixedMatrix current_matrix = identity_matrix;
};
MatrixState state;

}  // namespace

FixedMatrix& current_matrix() { return state.current_matrix; }

void matrix_identity() { state.current_matrix = identity_matrix; }

base::StateRegion matrix_state_region() { return {"matrix", base::bytes_of(state)}; }

void matrix_translate(float x, float y, float z)
{
    FixedMatrix& m = state.current_matrix;
    translate_element(m[3], x);
    translate_element(m[7], y);
    translate_element(m[11], z);
}

void matrix_multiply(FixedMatrix& a, const FixedMatrix& b)
{
    FixedMatrix product{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            uint32_t sum = 0;  // the quotients add up with 32-bit wrap-around
            for (int k = 0; k < 4; ++k)
                sum += static_cast<uint32_t>(fixed_div4096(wmul(a[4 * i + k], b[4 * k + j])));
            product[4 * i + j] = static_cast<int32_t>(sum);
        }
    }
    a = product;
}

void matrix_rotate_x(float angle)
{
    const Trig t = rotation_entries(angle);
    FixedMatrix r = identity_matrix;
    r[5] = t.c;
    r[6] = t.minus_s;
    r[9] = t.s;
    r[10] = t.c;
    matrix_multiply(state.current_matrix, r);
}

void matrix_rotate_y(float angle)
{
    const Trig t = rotation_entries(angle);
    FixedMatrix r = identity_matrix;
    r[0] = t.c;
    r[2] = t.s;
    r[8] = t.minus_s;
    r[10] = t.c;
    matrix_multiply(state.current_matrix, r);
}

void matrix_rotate_z(float angle)
{
    const Trig t = rotation_entries(angle);
    FixedMatrix r = identity_matrix;
    r[0] = t.c;
    r[1] = t.minus_s;
    r[4] = t.s;
    r[5] = t.c;
    matrix_multiply(state.current_matrix, r);
}

}  // namespace render3d
