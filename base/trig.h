// Sine and cosine computed by the engine itself, so that every build draws the same frames
// whatever maths library it links (glibc on the desktop, musl in the browser).
//
// The animation parameters are sines and cosines of doubles that the scenes truncate to whole
// numbers. Two libraries may disagree in the last bit of a result, and where that bit decides a
// truncation a pixel moves (the shape path's arcs did, in 27 frames of 2,133 at 10 fps). These
// functions evaluate in double-double arithmetic and round once, so they return the correctly
// rounded result for all but arguments astronomically close to a rounding boundary. glibc is not
// always correctly rounded, but where it is not, no parameter of the demo changes: tests check the
// functions against MPFR, and against glibc on every parameter the scenes truncate from a sine
// or cosine at every millisecond of a run up to 2^18 ms. Only +, -, x and / of doubles are used
// (no fused multiply-add), which every IEEE platform rounds alike.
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
