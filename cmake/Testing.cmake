# GoogleTest executables registered with ctest.
#
#   kelvor_test(NAME n [DIM] SOURCES ... [LINK ...] [LABELS ...] [ENV ...] [TIMEOUT s])
#
# Makes one executable per test (per dimension with DIM: n3d, n2d), linked with gtest_main, and
# one ctest entry for it. The label "unit" is always added; "sanitize" marks tests that the
# sanitizer builds (./test --sanitize) run.
enable_testing()
find_package(GTest REQUIRED)

function(_kelvor_test_one target)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LINK;LABELS;ENV" ${ARGN})
    add_executable(${target} ${T_SOURCES})
    _kelvor_common(${target})
    target_link_libraries(${target} PRIVATE ${T_LINK} GTest::gtest GTest::gmock GTest::gtest_main)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KELVOR_TEST_DIR})
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1 WORKING_DIRECTORY ${KELVOR_TEST_DIR})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${target} PROPERTIES LABELS "unit;${T_LABELS}" TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV}")
    if("sanitize" IN_LIST T_LABELS)
        set_property(GLOBAL APPEND PROPERTY KELVOR_SANITIZE_TESTS ${target})
    endif()
endfunction()

# The tests labelled "sanitize", so that a sanitizer build compiles only what they need.
function(kelvor_finish_tests)
    get_property(targets GLOBAL PROPERTY KELVOR_SANITIZE_TESTS)
    add_custom_target(kelvor_sanitize_tests)
    if(targets)
        add_dependencies(kelvor_sanitize_tests ${targets})
    endif()
endfunction()

function(kelvor_test)
    cmake_parse_arguments(K "DIM" "NAME;TIMEOUT" "SOURCES;LINK;LABELS;ENV" ${ARGN})
    if(K_DIM)
        foreach(dim IN LISTS KELVOR_DIMS)
            set(target ${K_NAME}${dim}d)
            _kelvor_subst(link ${dim}d ${K_LINK})
            _kelvor_test_one(${target} SOURCES ${K_SOURCES} LINK ${link} LABELS ${K_LABELS}
                ENV ${K_ENV} TIMEOUT ${K_TIMEOUT})
            _kelvor_dim_setup(${target} ${dim})
        endforeach()
    else()
        _kelvor_test_one(${K_NAME} SOURCES ${K_SOURCES} LINK ${K_LINK} LABELS ${K_LABELS}
            ENV ${K_ENV} TIMEOUT ${K_TIMEOUT})
    endif()
endfunction()
