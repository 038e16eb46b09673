// The maths functions the engine takes from the C library, written here for the handheld program
// (which links none), rounded exactly as an IEEE C library rounds them.
#pragma once

namespace runtime {

// The largest integer not above x (exact).
double floor_exact(double x);

// The square root rounded to nearest, ties to even; NaN below zero.
double sqrt_exact(double x);

// sin and cos where the engine's own (base/trig) do not reach: NaN for infinities and NaN; for
// finite arguments of 2^26 and more, a reduction modulo 2 pi in double-double, not exact.
double sin_outside(double x);
double cos_outside(double x);

}  // namespace runtime
