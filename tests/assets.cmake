# tests: assets (the catalogue's content, and the generators run a second time, which must write
# the embedded bytes again)
morlavex_test(test_assets
    ${CMAKE_CURRENT_SOURCE_DIR}/assets/test_assets.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/assets/test_generators.cpp)
target_compile_definitions(test_assets PRIVATE
    GEN_BASIC="$<TARGET_FILE:gen_basic>" GEN_LETTERING="$<TARGET_FILE:gen_lettering>"
    GEN_TEXTURES="$<TARGET_FILE:gen_textures>" GEN_VIEWS="$<TARGET_FILE:gen_views>"
    GEN_PICTURES="$<TARGET_FILE:gen_pictures>"
    FONT_REGULAR="${MORLAVEX_FONT_REGULAR}" FONT_ITALIC="${MORLAVEX_FONT_ITALIC}")
