# Tests of the labelled archive.
kelvor_test(NAME mitte_archive_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/archive_label_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/archive_core_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/archive_driver_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/archive_traits_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/archive_header_test.cpp
    LINK mitte
    LABELS sanitize
)
target_compile_definitions(mitte_archive_test PRIVATE
    ARCHIVE_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/data")

# The fuzz target over restore: a project of its own built with clang and libFuzzer (the main
# build uses g++), run for a bounded time on two worker processes, seeded with the golden files.
# A crash, a sanitizer report, a leak or a timeout of one input fails the test.
find_program(KELVOR_CLANGXX NAMES clang++-14 clang++)
if(KELVOR_CLANGXX AND KELVOR_SANITIZE STREQUAL "")
    include(ExternalProject)
    set(_fuzz_dir ${CMAKE_BINARY_DIR}/fuzz/archive)
    ExternalProject_Add(mitte_archive_fuzz_build
        SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/fuzz
        BINARY_DIR ${_fuzz_dir}
        CMAKE_ARGS -DCMAKE_CXX_COMPILER=${KELVOR_CLANGXX} -DKELVOR_ROOT=${KELVOR_ROOT}
                   -DCMAKE_BUILD_TYPE=RelWithDebInfo
        BUILD_ALWAYS ON
        INSTALL_COMMAND ""
    )
    file(MAKE_DIRECTORY ${_fuzz_dir}/corpus)
    add_test(NAME mitte_archive_fuzz
        COMMAND ${_fuzz_dir}/archive_fuzz -max_total_time=45 -fork=2 -timeout=10 -rss_limit_mb=2048
                -dict=${CMAKE_CURRENT_LIST_DIR}/fuzz/archive.dict
                -artifact_prefix=${_fuzz_dir}/
                ${_fuzz_dir}/corpus ${CMAKE_CURRENT_LIST_DIR}/data
        WORKING_DIRECTORY ${_fuzz_dir})
    set_tests_properties(mitte_archive_fuzz PROPERTIES LABELS "long" PROCESSORS 2 TIMEOUT 180)
endif()
