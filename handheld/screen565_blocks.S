@ The 565 conversion's inner loop for the ARM920T: sixteen palette pixels a step into eight words,
@ stored with one eight-register stmia, which the write buffer takes as one burst (single-word
@ stores to the screen would take one of its four entries each and wait on the bus).
@ Four pixels come in one word load; each index is masked out in place and scaled by the load's
@ shifted register offset, and no loaded value is used by the instruction right after its load.
    .syntax unified
    .arm
    .text

@ Four pixels, whose word is in \hi, into the words \lo (pixels 0, 1) and \hi (pixels 2, 3); r2 the
@ table, r12 and lr scratch. \next is the instruction that fills the gap between the last table load
@ and its use: the next four pixels' word load, or the loop's compare.
    .macro four_pixels lo, hi, next:vararg
    and     r12, \hi, #0xff
    and     lr, \hi, #0xff00
    ldr     \lo, [r2, r12, lsl #2]
    ldr     lr, [r2, lr, lsr #6]
    and     r12, \hi, #0xff0000
    mov     \hi, \hi, lsr #24
    orr     \lo, \lo, lr, lsl #16
    ldr     r12, [r2, r12, lsr #14]
    ldr     \hi, [r2, \hi, lsl #2]
    \next
    orr     \hi, r12, \hi, lsl #16
    .endm

@ void screen565_blocks(const uint8_t* from, uint32_t* to, const uint32_t* colours, uint32_t blocks)
@ r0 from and r1 to word-aligned; colours[i] is pixel value i's 565 colour in the low half (the high
@ half 0); blocks of 16 pixels. Pixel 2k goes to the low half of word k, pixel 2k + 1 to its high half.
    .global screen565_blocks
    .type screen565_blocks, %function
    .align 2
screen565_blocks:
    cmp     r3, #0
    bxeq    lr
    stmfd   sp!, {r4-r11, lr}
    add     r3, r0, r3, lsl #4      @ the source's end
.Lblock:
    ldr     r5, [r0], #4
    four_pixels r4, r5, ldr r7, [r0], #4
    four_pixels r6, r7, ldr r9, [r0], #4
    four_pixels r8, r9, ldr r11, [r0], #4
    four_pixels r10, r11, cmp r0, r3
    stmia   r1!, {r4-r11}
    bne     .Lblock
    ldmfd   sp!, {r4-r11, lr}
    bx      lr
    .size screen565_blocks, .-screen565_blocks

    .section .note.GNU-stack, "", %progbits
