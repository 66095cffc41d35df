# Tests of the tavi language: the script files (one per feature) through their runner, and
# the C++ tests of what scripts cannot show (errors and their places, the host, definitions).
kelvor_test(NAME tavi_lang_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/testsupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/script_test.cpp
    LINK tavi
    LABELS sanitize
)
target_compile_definitions(tavi_lang_test PRIVATE
    TAVI_SCRIPTS="${CMAKE_CURRENT_LIST_DIR}/scripts")

# The readers of command lines, on the engine's parser (built per dimension).
kelvor_test(NAME tavi_helpers_test DIM
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/testsupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/helpers_test.cpp
    LINK tavi plugframe@D@
    LABELS sanitize
)

# The stand-alone driver of script files.
add_executable(tavi_run
    ${CMAKE_CURRENT_LIST_DIR}/run_main.cpp ${CMAKE_CURRENT_LIST_DIR}/testsupport.cpp)
_kelvor_common(tavi_run)
target_link_libraries(tavi_run PRIVATE tavi)
set_target_properties(tavi_run PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KELVOR_TEST_DIR})
