/* The program's entry: the kernel starts it with sp at argc, then argv[], a null, envp[]. Runs
   the static constructors, then main(argc, argv), then exit with main's status. */
    .text
    .arm
    .globl _start
    .type _start, %function
_start:
    mov     fp, #0
    mov     lr, #0
    ldr     r4, [sp]            /* argc */
    add     r5, sp, #4          /* argv */
    bic     sp, sp, #7          /* eight-byte aligned for the calls below */
    ldr     r6, =__init_array_start
    ldr     r7, =__init_array_end
1:  cmp     r6, r7
    bhs     2f
    ldr     r3, [r6], #4
    mov     lr, pc
    bx      r3
    b       1b
2:  mov     r0, r4
    mov     r1, r5
    bl      main
    bl      sys_exit
    .size _start, . - _start
    .section .note.GNU-stack,"",%progbits
