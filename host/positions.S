/* Every frame's music position at 50 frames a second (positions.bin: 16-bit words, made with the
   seek snapshots by the host build), found through the assembler's include path: for the builds
   that make their snapshots themselves (the page, the handheld). WebAssembly objects have no
   read-only data: there it lies in the module's linear memory. */
#if defined(__wasm__)
.section .data.morlavex_positions,"",@
.p2align 2
.globl morlavex_positions
.type morlavex_positions,@object
morlavex_positions:
.incbin "positions.bin"
.size morlavex_positions, . - morlavex_positions
.globl morlavex_positions_end
.type morlavex_positions_end,@object
morlavex_positions_end:
.size morlavex_positions_end, 0
#else
.section .rodata.morlavex_positions,"a"
.p2align 2
.globl morlavex_positions
.type morlavex_positions, %object
morlavex_positions:
.incbin "positions.bin"
.globl morlavex_positions_end
morlavex_positions_end:
.section .note.GNU-stack,"",%progbits
#endif
