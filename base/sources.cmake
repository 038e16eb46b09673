list(APPEND MORLAVEX_ENGINE_SOURCES
    base/lz.cpp
    base/random.cpp
    base/trig.cpp)
# The double-double arithmetic relies on every product and sum being rounded on its own: no
# contraction into fused multiply-adds, whatever the target offers.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/trig.cpp PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
