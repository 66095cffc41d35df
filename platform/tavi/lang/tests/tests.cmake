# Tests of the tavi language: the script files (one per feature) through their runner, and
# the C++ tests of what scripts cannot show (errors and their places, the host, definitions).
kelvor_test(NAME tavi_lang_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/testsupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/script_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/language_test.cpp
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

# The fuzz target over the compiler: a project of its own built with clang and libFuzzer, run
# for a bounded time on two worker processes, seeded with the test scripts. A crash, a
# sanitizer report, a leak or a timeout of one input fails the test.
find_program(KELVOR_CLANGXX NAMES clang++-14 clang++)
if(KELVOR_CLANGXX AND KELVOR_SANITIZE STREQUAL "")
    include(ExternalProject)
    set(_tavi_fuzz_dir ${CMAKE_BINARY_DIR}/fuzz/tavi_compiler)
    ExternalProject_Add(tavi_compiler_fuzz_build
        SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/fuzz
        BINARY_DIR ${_tavi_fuzz_dir}
        CMAKE_ARGS -DCMAKE_CXX_COMPILER=${KELVOR_CLANGXX} -DKELVOR_ROOT=${KELVOR_ROOT}
                   -DCMAKE_BUILD_TYPE=RelWithDebInfo
        BUILD_ALWAYS ON
        INSTALL_COMMAND ""
    )
    file(MAKE_DIRECTORY ${_tavi_fuzz_dir}/corpus)
    add_test(NAME tavi_compiler_fuzz
        COMMAND ${_tavi_fuzz_dir}/tavi_compiler_fuzz -max_total_time=30 -fork=2 -timeout=10
                -rss_limit_mb=2048 -max_len=4096 -dict=${CMAKE_CURRENT_LIST_DIR}/fuzz/tavi.dict
                -artifact_prefix=${_tavi_fuzz_dir}/
                ${_tavi_fuzz_dir}/corpus ${CMAKE_CURRENT_LIST_DIR}/scripts
        WORKING_DIRECTORY ${_tavi_fuzz_dir})
    set_tests_properties(tavi_compiler_fuzz PROPERTIES LABELS "long" PROCESSORS 2 TIMEOUT 180)
endif()
