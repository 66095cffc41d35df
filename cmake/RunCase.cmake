# Runs one case of the engine test host (see EngineCase.cmake): HOST, SCRIPT, EXPECTED, ARGS
# (separated by "|") and OUT (where the text of the run is kept) come in as -D values.
#
# With APPDIR and LOGS (names separated by "|") the host runs from a folder of its own, APPDIR,
# made afresh (a link to the host, its libraries found where the host was built), so that the
# engine's application folder holds only what this run writes there; after the run each file
# of LOGS in that folder is appended to the text as "[file NAME]" and its lines ("[no file
# NAME]" when there is none), with the host's --mask prefixes applied to their lines.
#
# With TREE, TREEROOT and DIM ("3d" or "2d") the folder TREE is copied to TREEROOT/test<DIM>,
# made afresh; the host runs in TREEROOT from TREEROOT/app/bin (its folder of its own, as
# APPDIR above), so that the engine's test directory "../../test<DIM>" is the copy. TREEROOT
# followed by "/" is removed from the console text and from the appended logs, and TREEROOT
# alone becomes ".".
#
# With CLEAN (names separated by "|", relative to the script's folder) those files are removed
# before and after the run.
#
# With ENV (NAME=VALUE pairs separated by "|") those variables are set for the run.
#
# With CONFIG the engine's settings live in that folder (XDG_CONFIG_HOME), made afresh, so that
# a case neither reads nor changes the user's settings.
string(REPLACE "|" ";" args "${ARGS}")
get_filename_component(dir ${SCRIPT} DIRECTORY)
set(host ${HOST})
set(variables)
if(TREE)
    file(REMOVE_RECURSE ${TREEROOT})
    file(MAKE_DIRECTORY ${TREEROOT}/test${DIM})
    file(REAL_PATH ${TREEROOT} TREEROOT)
    file(COPY ${TREE}/ DESTINATION ${TREEROOT}/test${DIM})
    set(APPDIR ${TREEROOT}/app/bin)
    set(dir ${TREEROOT})
endif()
if(APPDIR)
    get_filename_component(hostdir ${HOST} DIRECTORY)
    get_filename_component(hostname ${HOST} NAME)
    file(REMOVE_RECURSE ${APPDIR})
    file(MAKE_DIRECTORY ${APPDIR})
    file(CREATE_LINK ${HOST} ${APPDIR}/${hostname} COPY_ON_ERROR)
    set(host ${APPDIR}/${hostname})
    list(APPEND variables "LD_LIBRARY_PATH=${hostdir}:$ENV{LD_LIBRARY_PATH}")
endif()
if(ENV)
    string(REPLACE "|" ";" pairs "${ENV}")
    list(APPEND variables ${pairs})
endif()
if(CONFIG)
    file(REMOVE_RECURSE ${CONFIG})
    file(MAKE_DIRECTORY ${CONFIG})
    list(APPEND variables "XDG_CONFIG_HOME=${CONFIG}")
endif()
set(environment)
if(variables)
    set(environment ${CMAKE_COMMAND} -E env ${variables})
endif()
set(clean)
if(CLEAN)
    string(REPLACE "|" ";" names "${CLEAN}")
    foreach(name IN LISTS names)
        list(APPEND clean ${dir}/${name})
    endforeach()
    file(REMOVE ${clean})
endif()
execute_process(COMMAND ${environment} ${host} ${args} --strip-cwd ${SCRIPT}
    WORKING_DIRECTORY ${dir}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(clean)
    file(REMOVE ${clean})
endif()
# The host's --mask prefixes, applied to the appended logs as the host applies them to its text.
set(masks)
set(next_is_mask FALSE)
foreach(a IN LISTS args)
    if(next_is_mask)
        string(REGEX REPLACE "([][.*+?^$(){}|\\])" "\\\\\\1" escaped "${a}")
        list(APPEND masks "${escaped}")
        set(next_is_mask FALSE)
    elseif(a STREQUAL "--mask")
        set(next_is_mask TRUE)
    endif()
endforeach()
if(APPDIR AND LOGS)
    string(REPLACE "|" ";" logs "${LOGS}")
    foreach(log IN LISTS logs)
        if(EXISTS ${APPDIR}/${log})
            file(READ ${APPDIR}/${log} text)
            foreach(mask IN LISTS masks)
                string(REGEX REPLACE "(^|\n)(${mask})[^\n]+" "\\1\\2*" text "${text}")
            endforeach()
            string(APPEND out "[file ${log}]\n${text}")
        else()
            string(APPEND out "[no file ${log}]\n")
        endif()
    endforeach()
endif()
if(TREE)
    string(REPLACE "${TREEROOT}/" "" out "${out}")
    string(REPLACE "${TREEROOT}" "." out "${out}")
endif()
file(WRITE ${OUT} "${out}")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "The host ended with ${rc}.\n${out}${err}")
endif()
if(DEFINED ENV{KELVOR_UPDATE_EXPECTED})
    file(WRITE ${EXPECTED} "${out}")
    message(STATUS "Wrote ${EXPECTED}")
    return()
endif()
if(NOT EXISTS ${EXPECTED})
    message(FATAL_ERROR "No expected text ${EXPECTED}; the run wrote ${OUT}.")
endif()
file(READ ${EXPECTED} expected)
if(NOT out STREQUAL expected)
    execute_process(COMMAND diff -u ${EXPECTED} ${OUT})
    message(FATAL_ERROR "The console text differs from ${EXPECTED} (the run is in ${OUT}).")
endif()
