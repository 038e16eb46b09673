# tests: shapes
morlavex_test(test_shapes
    ${CMAKE_CURRENT_SOURCE_DIR}/shapes/test_shape_load.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/shapes/test_raster.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/shapes/test_shape_anim.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/shapes/test_cgm.cpp)

# morlavex-shape on the drawings and records in tests/data/shapes: what it prints, and status 2
# with one line on a file it rejects.
set(shape_data ${CMAKE_CURRENT_SOURCE_DIR}/data/shapes)
foreach(case
        "octagon.shape|shape record, 32 colours, 1 primitive, 6 triangles"
        "winged.shape|shape record, 32 colours, 2 primitives, 10 triangles"
        "octagon.cgm|CGM drawing, 32 colours, 1 primitive, 6 triangles"
        "winged.cgm|CGM drawing, 32 colours, 2 primitives, 10 triangles"
        "frame.cgm|primitive 1: filled with outline, fill colour 4, 2 triangles, line colour 3, line width 3, 5 points")
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 file)
    list(GET parts 1 expected)
    add_test(NAME shape_tool_${file} COMMAND morlavex-shape ${shape_data}/${file} --png ${CMAKE_CURRENT_BINARY_DIR}/shape_tool_${file}.png)
    set_tests_properties(shape_tool_${file} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}")
endforeach()
foreach(file truncated.shape too_many_points.cgm missing.cgm)
    add_test(NAME shape_tool_rejects_${file}
             COMMAND sh -c "\"$0\" \"$1\"; test $? -eq 2" $<TARGET_FILE:morlavex-shape> ${shape_data}/${file})
endforeach()
