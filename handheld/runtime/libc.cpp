// The C library functions the engine calls, for a program that links no C library: memory and
// string functions (memcpy and memset are in memory.S), a small snprintf, and the exact maths
// functions (floor, sqrt, and sin and cos where the engine's own leave their domain).
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "handheld/runtime/maths.h"
#include "handheld/runtime/sys.h"

// The compiler would turn these loops into calls of the functions being defined.
#pragma GCC optimize("no-tree-loop-distribute-patterns")

extern "C" {

void* memcpy(void* to, const void* from, size_t n);

void* memmove(void* to, const void* from, size_t n)
{
    uint8_t* d = static_cast<uint8_t*>(to);
    const uint8_t* s = static_cast<const uint8_t*>(from);
    if (d == s || n == 0) return to;
    if (d < s || d >= s + n) return memcpy(to, from, n);
    while (n--) d[n] = s[n];
    return to;
}

int memcmp(const void* a, const void* b, size_t n)
{
    const uint8_t* p = static_cast<const uint8_t*>(a);
    const uint8_t* q = static_cast<const uint8_t*>(b);
    for (size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
    return 0;
}

void* memchr(const void* s, int c, size_t n)
{
    const uint8_t* p = static_cast<const uint8_t*>(s);
    for (size_t i = 0; i < n; ++i)
        if (p[i] == static_cast<uint8_t>(c)) return const_cast<uint8_t*>(p + i);
    return nullptr;
}

size_t strlen(const char* s)
{
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

int strcmp(const char* a, const char* b)
{
    for (; *a && *a == *b; ++a, ++b) {
    }
    return static_cast<uint8_t>(*a) - static_cast<uint8_t>(*b);
}

// Integers (d, u, x; l and ll), strings and characters, with a width and zero padding: what the
// engine's texts use. Always terminated when size > 0; returns the length the text would have.
int vsnprintf(char* out, size_t size, const char* format, va_list args)
{
    size_t at = 0;
    const auto put = [&](char c) {
        if (at + 1 < size) out[at] = c;
        ++at;
    };
    for (const char* f = format; *f; ++f) {
        if (*f != '%') {
            put(*f);
            continue;
        }
        ++f;
        const bool zero = *f == '0';
        int32_t width = 0;
        while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
        int32_t longs = 0;
        while (*f == 'l') ++longs, ++f;
        char digits[24];
        int32_t count = 0;
        bool negative = false;
        switch (*f) {
        case 'd':
        case 'u':
        case 'x': {
            uint64_t v = 0;
            if (*f == 'd') {
                const int64_t s = longs == 2 ? va_arg(args, long long) : longs == 1 ? va_arg(args, long) : va_arg(args, int);
                negative = s < 0;
                v = negative ? 0 - static_cast<uint64_t>(s) : static_cast<uint64_t>(s);
            } else {
                v = longs == 2 ? va_arg(args, unsigned long long) : longs == 1 ? va_arg(args, unsigned long) : va_arg(args, unsigned);
            }
            const uint32_t base = *f == 'x' ? 16 : 10;
            do {
                digits[count++] = "0123456789abcdef"[v % base];
                v /= base;
            } while (v);
            break;
        }
        case 's':
            for (const char* s = va_arg(args, const char*); *s; ++s) put(*s);
            continue;
        case 'c': put(static_cast<char>(va_arg(args, int))); continue;
        case '%': put('%'); continue;
        default: continue;
        }
        const int32_t length = count + (negative ? 1 : 0);
        if (negative && zero) put('-');
        for (int32_t i = length; i < width; ++i) put(zero ? '0' : ' ');
        if (negative && !zero) put('-');
        while (count) put(digits[--count]);
    }
    if (size) out[at < size ? at : size - 1] = '\0';
    return static_cast<int>(at);
}

int snprintf(char* out, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(out, size, format, args);
    va_end(args);
    return n;
}

[[noreturn]] void abort()
{
    sys::print(2, "morlavex: aborted\n");
    sys::exit(134);
}

// --- maths ---------------------------------------------------------------------------------

double floor(double x) { return runtime::floor_exact(x); }
double sqrt(double x) { return runtime::sqrt_exact(x); }
double sin(double x) { return runtime::sin_outside(x); }
double cos(double x) { return runtime::cos_outside(x); }
void sincos(double x, double* s, double* c)
{
    *s = runtime::sin_outside(x);
    *c = runtime::cos_outside(x);
}

}  // extern "C"
