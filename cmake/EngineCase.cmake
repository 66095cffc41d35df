# enginehost_case: one end-to-end case of the engine test host, run in each built dimension:
#
#   enginehost_case(NAME n SCRIPT file EXPECTED file
#                   [TEST_ENGINE | ENGINE name [MAJOR n] [MINOR n] [LIBRARY pattern] [KEY key]]
#                   [ARGS ...] [LOGS file ...] [CLEAN file ...] [TREE folder]
#                   [ENV NAME=VALUE ...])
#
# The host runs SCRIPT (its lines typed one command at a time) in the script's folder and its
# console text must equal EXPECTED byte for byte. SCRIPT, ENGINE, LIBRARY and EXPECTED may
# hold "@D@", which becomes "3d" or "2d". By default the case runs the product's engine library of each
# dimension (zorv3d in libaxkh7b379.so, zorv2d in libzorv2d900.so, version 900.184). TEST_ENGINE
# runs the test engine instead (kelvortest@D@, 1.0: the product's
# engine with the test command of tests/enginehost/testengine), for what no product command
# shows yet. ENGINE names any other engine library.
# Each run has a settings folder of its own, made afresh (the user's settings are never read or
# changed). LOGS names files that the engine writes in its application folder: the host then
# runs from a folder of its own, and those files are appended to the text after the run.
# TREE names a folder of test files: a copy of it, made afresh, stands where the engine's own
# test directory "../../test3d" ("../../test2d") points from the host's folder, and the host runs
# from the folder above that copy (as with LOGS, the host is in a folder of its own). That
# folder is removed from the console text and from the appended logs (with its "/" after it;
# the folder alone shows as "."), so that texts do not depend on where the build is.
# ENV sets environment variables for the run (the engine's test seams, docs/enginehost.md).
# CLEAN names files (relative to the script's folder, "@D@" allowed) that the run writes there:
# they are removed before and after the run, so a case can run again and leaves the sources
# as they were.
# Paths are relative to the folder of the calling file. With the environment variable
# KELVOR_UPDATE_EXPECTED set, a run writes its text into EXPECTED instead of comparing (review
# the change before committing it).
# At the end of the configuration every case of a dimension is listed in
# <build>/enginehost-cases-<dim>d.txt, one "script|expected|engine" line each (engine: product,
# test or other), for checks that read the cases (the grammar guard of common/kernel).
set(ENGINEHOST_RUN_CASE ${CMAKE_CURRENT_LIST_DIR}/RunCase.cmake)

function(_enginehost_write_case_lists)
    foreach(dim IN LISTS KELVOR_DIMS)
        get_property(cases GLOBAL PROPERTY ENGINEHOST_CASES_${dim}d)
        string(REPLACE ";" "\n" text "${cases}")
        set(file ${CMAKE_BINARY_DIR}/enginehost-cases-${dim}d.txt)
        set(old)
        if(EXISTS ${file})
            file(READ ${file} old)
        endif()
        if(NOT old STREQUAL "${text}\n")
            file(WRITE ${file} "${text}\n")
        endif()
    endforeach()
endfunction()
get_property(_enginehost_deferred GLOBAL PROPERTY ENGINEHOST_CASE_LISTS_DEFERRED)
if(NOT _enginehost_deferred)
    set_property(GLOBAL PROPERTY ENGINEHOST_CASE_LISTS_DEFERRED TRUE)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _enginehost_write_case_lists)
endif()

function(enginehost_case)
    if(NOT KELVOR_TESTS)
        return()
    endif()
    cmake_parse_arguments(C "TEST_ENGINE"
        "NAME;SCRIPT;EXPECTED;ENGINE;MAJOR;MINOR;LIBRARY;KEY;TREE" "ARGS;LOGS;CLEAN;ENV" ${ARGN})
    if(NOT C_NAME OR NOT C_SCRIPT OR NOT C_EXPECTED)
        message(FATAL_ERROR "enginehost_case needs NAME, SCRIPT and EXPECTED")
    endif()
    if(C_TEST_ENGINE AND C_ENGINE)
        message(FATAL_ERROR "enginehost_case ${C_NAME}: TEST_ENGINE and ENGINE exclude each other")
    endif()
    set(product FALSE)
    if(C_TEST_ENGINE)
        set(C_ENGINE kelvortest@D@)
        set(C_MAJOR 1)
    elseif(NOT C_ENGINE)
        set(product TRUE)
    endif()
    if(NOT C_MAJOR)
        set(C_MAJOR 0)
    endif()
    if(NOT C_MINOR)
        set(C_MINOR 0)
    endif()
    foreach(dim IN LISTS KELVOR_DIMS)
        set(d ${dim}d)
        string(REPLACE "@D@" ${d} script "${C_SCRIPT}")
        get_filename_component(script ${script} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_LIST_DIR})
        if(product)
            set(C_ENGINE zorv@D@)
            set(C_MAJOR 900)
            set(C_MINOR 184)
            set(C_KEY ${KELVOR_ENGINE_KEY_${dim}})
            set(C_LIBRARY lib${C_KEY}.so)
        endif()
        string(REPLACE "@D@" ${d} engine "${C_ENGINE}")
        string(REPLACE "@D@" ${d} expected "${C_EXPECTED}")
        get_filename_component(expected ${expected} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_LIST_DIR})
        set(kind other)
        if(product)
            set(kind product)
        elseif(C_TEST_ENGINE)
            set(kind test)
        endif()
        set_property(GLOBAL APPEND PROPERTY ENGINEHOST_CASES_${d} "${script}|${expected}|${kind}")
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
        set(logs)
        if(C_LOGS)
            string(REPLACE ";" "|" logs "${C_LOGS}")
            set(logs -DLOGS=${logs} -DAPPDIR=${CMAKE_CURRENT_BINARY_DIR}/${C_NAME}_${d}.app)
        endif()
        set(tree)
        if(C_TREE)
            get_filename_component(treedir ${C_TREE} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_LIST_DIR})
            set(tree -DTREE=${treedir} -DTREEROOT=${CMAKE_CURRENT_BINARY_DIR}/${C_NAME}_${d}.tree
                -DDIM=${d})
        endif()
        set(env)
        if(C_ENV)
            string(REPLACE ";" "|" env "${C_ENV}")
            set(env -DENV=${env})
        endif()
        set(clean)
        if(C_CLEAN)
            string(REPLACE "@D@" ${d} clean "${C_CLEAN}")
            string(REPLACE ";" "|" clean "${clean}")
            set(clean -DCLEAN=${clean})
        endif()
        add_test(NAME enginehost_${C_NAME}_${d}
            COMMAND ${CMAKE_COMMAND} -DHOST=$<TARGET_FILE:enginehost${d}> -DSCRIPT=${script}
                    -DEXPECTED=${expected} -DARGS=${args} ${logs} ${tree} ${env} ${clean}
                    -DOUT=${CMAKE_CURRENT_BINARY_DIR}/${C_NAME}_${d}.out
                    -DCONFIG=${CMAKE_CURRENT_BINARY_DIR}/${C_NAME}_${d}.config
                    -P ${ENGINEHOST_RUN_CASE})
        set_tests_properties(enginehost_${C_NAME}_${d} PROPERTIES LABELS "unit;enginehost"
            TIMEOUT 120)
    endforeach()
endfunction()
