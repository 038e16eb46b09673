# Installing and packaging: the files of an install, and the Debian package's fields and contents.
add_test(NAME install_and_package
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/install_package.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(install_and_package PROPERTIES TIMEOUT 300 LABELS packaging)
