# The browser build (Emscripten). Included twice from the top CMakeLists.txt:
# first for compile settings, before any target, then with RALLY_WEB_LINK set,
# for the page: rally.html, rally.js, rally.wasm and rally.data, copied into
# <build>/site with the page as index.html, the icons, manifest and service
# worker beside them (target rally_site), and the page's test.

if(NOT RALLY_WEB_LINK)
    # Emscripten 3.1.6 ships libc++ 13, whose coroutines live under
    # std::experimental; the shim puts them where the game looks.
    include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/compat)
    add_compile_options(-Wno-deprecated-experimental-coroutine)
    # The libraries are static only; SDL2 names its static target SDL2::SDL2
    # too, SDL2_ttf and SDL2_mixer do not.
    if(RALLY_WITH_SDL)
        foreach(_lib SDL2_ttf SDL2_mixer)
            find_package(${_lib} REQUIRED)
            if(NOT TARGET ${_lib}::${_lib})
                add_library(${_lib}::${_lib} INTERFACE IMPORTED)
                set_target_properties(${_lib}::${_lib} PROPERTIES
                                      INTERFACE_LINK_LIBRARIES ${_lib}::${_lib}-static)
            endif()
        endforeach()
    endif()
    return()
endif()

set(RALLY_WEB_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH
    "Folder of DejaVuSans.ttf and DejaVuSans-Bold.ttf (fonts-dejavu-core)")
# Debian's python3 with its fontTools (python3-fonttools), whatever else is on PATH.
set(RALLY_WEB_PYTHON "/usr/bin/python3" CACHE FILEPATH "Python 3 with fontTools")
set(_fonts)
set(_font_files)
set(_subset_dir ${CMAKE_BINARY_DIR}/fonts)
foreach(_f DejaVuSans.ttf DejaVuSans-Bold.ttf)
    if(NOT EXISTS ${RALLY_WEB_FONT_DIR}/${_f})
        message(FATAL_ERROR "${RALLY_WEB_FONT_DIR}/${_f} is missing: install fonts-dejavu-core")
    endif()
    list(APPEND _font_files ${_subset_dir}/${_f})
    # The same path inside the page's file system as on Debian, where the
    # SDL backend looks first.
    list(APPEND _fonts
         "SHELL:--preload-file ${_subset_dir}/${_f}@/usr/share/fonts/truetype/dejavu/${_f}")
endforeach()
# The fonts carry only the characters the game can draw: those of the texts
# in the sources, and all of printable ASCII.
file(GLOB_RECURSE _texts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
add_custom_command(
    OUTPUT ${_font_files}
    COMMAND ${RALLY_WEB_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/subset_fonts.py ${_subset_dir}
            ${CMAKE_SOURCE_DIR}/src ${RALLY_WEB_FONT_DIR}/DejaVuSans.ttf
            ${RALLY_WEB_FONT_DIR}/DejaVuSans-Bold.ttf
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/subset_fonts.py ${_texts}
    COMMENT "Fonts cut down to the game's characters")
add_custom_target(rally_fonts DEPENDS ${_font_files})
add_dependencies(rally rally_fonts)

# SDL's own JavaScript calls these; Emscripten's SDL port would add them. They
# go through a file because a "$" does not survive CMake's and Ninja's quoting.
set(_funcs ${CMAKE_CURRENT_BINARY_DIR}/web-library-funcs.json)
file(WRITE ${_funcs} "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")

set(_shell ${CMAKE_CURRENT_LIST_DIR}/shell.html)
set(_page_scripts ${CMAKE_CURRENT_LIST_DIR}/record.js ${CMAKE_CURRENT_LIST_DIR}/net.js)
set_target_properties(rally PROPERTIES SUFFIX ".html" LINK_DEPENDS "${_shell};${_font_files};${_page_scripts}")
target_link_options(rally PRIVATE
    "SHELL:--shell-file ${_shell}"
    ${_fonts}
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
            $<TARGET_FILE_DIR:rally>/rally.wasm $<TARGET_FILE_DIR:rally>/rally.data
            ${_page_scripts} ${_site}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:rally> ${_site}/index.html
    COMMENT "Site in ${_site}")

# The rest of the site: icons and manifest drawn from the game's look, the
# service worker's installer, and last the service worker, which lists every
# file of the site with its digest. `rally_site` is the whole site.
set(_art ${CMAKE_BINARY_DIR}/art)
set(_art_files ${_art}/icon-192.png ${_art}/icon-512.png ${_art}/icon-maskable-512.png
               ${_art}/manifest.webmanifest)
add_custom_command(
    OUTPUT ${_art_files}
    COMMAND ${RALLY_WEB_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/make_icons.py ${_art} ${CMAKE_SOURCE_DIR}/src
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_icons.py ${CMAKE_SOURCE_DIR}/src/scenes/front_look.h
            ${CMAKE_SOURCE_DIR}/src/scenes/match_tuning.h
    COMMENT "Icons and manifest")
add_custom_command(
    OUTPUT ${_site}/sw.js
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_art_files} ${CMAKE_CURRENT_LIST_DIR}/pwa.js ${_site}
    COMMAND ${RALLY_WEB_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/stamp_site.py ${_site} ${CMAKE_CURRENT_LIST_DIR}/sw.js
    DEPENDS rally ${_art_files} ${CMAKE_CURRENT_LIST_DIR}/pwa.js ${CMAKE_CURRENT_LIST_DIR}/sw.js
            ${CMAKE_CURRENT_LIST_DIR}/stamp_site.py
    COMMENT "Service worker for the site's files")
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
