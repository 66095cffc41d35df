# One check of the replay program (cmake/fuzz/replay.cpp): runs PROGRAM with ARGS (separated by
# "|") and fails unless its exit status is zero exactly when STATUS is "pass" and its output
# (standard output and error) matches EXPECT.
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${args}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
if(STATUS STREQUAL "pass")
    set(expected "status 0")
    set(ok FALSE)
    if(status STREQUAL "0")
        set(ok TRUE)
    endif()
else()
    set(expected "a failure")
    set(ok TRUE)
    if(status STREQUAL "0")
        set(ok FALSE)
    endif()
endif()
if(NOT ok OR NOT out MATCHES "${EXPECT}")
    message(FATAL_ERROR "expected ${expected} and output matching \"${EXPECT}\"; "
        "got status ${status} and:\n${out}")
endif()
