// Stores in whole 32-byte bursts: the form in which the handheld's write buffer drains fastest.
//
// The ARM920T's data cache does not allocate on a write miss: every store to a line that is not
// cached takes one of the write buffer's four entries, and each entry costs the bus its own
// latency. A byte store per pixel thus costs a bus access per pixel, while the eight words of one
// eight-register store (STM) go out as one burst. Frame passes therefore build their output in a
// small buffer that stays in the cache and hand it on 32 bytes at a time through these helpers.
// Elsewhere the helpers are plain word loops with the same effect.
#pragma once
#include <cstdint>
#include <cstring>

namespace base {

constexpr int32_t burst_bytes = 32;
using burst_word = uint32_t __attribute__((may_alias));

// Copies count 32-byte blocks from src to dst (count may be 0); the blocks must not overlap unless
// dst lies below src. Unless both are 4-byte aligned, a plain copy does it.
inline void copy_bursts(void* dst, const void* src, uint32_t count)
{
    if ((reinterpret_cast<uintptr_t>(dst) | reinterpret_cast<uintptr_t>(src)) % 4 != 0) {
        std::memmove(dst, src, count * static_cast<uint32_t>(burst_bytes));
        return;
    }
    burst_word* d = static_cast<burst_word*>(dst);
    const burst_word* s = static_cast<const burst_word*>(src);
#if defined(__arm__) && !defined(__thumb__)
    if (count == 0) return;
    // Eight fixed registers in ascending order, since a multiple store writes the lowest-numbered
    // register to the lowest address whatever order the list is written in.
    register uint32_t r3 asm("r3");
    register uint32_t r4 asm("r4");
    register uint32_t r5 asm("r5");
    register uint32_t r6 asm("r6");
    register uint32_t r7 asm("r7");
    register uint32_t r8 asm("r8");
    register uint32_t r9 asm("r9");
    register uint32_t r10 asm("r10");
    asm volatile(
        "1:\n\t"
        "ldmia %[s]!, {%[r3], %[r4], %[r5], %[r6], %[r7], %[r8], %[r9], %[r10]}\n\t"
        "subs %[n], %[n], #1\n\t"
        "stmia %[d]!, {%[r3], %[r4], %[r5], %[r6], %[r7], %[r8], %[r9], %[r10]}\n\t"
        "bne 1b"
        : [d] "+r"(d), [s] "+r"(s), [n] "+r"(count), [r3] "=r"(r3), [r4] "=r"(r4), [r5] "=r"(r5),
          [r6] "=r"(r6), [r7] "=r"(r7), [r8] "=r"(r8), [r9] "=r"(r9), [r10] "=r"(r10)
        :
        : "cc", "memory");
#else
    for (uint32_t i = 0; i < count * 8; ++i) d[i] = s[i];
#endif
}

// Stores word into count 32-byte blocks from dst (count may be 0). Unless dst is 4-byte aligned,
// word must repeat one byte, which a plain fill then stores.
inline void fill_bursts(void* dst, uint32_t word, uint32_t count)
{
    if (reinterpret_cast<uintptr_t>(dst) % 4 != 0) {
        std::memset(dst, static_cast<int>(word & 255), count * static_cast<uint32_t>(burst_bytes));
        return;
    }
    burst_word* d = static_cast<burst_word*>(dst);
#if defined(__arm__) && !defined(__thumb__)
    if (count == 0) return;
    register uint32_t r3 asm("r3") = word;
    register uint32_t r4 asm("r4") = word;
    register uint32_t r5 asm("r5") = word;
    register uint32_t r6 asm("r6") = word;
    register uint32_t r7 asm("r7") = word;
    register uint32_t r8 asm("r8") = word;
    register uint32_t r9 asm("r9") = word;
    register uint32_t r10 asm("r10") = word;
    asm volatile(
        "1:\n\t"
        "subs %[n], %[n], #1\n\t"
        "stmia %[d]!, {%[r3], %[r4], %[r5], %[r6], %[r7], %[r8], %[r9], %[r10]}\n\t"
        "bne 1b"
        : [d] "+r"(d), [n] "+r"(count)
        : [r3] "r"(r3), [r4] "r"(r4), [r5] "r"(r5), [r6] "r"(r6), [r7] "r"(r7), [r8] "r"(r8), [r9] "r"(r9),
          [r10] "r"(r10)
        : "cc", "memory");
#else
    for (uint32_t i = 0; i < count * 8; ++i) d[i] = word;
#endif
}

}  // namespace base
