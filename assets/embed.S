/* Embeds each generated asset file under its catalogue name. The generated
   files are found through the assembler's include path; a file whose size
   differs from the catalogue stops the build here. */
#define STR(x) #x
#if defined(__wasm__)
/* WebAssembly objects have no read-only data: every asset lies in the
   module's linear memory, and a symbol's type is written with "@". */
#define ASSET_SECTION_0 .section .data.morlavex_assets,"",@
#define ASSET_SECTION_1 .section .data.morlavex_assets,"",@
#define OBJECT_TYPE @object
#else
/* ELF; "%" rather than "@", which starts a comment in ARM assembly. */
#define ASSET_SECTION_0 .section .rodata.morlavex_assets,"a"
#define ASSET_SECTION_1 .section .data.morlavex_assets,"aw"
#define OBJECT_TYPE %object
#endif
#define ASSET(name, bytes, writable) \
    ASSET_SECTION_##writable ; \
    .p2align 4 ; \
    .globl name ; \
    .type name, OBJECT_TYPE ; \
name: ; \
    .incbin STR(name.bin) ; \
    .if (. - name) - (bytes) ; \
    .error "an asset has the wrong size" ; \
    .endif ; \
    .size name, bytes ; \
    .byte 0 ; \
    .p2align 4

#include "assets/catalog.def"

#if !defined(__wasm__)
.section .note.GNU-stack,"",%progbits
#endif
