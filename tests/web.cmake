# The browser build (web/), tested in Debian's headless Chromium through puppeteer-core: frame for
# frame and sample for sample against the desktop capture, live with sound, and as a static site.
# Labelled e2e (they build with Emscripten and run a browser, a few minutes in all). The page's
# picture conversion is also tested natively.
morlavex_test(test_web
    ${CMAKE_CURRENT_SOURCE_DIR}/web/test_screen.cpp
    ${PROJECT_SOURCE_DIR}/web/screen.cpp)

# The page's JavaScript parses and passes ESLint (no browser needed).
add_test(NAME web_lint COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/web/lint.sh)
set_tests_properties(web_lint PROPERTIES LABELS "web;lint" TIMEOUT 120)

find_program(MORLAVEX_EMCC emcc)
find_program(MORLAVEX_CHROMIUM chromium)
find_program(MORLAVEX_NODE node)
find_program(MORLAVEX_NPM npm)
set(web_tests web_frame_exact web_live web_sync web_controls web_static_folder web_reduced_seek)
if(NOT MORLAVEX_EMCC OR NOT MORLAVEX_CHROMIUM OR NOT MORLAVEX_NODE OR NOT MORLAVEX_NPM)
    foreach(t ${web_tests})
        add_test(NAME ${t} COMMAND sh -c "echo 'needs emcc, chromium, node and npm (scripts/packages-test.txt)'; exit 77")
        set_tests_properties(${t} PROPERTIES SKIP_RETURN_CODE 77 LABELS "e2e;web")
    endforeach()
    return()
endif()

set(web_dir ${CMAKE_CURRENT_SOURCE_DIR}/web)
set(web_out ${CMAKE_BINARY_DIR}/web)
add_test(NAME web_build COMMAND ${CMAKE_COMMAND} -E env
    MORLAVEX_HOST_ASSETS=${MORLAVEX_ASSET_OUT} MORLAVEX_HOST_SNAPSHOTS=${MORLAVEX_SNAPSHOT_DIR}
    MORLAVEX_WEB_OUT=${web_out}/site MORLAVEX_WEB_BUILD=${web_out}/obj
    ${PROJECT_SOURCE_DIR}/scripts/build-web.sh --no-host)
add_test(NAME web_node_packages COMMAND ${web_dir}/install.sh ${web_out}/node)
add_test(NAME web_desktop_capture COMMAND $<TARGET_FILE:morlavex-capture> --out ${web_out}/capture10 --fps 10 --force)
# A few frames at 50 a second from 2:50 (a seek's frames are those of the 50 fps run).
add_test(NAME web_desktop_capture50
    COMMAND $<TARGET_FILE:morlavex-capture> --out ${web_out}/capture50 --from 2:50 --seconds 0.1 --force)
set_tests_properties(web_build PROPERTIES FIXTURES_SETUP web_site TIMEOUT 1200 LABELS "e2e;web")
set_tests_properties(web_node_packages PROPERTIES FIXTURES_SETUP web_node TIMEOUT 600 LABELS "e2e;web")
set_tests_properties(web_desktop_capture web_desktop_capture50 PROPERTIES FIXTURES_SETUP web_capture TIMEOUT 600
    LABELS "e2e;web")
# The reduced-flash mode's frames at 50 a second over the flashing stretch from 27 to 50.2 s.
add_test(NAME web_reduced_capture50
    COMMAND $<TARGET_FILE:morlavex-capture> --out ${web_out}/reduced50 --reduce-flashing --fps 50 --from 0:27
            --seconds 23.2 --force)
set_tests_properties(web_reduced_capture50 PROPERTIES FIXTURES_SETUP web_reduced_capture TIMEOUT 600 LABELS "e2e;web")

add_test(NAME web_frame_exact COMMAND ${MORLAVEX_NODE} ${web_dir}/frame_exact.js ${web_out}/site ${web_out}/capture10 10)
add_test(NAME web_live COMMAND ${MORLAVEX_NODE} ${web_dir}/live.js ${web_out}/site ${web_out}/capture10)
add_test(NAME web_sync COMMAND ${MORLAVEX_NODE} ${web_dir}/sync.js ${web_out}/site ${web_out}/capture10)
add_test(NAME web_controls COMMAND ${MORLAVEX_NODE} ${web_dir}/controls.js ${web_out}/site ${web_out}/capture50)
add_test(NAME web_static_folder COMMAND ${MORLAVEX_NODE} ${web_dir}/static_folder.js ${web_out}/site)
add_test(NAME web_reduced_seek COMMAND ${MORLAVEX_NODE} ${web_dir}/reduced_seek.js ${web_out}/site ${web_out}/reduced50)
set_tests_properties(web_frame_exact PROPERTIES FIXTURES_REQUIRED "web_site;web_node;web_capture")
set_tests_properties(web_live PROPERTIES FIXTURES_REQUIRED "web_site;web_node;web_capture"
    ENVIRONMENT MORLAVEX_WEB_SHOTS=${web_out})
set_tests_properties(web_sync web_controls PROPERTIES FIXTURES_REQUIRED "web_site;web_node;web_capture")
set_tests_properties(web_static_folder PROPERTIES FIXTURES_REQUIRED "web_site;web_node")
set_tests_properties(web_reduced_seek PROPERTIES FIXTURES_REQUIRED "web_site;web_node;web_reduced_capture")
# These measure rates, picture against sound and long tasks in real time: nothing else runs
# beside them.
set_tests_properties(web_live web_sync web_controls PROPERTIES RUN_SERIAL TRUE)
set_tests_properties(${web_tests} PROPERTIES TIMEOUT 600 LABELS "e2e;web"
    ENVIRONMENT_MODIFICATION "NODE_PATH=set:${web_out}/node/node_modules")
