# Writes OUT (a header with RALLY_VERSION) from the project version and the
# commit the tree stands on, rewriting it only when it changes so that a build
# with nothing new compiles nothing again. A recording names the version that
# wrote it, and a replay by another version is refused.
set(_v "${PROJECT_VERSION}")
find_program(_git git)
if(_git AND EXISTS "${SOURCE_DIR}/.git")
    execute_process(COMMAND ${_git} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE _rev OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _rc)
    if(_rc EQUAL 0 AND _rev)
        string(APPEND _v "+${_rev}")
        execute_process(COMMAND ${_git} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                        OUTPUT_VARIABLE _dirty ERROR_QUIET)
        if(_dirty)
            string(APPEND _v "-modified")
        endif()
    endif()
endif()
set(_text "#pragma once\n#define RALLY_VERSION \"${_v}\"\n")
if(EXISTS "${OUT}")
    file(READ "${OUT}" _old)
endif()
if(NOT _old STREQUAL _text)
    file(WRITE "${OUT}" "${_text}")
endif()
