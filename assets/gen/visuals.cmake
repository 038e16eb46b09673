# The visual asset families: one generator program per family, run at build time.
set(_gen ${CMAKE_CURRENT_SOURCE_DIR}/gen)

morlavex_asset_family(TARGET gen_basic
    SOURCES ${_gen}/gen_basic.cpp
    ASSETS palette_blue palette_bright palette_grey palette_green palette_red palette_white
           palette_sepia streak_pattern drop_pattern octagon_shape winged_shape spike_ball_mesh)

# Lettering: captions and glyph meshes, cut from EB Garamond (Debian's fonts-ebgaramond).
set(MORLAVEX_FONT_DIR /usr/share/fonts/opentype/ebgaramond)
set(MORLAVEX_FONT_REGULAR ${MORLAVEX_FONT_DIR}/EBGaramond12-Regular.otf CACHE INTERNAL "Caption typeface")
set(MORLAVEX_FONT_ITALIC ${MORLAVEX_FONT_DIR}/EBGaramond12-Italic.otf CACHE INTERNAL "Caption italic")
foreach(font ${MORLAVEX_FONT_REGULAR} ${MORLAVEX_FONT_ITALIC})
    if(NOT EXISTS ${font})
        message(FATAL_ERROR "The font ${font} is missing: install the Debian package fonts-ebgaramond.")
    endif()
endforeach()
find_package(Freetype REQUIRED)
morlavex_asset_family(TARGET gen_lettering
    SOURCES ${_gen}/gen_lettering.cpp
    INPUTS ${MORLAVEX_FONT_REGULAR} ${MORLAVEX_FONT_ITALIC}
    ASSETS caption_strips glyph_mesh_1 glyph_mesh_2 glyph_mesh_3 glyph_mesh_4 band_texture_3 scroll_texture
    ARGS ${MORLAVEX_FONT_REGULAR} ${MORLAVEX_FONT_ITALIC})
target_link_libraries(gen_lettering PRIVATE Freetype::Freetype)

# The lookup maps, three views at a time so that they render in parallel.
morlavex_asset_family(TARGET gen_views
    SOURCES ${_gen}/gen_views.cpp
    ASSETS lookup_map_1 lookup_map_2
    INPUTS ${_gen}/common.h ${_gen}/scene3d.h ${_gen}/world.h
    ARGS objects)
morlavex_asset_family(PROGRAM gen_views ASSETS lookup_map_3 lookup_map_4 ARGS statue)
morlavex_asset_family(PROGRAM gen_views ASSETS lookup_map_5 lookup_map_6 ARGS front)

# Flat artwork: ornament, carved bands, the film loop, sprites, the gallery frame, the mask.
morlavex_asset_family(TARGET gen_textures
    SOURCES ${_gen}/gen_textures.cpp
    ASSETS map_texture band_texture_1 band_texture_2 anim_texture_frames sequence_sprite_1
           sequence_sprite_2 sequence_sprite_3 gallery_overlay panorama_mask)

# Rendered pictures, in three groups that run in parallel.
morlavex_asset_family(TARGET gen_pictures
    SOURCES ${_gen}/gen_pictures.cpp
    ASSETS still_image gallery_backdrop
    ARGS photos)
morlavex_asset_family(PROGRAM gen_pictures
    ASSETS sequence_image_1 sequence_image_2 sequence_image_3 ARGS sequence)
morlavex_asset_family(PROGRAM gen_pictures ASSETS panorama_image ARGS panorama)
