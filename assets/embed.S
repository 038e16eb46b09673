/* Embeds each generated asset file under its catalogue name. The generated
   files are found through the assembler's include path; a file whose size
   differs from the catalogue stops the build here. */
#define STR(x) #x
#define ASSET_SECTION_0 .section .rodata.morlavex_assets,"a"
#define ASSET_SECTION_1 .section .data.morlavex_assets,"aw"
#define ASSET(name, bytes, writable) \
    ASSET_SECTION_##writable ; \
    .balign 16 ; \
    .global name ; \
    .type name, %object ; \
name: ; \
    .incbin STR(name.bin) ; \
    .if (. - name) - (bytes) ; \
    .error "an asset has the wrong size" ; \
    .endif ; \
    .size name, bytes ; \
    .byte 0 ; \
    .balign 16

#include "assets/catalog.def"

.section .note.GNU-stack,"",%progbits
