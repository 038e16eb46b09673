# The engine's sources that need no window, sound device or PNG library, for the builds that
# compile it for another machine (the handheld's instruction counts, the browser). They embed the
# assets a host build generated. Expects SRC (the project's root); sets MORLAVEX_PORTABLE_SOURCES.
set(MORLAVEX_HOST_ASSETS "" CACHE PATH "folder of the generated NAME.bin assets")
if(NOT EXISTS "${MORLAVEX_HOST_ASSETS}/module_data.bin")
    message(FATAL_ERROR "MORLAVEX_HOST_ASSETS must name a host build's assets/gen folder")
endif()

set(MORLAVEX_ENGINE_SOURCES)
foreach(area base core scenes render3d shapes replayer audio)
    include(${SRC}/${area}/sources.cmake)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SRC}/${area}/sources.cmake)
endforeach()

set(MORLAVEX_PORTABLE_SOURCES)
foreach(s ${MORLAVEX_ENGINE_SOURCES})
    file(STRINGS ${SRC}/${s} host_only REGEX "#include <(SDL|png)")
    # Sources move between the two kinds; configure again when one changes.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SRC}/${s})
    if(NOT host_only)
        list(APPEND MORLAVEX_PORTABLE_SOURCES ${SRC}/${s})
    endif()
endforeach()
