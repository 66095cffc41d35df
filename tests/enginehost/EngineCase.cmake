# enginehost_case: one end-to-end case of the engine test host, run in each built dimension:
#
#   enginehost_case(NAME n SCRIPT file EXPECTED file
#                   [ENGINE name] [MAJOR n] [MINOR n] [LIBRARY pattern] [KEY key] [ARGS ...])
#
# The host runs SCRIPT (its lines typed one command at a time) in the script's folder and its
# console text must equal EXPECTED byte for byte. ENGINE, LIBRARY and EXPECTED may hold "@D@",
# which becomes "3d" or "2d". The default engine is the test engine (kelvortest@D@, 1.0).
# Paths are relative to the folder of the calling file. With the environment variable
# KELVOR_UPDATE_EXPECTED set, a run writes its text into EXPECTED instead of comparing (review
# the change before committing it).
set(ENGINEHOST_RUN_CASE ${CMAKE_CURRENT_LIST_DIR}/RunCase.cmake)

function(enginehost_case)
    cmake_parse_arguments(C "" "NAME;SCRIPT;EXPECTED;ENGINE;MAJOR;MINOR;LIBRARY;KEY" "ARGS" ${ARGN})
    if(NOT C_NAME OR NOT C_SCRIPT OR NOT C_EXPECTED)
        message(FATAL_ERROR "enginehost_case needs NAME, SCRIPT and EXPECTED")
    endif()
    if(NOT C_ENGINE)
        set(C_ENGINE kelvortest@D@)
        set(C_MAJOR 1)
    endif()
    if(NOT C_MAJOR)
        set(C_MAJOR 0)
    endif()
    if(NOT C_MINOR)
        set(C_MINOR 0)
    endif()
    get_filename_component(script ${C_SCRIPT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_LIST_DIR})
    foreach(dim IN LISTS KELVOR_DIMS)
        set(d ${dim}d)
        string(REPLACE "@D@" ${d} engine "${C_ENGINE}")
        string(REPLACE "@D@" ${d} expected "${C_EXPECTED}")
        get_filename_component(expected ${expected} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_LIST_DIR})
        set(args --engine ${engine} --major ${C_MAJOR} --minor ${C_MINOR})
        if(C_LIBRARY)
            string(REPLACE "@D@" ${d} library "${C_LIBRARY}")
            list(APPEND args --library ${library})
        endif()
        if(C_KEY)
            list(APPEND args --key ${C_KEY})
        endif()
        list(APPEND args ${C_ARGS})
        string(REPLACE ";" "|" args "${args}")
        add_test(NAME enginehost_${C_NAME}_${d}
            COMMAND ${CMAKE_COMMAND} -DHOST=$<TARGET_FILE:enginehost${d}> -DSCRIPT=${script}
                    -DEXPECTED=${expected} -DARGS=${args}
                    -DOUT=${CMAKE_CURRENT_BINARY_DIR}/${C_NAME}_${d}.out
                    -P ${ENGINEHOST_RUN_CASE})
        set_tests_properties(enginehost_${C_NAME}_${d} PROPERTIES LABELS "unit;enginehost"
            TIMEOUT 120)
    endforeach()
endfunction()
