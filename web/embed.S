/* Embeds each generated asset file under its catalogue name, for the wasm object format (whose
   section directive differs from ELF's; the desktop uses assets/embed.S). The generated files
   are found through the include path; a file whose size differs from the catalogue stops the
   build here. Writable or not, every asset lies in the module's linear memory. */
#define STR(x) #x
#define ASSET(name, bytes, writable) \
    .section .data.morlavex_assets,"",@ ; \
    .p2align 4 ; \
    .globl name ; \
    .type name,@object ; \
name: ; \
    .incbin STR(name.bin) ; \
    .if (. - name) - (bytes) ; \
    .error "an asset has the wrong size" ; \
    .endif ; \
    .size name, bytes ; \
    .byte 0

#include "assets/catalog.def"
