/* Every frame's music position at 50 frames a second (positions.bin, made with the seek snapshots
   by the host build), found through the assembler's include path. WebAssembly objects have no
   read-only data: it lies in the module's linear memory. */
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
