# One check of the test programs' temporary folder (tempfolder.h): runs PROGRAM
# (tempfoldercheck.cpp) doing CASE with TMPDIR at an empty folder below WORK, and fails unless
# its exit status is zero exactly when STATUS is "pass", its output matches EXPECT and the
# folder it was given is empty again.
set(outer ${WORK}/${CASE})
file(REMOVE_RECURSE ${outer})
file(MAKE_DIRECTORY ${outer})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=KELVOR_TEST_TMPDIR TMPDIR=${outer}
        KELVOR_TEMPCHECK=${CASE} KELVOR_TEMPCHECK_OUTER=${outer} ${PROGRAM} --gtest_brief=1
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
file(GLOB left RELATIVE ${outer} ${outer}/* ${outer}/.*)
file(REMOVE_RECURSE ${outer})
if(STATUS STREQUAL "pass")
    set(ok FALSE)
    if(status STREQUAL "0")
        set(ok TRUE)
    endif()
else()
    set(ok TRUE)
    if(status STREQUAL "0")
        set(ok FALSE)
    endif()
endif()
if(NOT ok OR NOT out MATCHES "${EXPECT}" OR left)
    message(FATAL_ERROR "expected to ${STATUS} with output matching \"${EXPECT}\" and nothing "
        "left; got status ${status}, left [${left}] and:\n${out}")
endif()
