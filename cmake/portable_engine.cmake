# The engine's sources, for the builds that compile it for another machine (the handheld's
# instruction counts, the browser). The engine includes neither SDL nor libpng (the hosts do), so
# every source is portable. They embed the assets a host build generated. Expects SRC (the
# project's root); sets MORLAVEX_PORTABLE_SOURCES.
set(MORLAVEX_HOST_ASSETS "" CACHE PATH "folder of the generated NAME.bin assets")
if(NOT EXISTS "${MORLAVEX_HOST_ASSETS}/module_data.bin")
    message(FATAL_ERROR "MORLAVEX_HOST_ASSETS must name a host build's assets/gen folder")
endif()

# Every build of the engine rounds each product and sum on its own (no fused multiply-adds), as
# the main build does, so that its frames and sound are the same bytes.
add_compile_options(-ffp-contract=off)

set(MORLAVEX_ENGINE_SOURCES)
foreach(area base core scenes render3d shapes replayer audio)
    include(${SRC}/${area}/sources.cmake)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SRC}/${area}/sources.cmake)
endforeach()
list(TRANSFORM MORLAVEX_ENGINE_SOURCES PREPEND ${SRC}/ OUTPUT_VARIABLE MORLAVEX_PORTABLE_SOURCES)
