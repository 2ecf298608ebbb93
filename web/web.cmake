# The browser build (Emscripten). Included twice from the top CMakeLists.txt:
# first for compile settings, before any target, then with RALLY_WEB_LINK set,
# for the page: rally.html, rally.js and rally.wasm, copied into
# <build>/site with the page as index.html, the icons, manifest and service
# worker beside them (target rally_site), and the page's test.

if(NOT RALLY_WEB_LINK)
    # Emscripten 3.1.6 ships libc++ 13, whose coroutines live under
    # std::experimental; the shim puts them where the game looks.
    include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/compat)
    add_compile_options(-Wno-deprecated-experimental-coroutine)
    # Built for size, and optimized across files at the link: the page's bytes
    # count more than the last percent of speed.
    add_compile_options(-Oz -flto)
    add_link_options(-Oz -flto)
    # The libraries are static only; SDL2 names its static target SDL2::SDL2
    # too, SDL2_mixer does not.
    if(RALLY_WITH_SDL)
        find_package(SDL2_mixer REQUIRED)
        if(NOT TARGET SDL2_mixer::SDL2_mixer)
            add_library(SDL2_mixer::SDL2_mixer INTERFACE IMPORTED)
            set_target_properties(SDL2_mixer::SDL2_mixer PROPERTIES
                                  INTERFACE_LINK_LIBRARIES SDL2_mixer::SDL2_mixer-static)
        endif()
    endif()
    return()
endif()

# SDL's own JavaScript calls these; Emscripten's SDL port would add them. They
# go through a file because a "$" does not survive CMake's and Ninja's quoting.
set(_funcs ${CMAKE_CURRENT_BINARY_DIR}/web-library-funcs.json)
file(WRITE ${_funcs} "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")

set(_shell ${CMAKE_CURRENT_LIST_DIR}/shell.html)
set(_page_scripts ${CMAKE_CURRENT_LIST_DIR}/record.js ${CMAKE_CURRENT_LIST_DIR}/net.js)
set_target_properties(rally PROPERTIES SUFFIX ".html" LINK_DEPENDS "${_shell};${_page_scripts}")
target_link_options(rally PRIVATE
    "SHELL:--shell-file ${_shell}"
    "SHELL:-s ALLOW_MEMORY_GROWTH=1"
    "SHELL:-s ENVIRONMENT=web"
    # Debian's emscripten 3.1.6 fails in its HTML minifier (a list passed as an argument).
    "SHELL:-s MINIFY_HTML=0"
    "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${_funcs}"
    # The page mounts the settings folder on IndexedDB and saves it after writes.
    "SHELL:-s EXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency']"
    -lidbfs.js)

set(_site ${CMAKE_BINARY_DIR}/site)
add_custom_command(TARGET rally POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_site}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE_DIR:rally>/rally.js
            $<TARGET_FILE_DIR:rally>/rally.wasm
            ${_page_scripts} ${_site}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:rally> ${_site}/index.html
    # The fonts' package of older builds: the glyphs are in the game now.
    COMMAND ${CMAKE_COMMAND} -E rm -f ${_site}/rally.data
    COMMENT "Site in ${_site}")

# The rest of the site: icons and manifest drawn from the game's look, the
# service worker's installer, and last the service worker, which lists every
# file of the site with its digest; then a .gz and a .br copy of each file.
# `rally_site` is the whole site.
set(_art ${CMAKE_BINARY_DIR}/art)
set(_art_files ${_art}/icon-192.png ${_art}/icon-512.png ${_art}/icon-maskable-512.png
               ${_art}/manifest.webmanifest)
add_custom_command(
    OUTPUT ${_art_files}
    COMMAND ${RALLY_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/make_icons.py ${_art} ${CMAKE_SOURCE_DIR}/src
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_icons.py ${CMAKE_SOURCE_DIR}/src/common/palette.h
            ${CMAKE_SOURCE_DIR}/src/scenes/match_tuning.h ${CMAKE_SOURCE_DIR}/src/common/match_geometry.h
    COMMENT "Icons and manifest")
add_custom_command(
    OUTPUT ${_site}/sw.js
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_art_files} ${CMAKE_CURRENT_LIST_DIR}/pwa.js ${_site}
    COMMAND ${RALLY_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/stamp_site.py ${_site} ${CMAKE_CURRENT_LIST_DIR}/sw.js
    COMMAND ${RALLY_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/precompress.py ${_site}
    DEPENDS rally ${_art_files} ${CMAKE_CURRENT_LIST_DIR}/pwa.js ${CMAKE_CURRENT_LIST_DIR}/sw.js
            ${CMAKE_CURRENT_LIST_DIR}/stamp_site.py ${CMAKE_CURRENT_LIST_DIR}/precompress.py
            ${CMAKE_CURRENT_LIST_DIR}/site_files.py
    COMMENT "Service worker for the site's files, and their compressed copies")
add_custom_target(rally_site ALL DEPENDS ${_site}/sw.js)

# The page's own test, headless Chromium on the site: `ctest --test-dir <build>`.
enable_testing()
add_test(NAME web_e2e COMMAND ${CMAKE_CURRENT_LIST_DIR}/test/run.sh ${_site} ${CMAKE_BINARY_DIR}/test-out)
set_tests_properties(web_e2e PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
# Recordings made in the page replay on the desktop build, when there is one.
set(RALLY_NATIVE "${CMAKE_SOURCE_DIR}/build/release/rally" CACHE FILEPATH
    "The desktop build's rally, which replays the page's recording in the web test")
add_test(NAME web_record COMMAND ${CMAKE_CURRENT_LIST_DIR}/test/run.sh ${_site}
         ${CMAKE_BINARY_DIR}/test-out/record record.cjs)
set_tests_properties(web_record PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77
                     ENVIRONMENT "RALLY_NATIVE=${RALLY_NATIVE}")
# Online play's link: the signalling service and two pages over WebRTC.
add_test(NAME web_net COMMAND ${CMAKE_CURRENT_LIST_DIR}/test/run.sh ${_site}
         ${CMAKE_BINARY_DIR}/test-out/net net.cjs)
set_tests_properties(web_net PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
# Two pages play a match online through the game (web/test/online.cjs).
add_test(NAME web_online COMMAND ${CMAKE_CURRENT_LIST_DIR}/test/run.sh ${_site}
         ${CMAKE_BINARY_DIR}/test-out/online online.cjs)
set_tests_properties(web_online PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
# The signalling service under floods from many loopback addresses, with a
# real pair pairing through each (web/signal/test/load.cjs). Never skipped:
# without node or the service's package it fails.
find_program(RALLY_WEB_NODE NAMES node nodejs NO_CMAKE_FIND_ROOT_PATH)
if(NOT RALLY_WEB_NODE)
    set(RALLY_WEB_NODE node)
endif()
add_test(NAME web_signal_load COMMAND ${RALLY_WEB_NODE} ${CMAKE_CURRENT_LIST_DIR}/signal/test/load.cjs)
set_tests_properties(web_signal_load PROPERTIES TIMEOUT 60)
