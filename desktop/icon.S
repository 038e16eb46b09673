/* The window's icon: the 64x64 desktop icon as raw RGBA bytes (morlavex-64.rgba, made by the icon
   generator, found through the assembler's include path). */
.section .rodata.morlavex_icon,"a"
.p2align 2
.globl morlavex_icon_rgba
.type morlavex_icon_rgba, %object
morlavex_icon_rgba:
.incbin "morlavex-64.rgba"
.if (. - morlavex_icon_rgba) - 16384
.error "the icon is not 64x64 RGBA"
.endif
.size morlavex_icon_rgba, 16384
.section .note.GNU-stack,"",%progbits
