/* The seek snapshots the build made (snapshots.bin, found through the assembler's include path). */
.section .rodata.morlavex_snapshots,"a"
.p2align 4
.globl morlavex_snapshots
.type morlavex_snapshots, %object
morlavex_snapshots:
.incbin "snapshots.bin"
.globl morlavex_snapshots_end
morlavex_snapshots_end:
.section .note.GNU-stack,"",%progbits
