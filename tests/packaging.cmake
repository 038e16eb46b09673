# Installing and packaging: the files of an install, and the Debian package's fields and contents.
add_test(NAME install_and_package
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/install_package.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(install_and_package PROPERTIES TIMEOUT 300 LABELS packaging)

# The same package through lintian: no error, no warning.
add_test(NAME package_lintian COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/lintian.sh ${CMAKE_BINARY_DIR})
set_tests_properties(package_lintian PROPERTIES TIMEOUT 300 LABELS packaging SKIP_RETURN_CODE 77)
