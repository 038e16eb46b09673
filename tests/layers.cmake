# The folders' layering: includes point down from core to base, never back up.
add_test(NAME layers COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/layers/check_layers_test.sh
         ${PROJECT_SOURCE_DIR}/scripts/check-layers.py)
