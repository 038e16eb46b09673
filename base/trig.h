// Sine and cosine computed by the engine itself, so that every build draws the same frames
// whatever maths library it links (glibc on the desktop, musl in the browser).
//
// The animation parameters are sines and cosines of doubles that the scenes truncate to whole
// numbers. Two libraries may disagree in the last bit of a result, and where that bit decides a
// truncation a pixel moves. These functions evaluate in double-double arithmetic (about 100
// correct bits) and round once, so they return the correctly rounded result for all but
// arguments astronomically close to a rounding boundary; tests check them against glibc over
// every argument the scenes compute from the elapsed milliseconds of a run up to 2^20 ms, and
// against MPFR on spread arguments. Only +, -, x and / of doubles are used (no fused
// multiply-add), which every IEEE platform rounds alike.
//
// Domain: |x| < 2^26 (67 million radians). Beyond it, and for infinities and NaN, they return
// the C library's result, which is no longer the same on every platform.
#pragma once

namespace base {

double sine(double x);
double cosine(double x);
// Both at once, for the price of a little more than one: the same results as sine and cosine.
void sine_cosine(double x, double& sine_out, double& cosine_out);

}  // namespace base
