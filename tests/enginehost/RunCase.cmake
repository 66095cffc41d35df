# Runs one case of the engine test host (see EngineCase.cmake): HOST, SCRIPT, EXPECTED, ARGS
# (separated by "|") and OUT (where the text of the run is kept) come in as -D values.
string(REPLACE "|" ";" args "${ARGS}")
get_filename_component(dir ${SCRIPT} DIRECTORY)
execute_process(COMMAND ${HOST} ${args} --strip-cwd ${SCRIPT}
    WORKING_DIRECTORY ${dir}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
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
