# Installing and packaging: the files of an install, and the Debian package's fields and contents.
add_test(NAME install_and_package
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/install_package.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(install_and_package PROPERTIES TIMEOUT 300 LABELS packaging)

# The same package through lintian: no error, no warning.
add_test(NAME package_lintian COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/lintian.sh ${CMAKE_BINARY_DIR})
set_tests_properties(package_lintian PROPERTIES TIMEOUT 300 LABELS packaging SKIP_RETURN_CODE 77)

# The release kit in its short form (a two-second video at twice 320x240), from this build and the
# browser build the web tests make.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
    add_test(NAME release_kit
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/packaging/release_kit.py
                     ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/web/site)
    # Labelled web too: it needs the browser build, which the sanitizer runs leave out.
    set_tests_properties(release_kit PROPERTIES FIXTURES_REQUIRED web_site SKIP_RETURN_CODE 77 TIMEOUT 900
                         LABELS "packaging;web")
endif()
