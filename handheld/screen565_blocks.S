@ The 565 conversion's inner loop for the ARM920T: sixteen palette pixels a step into eight words,
@ stored with one eight-register stmia, which the write buffer takes as one burst (single-word
@ stores to the screen would take one of its four entries each and wait on the bus).
@ Four pixels come in one word load; each index is masked out in place and scaled by the load's
@ shifted register offset, and no loaded value is used by the instruction right after its load.
    .syntax unified
    .arm
    .text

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
    ldr     r5, [r0], #4            @ pixels 0-3 into r4, r5
    and     r12, r5, #0xff
    and     lr, r5, #0xff00
    ldr     r4, [r2, r12, lsl #2]
    ldr     lr, [r2, lr, lsr #6]
    and     r12, r5, #0xff0000
    mov     r5, r5, lsr #24
    orr     r4, r4, lr, lsl #16
    ldr     r12, [r2, r12, lsr #14]
    ldr     r5, [r2, r5, lsl #2]
    ldr     r7, [r0], #4            @ pixels 4-7 into r6, r7
    orr     r5, r12, r5, lsl #16
    and     r12, r7, #0xff
    and     lr, r7, #0xff00
    ldr     r6, [r2, r12, lsl #2]
    ldr     lr, [r2, lr, lsr #6]
    and     r12, r7, #0xff0000
    mov     r7, r7, lsr #24
    orr     r6, r6, lr, lsl #16
    ldr     r12, [r2, r12, lsr #14]
    ldr     r7, [r2, r7, lsl #2]
    ldr     r9, [r0], #4            @ pixels 8-11 into r8, r9
    orr     r7, r12, r7, lsl #16
    and     r12, r9, #0xff
    and     lr, r9, #0xff00
    ldr     r8, [r2, r12, lsl #2]
    ldr     lr, [r2, lr, lsr #6]
    and     r12, r9, #0xff0000
    mov     r9, r9, lsr #24
    orr     r8, r8, lr, lsl #16
    ldr     r12, [r2, r12, lsr #14]
    ldr     r9, [r2, r9, lsl #2]
    ldr     r11, [r0], #4           @ pixels 12-15 into r10, r11
    orr     r9, r12, r9, lsl #16
    and     r12, r11, #0xff
    and     lr, r11, #0xff00
    ldr     r10, [r2, r12, lsl #2]
    ldr     lr, [r2, lr, lsr #6]
    and     r12, r11, #0xff0000
    mov     r11, r11, lsr #24
    orr     r10, r10, lr, lsl #16
    ldr     r12, [r2, r12, lsr #14]
    ldr     r11, [r2, r11, lsl #2]
    cmp     r0, r3
    orr     r11, r12, r11, lsl #16
    stmia   r1!, {r4-r11}
    bne     .Lblock
    ldmfd   sp!, {r4-r11, lr}
    bx      lr
    .size screen565_blocks, .-screen565_blocks

    .section .note.GNU-stack, "", %progbits
