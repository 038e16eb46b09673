@ memcpy and memset for the ARMv4T: eight-register ldmia/stmia bursts between byte-aligned heads
@ and word/byte tails. The ARM920T's write buffer takes a burst's words back to back, where a loop of
@ single words pays a fetch, a load-use stall and a branch per word.
    .syntax unified
    .arm
    .text

@ One byte, one word and one burst of eight words of each: r0 to, r1 from (memcpy) or the value
@ in every byte (memset); r3 and up are free.
.macro copy_byte
    ldrb    r3, [r1], #1
    strb    r3, [r0], #1
.endm
.macro copy_word
    ldr     r3, [r1], #4
    str     r3, [r0], #4
.endm
.macro copy_burst
    ldmia   r1!, {r3-r10}
    stmia   r0!, {r3-r10}
.endm
.macro set_byte
    strb    r1, [r0], #1
.endm
.macro set_word
    str     r1, [r0], #4
.endm
.macro set_burst
    stmia   r0!, {r1, r3-r9}
.endm
@ The burst's other seven registers take the value too.
.macro set_burst_registers
    mov     r3, r1
    mov     r4, r1
    mov     r5, r1
    mov     r6, r1
    mov     r7, r1
    mov     r8, r1
    mov     r9, r1
.endm
.macro nothing
.endm

@ The shared body, r2 bytes from r0 on: a byte at a time until r0 is on a word (done when r2 runs
@ out first), then 32-byte bursts (\ready once before the first), the words left and the bytes
@ left. Its labels are .L\name_head, _aligned, _burst, _words_start, _words, _tail, _bytes, _done.
.macro head_bursts_tail name, byte, word, burst, ready
.L\name\()_head:
    tst     r0, #3
    beq     .L\name\()_aligned
    \byte
    subs    r2, r2, #1
    bne     .L\name\()_head
    b       .L\name\()_done
.L\name\()_aligned:
    subs    r2, r2, #32
    blt     .L\name\()_words_start
    \ready
.L\name\()_burst:
    \burst
    subs    r2, r2, #32
    bge     .L\name\()_burst
.L\name\()_words_start:
    adds    r2, r2, #28             @ words left, less one
    blt     .L\name\()_tail
.L\name\()_words:
    \word
    subs    r2, r2, #4
    bge     .L\name\()_words
.L\name\()_tail:
    adds    r2, r2, #4              @ bytes left (0 to 3)
    beq     .L\name\()_done
.L\name\()_bytes:
    \byte
    subs    r2, r2, #1
    bne     .L\name\()_bytes
.L\name\()_done:
.endm

@ void* memcpy(void* to, const void* from, size_t n): r0 to, r1 from, r2 n; returns to.
@ Bursts when to and from share their alignment (the head brings both onto a word); otherwise bytes.
    .global memcpy
    .type memcpy, %function
    .align 2
memcpy:
    cmp     r2, #0
    bxeq    lr
    stmfd   sp!, {r0, r4-r10}
    eor     r3, r0, r1
    tst     r3, #3
    bne     .Lcopy_bytes
    head_bursts_tail copy, copy_byte, copy_word, copy_burst, nothing
    ldmfd   sp!, {r0, r4-r10}
    bx      lr
    .size memcpy, . - memcpy

@ void* memset(void* to, int value, size_t n): r0 to, r1 value (its low byte), r2 n; returns to.
    .global memset
    .type memset, %function
    .align 2
memset:
    cmp     r2, #0
    bxeq    lr
    stmfd   sp!, {r0, r4-r9}
    and     r1, r1, #255
    orr     r1, r1, r1, lsl #8
    orr     r1, r1, r1, lsl #16
    head_bursts_tail set, set_byte, set_word, set_burst, set_burst_registers
    ldmfd   sp!, {r0, r4-r9}
    bx      lr
    .size memset, . - memset

    .section .note.GNU-stack, "", %progbits
