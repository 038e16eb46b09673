/* Integer division helpers the ARM EABI routines (lib1funcs.S, bpabi.S) call, in plain C without
   a division or count-leading-zeros instruction: the ARMv4T has neither. */
#include <stdint.h>

/* 64-bit unsigned division by shift and subtract; the remainder through *rem when it is given.
   A zero divisor gives zero (the ARM routines test for it before they get here). */
uint64_t runtime_udivmod64(uint64_t n, uint64_t d, uint64_t* rem)
{
    uint64_t q = 0;
    if (d == 0 || n < d) {
        if (rem) *rem = d == 0 ? 0 : n;
        return 0;
    }
    int shift = 0;
    while (!(d >> 63) && (d << 1) <= n) {
        d <<= 1;
        ++shift;
    }
    for (; shift >= 0; --shift, d >>= 1) {
        q <<= 1;
        if (n >= d) {
            n -= d;
            q |= 1;
        }
    }
    if (rem) *rem = n;
    return q;
}

uint64_t __udivmoddi4(uint64_t n, uint64_t d, uint64_t* rem) { return runtime_udivmod64(n, d, rem); }

/* Division by zero: the result is what the routines leave (zero), as the engine never divides by
   zero on purpose. */
int __aeabi_idiv0(int r) { return r; }
long long __aeabi_ldiv0(long long r) { return r; }

/* double to signed 64-bit, truncating toward zero; out of range saturates as the ARM routines do. */
int64_t __aeabi_d2lz(double x)
{
    uint64_t b;
    __builtin_memcpy(&b, &x, 8);
    const int e = (int)((b >> 52) & 0x7FF) - 1023;
    if (e < 0) return 0;
    if (e == 1024 && (b << 12)) return 0; /* NaN */
    if (e >= 63) return (b >> 63) ? INT64_MIN : INT64_MAX;
    const uint64_t m = (b & ((UINT64_C(1) << 52) - 1)) | (UINT64_C(1) << 52);
    const uint64_t v = e >= 52 ? m << (e - 52) : m >> (52 - e);
    return (b >> 63) ? -(int64_t)v : (int64_t)v;
}
