/* Every frame's music position at 50 frames a second (positions.bin, made with the seek snapshots
   by the host build), found through the assembler's include path. */
.section .rodata.morlavex_positions,"a"
.p2align 2
.globl morlavex_positions
.type morlavex_positions, %object
morlavex_positions:
.incbin "positions.bin"
.globl morlavex_positions_end
morlavex_positions_end:
.section .note.GNU-stack,"",%progbits
