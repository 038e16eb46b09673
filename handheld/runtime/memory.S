@ memcpy and memset for the ARMv4T: eight-register ldmia/stmia bursts between byte-aligned heads
@ and word/byte tails. The ARM920T's write buffer takes a burst's words back to back, where a loop of
@ single words pays a fetch, a load-use stall and a branch per word.
    .syntax unified
    .arm
    .text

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
.Lcopy_head:
    tst     r0, #3
    beq     .Lcopy_aligned
    ldrb    r3, [r1], #1
    strb    r3, [r0], #1
    subs    r2, r2, #1
    bne     .Lcopy_head
    b       .Lcopy_done
.Lcopy_aligned:
    subs    r2, r2, #32
    blt     .Lcopy_words_start
.Lcopy_burst:
    ldmia   r1!, {r3-r10}
    stmia   r0!, {r3-r10}
    subs    r2, r2, #32
    bge     .Lcopy_burst
.Lcopy_words_start:
    adds    r2, r2, #28             @ words left, less one
    blt     .Lcopy_tail
.Lcopy_words:
    ldr     r3, [r1], #4
    str     r3, [r0], #4
    subs    r2, r2, #4
    bge     .Lcopy_words
.Lcopy_tail:
    adds    r2, r2, #4              @ bytes left (0 to 3)
    beq     .Lcopy_done
.Lcopy_bytes:
    ldrb    r3, [r1], #1
    strb    r3, [r0], #1
    subs    r2, r2, #1
    bne     .Lcopy_bytes
.Lcopy_done:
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
.Lset_head:
    tst     r0, #3
    beq     .Lset_aligned
    strb    r1, [r0], #1
    subs    r2, r2, #1
    bne     .Lset_head
    b       .Lset_done
.Lset_aligned:
    subs    r2, r2, #32
    blt     .Lset_words_start
    mov     r3, r1
    mov     r4, r1
    mov     r5, r1
    mov     r6, r1
    mov     r7, r1
    mov     r8, r1
    mov     r9, r1
.Lset_burst:
    stmia   r0!, {r1, r3-r9}
    subs    r2, r2, #32
    bge     .Lset_burst
.Lset_words_start:
    adds    r2, r2, #28             @ words left, less one
    blt     .Lset_tail
.Lset_words:
    str     r1, [r0], #4
    subs    r2, r2, #4
    bge     .Lset_words
.Lset_tail:
    adds    r2, r2, #4              @ bytes left (0 to 3)
    beq     .Lset_done
.Lset_bytes:
    strb    r1, [r0], #1
    subs    r2, r2, #1
    bne     .Lset_bytes
.Lset_done:
    ldmfd   sp!, {r0, r4-r9}
    bx      lr
    .size memset, . - memset

    .section .note.GNU-stack, "", %progbits
