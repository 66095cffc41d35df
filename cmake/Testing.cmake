# GoogleTest executables registered with ctest.
#
#   kelvor_test(NAME n [DIM] SOURCES ... [LINK ...] [LABELS ...] [ENV ...] [TIMEOUT s]
#               [DEFINES ...] [DEPENDS ...])
#
# Makes one executable per test (per dimension with DIM: n3d, n2d), linked with gtest_main, and
# one ctest entry for it. DEFINES are compile definitions of the test; DEPENDS are targets
# that must be built before it runs (plug-ins it loads). The label "unit" is always added;
# "sanitize" marks tests that the address-sanitizer build (./test --sanitize) runs, "threads" the
# tests that run code on several threads, which the thread-sanitizer build runs. Without KELVOR_TESTS
# the test functions do nothing, so that folders declare their tests unconditionally.
if(KELVOR_TESTS)
    enable_testing()
    find_package(GTest REQUIRED)
endif()

function(_kelvor_test_one target)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LINK;LABELS;ENV;DEFINES;DEPENDS" ${ARGN})
    add_executable(${target} ${T_SOURCES})
    if(T_DEFINES)
        target_compile_definitions(${target} PRIVATE ${T_DEFINES})
    endif()
    if(T_DEPENDS)
        add_dependencies(${target} ${T_DEPENDS})
    endif()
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
    if("threads" IN_LIST T_LABELS)
        set_property(GLOBAL APPEND PROPERTY KELVOR_THREAD_TESTS ${target})
    endif()
endfunction()

# The tests labelled "sanitize" (target kelvor_sanitize_tests) and "threads"
# (kelvor_thread_tests), so that a sanitizer build compiles only what its tests need.
function(kelvor_finish_tests)
    _kelvor_fuzz_configs()
    foreach(kind SANITIZE THREAD)
        string(TOLOWER ${kind} name)
        get_property(targets GLOBAL PROPERTY KELVOR_${kind}_TESTS)
        add_custom_target(kelvor_${name}_tests)
        if(targets)
            add_dependencies(kelvor_${name}_tests ${targets})
        endif()
    endforeach()
endfunction()

function(kelvor_test)
    if(NOT KELVOR_TESTS)
        return()
    endif()
    cmake_parse_arguments(K "DIM" "NAME;TIMEOUT" "SOURCES;LINK;LABELS;ENV;DEFINES;DEPENDS"
        ${ARGN})
    if(K_DIM)
        foreach(dim IN LISTS KELVOR_DIMS)
            set(target ${K_NAME}${dim}d)
            _kelvor_subst(link ${dim}d ${K_LINK})
            _kelvor_subst(depends ${dim}d ${K_DEPENDS})
            _kelvor_test_one(${target} SOURCES ${K_SOURCES} LINK ${link} LABELS ${K_LABELS}
                ENV ${K_ENV} TIMEOUT ${K_TIMEOUT} DEFINES ${K_DEFINES} DEPENDS ${depends})
            _kelvor_dim_setup(${target} ${dim})
        endforeach()
    else()
        _kelvor_test_one(${K_NAME} SOURCES ${K_SOURCES} LINK ${K_LINK} LABELS ${K_LABELS}
            ENV ${K_ENV} TIMEOUT ${K_TIMEOUT} DEFINES ${K_DEFINES} DEPENDS ${K_DEPENDS})
    endif()
endfunction()

# A fuzz target, run by ctest for a bounded time (label "long"):
#
#   kelvor_fuzz(NAME n [DIM] SOURCES ... [LIBRARIES ...] [EXCLUDE regex] CORPUS dir...
#               [DICT file] [SECONDS s] [WORKERS n] [MAX_LEN n])
#
# The target's own sources and the sources of LIBRARIES (less those matching EXCLUDE) are built
# with clang and libFuzzer in a project of their own (cmake/fuzz); the run starts from the
# CORPUS folders. DIM compiles the target's own sources (not the libraries') for the first built
# dimension (KELVOR_DIM and kelvorxd set as in a DIM library). A crash, a sanitizer report, a leak or a timeout of one input fails the test.
# Only in a build without KELVOR_SANITIZE and with clang present.
find_program(KELVOR_CLANGXX NAMES clang++-14 clang++)
function(kelvor_fuzz)
    cmake_parse_arguments(F "DIM" "NAME;DICT;SECONDS;WORKERS;MAX_LEN;EXCLUDE"
        "SOURCES;LIBRARIES;CORPUS" ${ARGN})
    if(NOT KELVOR_TESTS OR NOT KELVOR_CLANGXX OR NOT KELVOR_SANITIZE STREQUAL "")
        return()
    endif()
    include(ExternalProject)
    list(TRANSFORM F_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
    list(TRANSFORM F_CORPUS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
    set(dir ${CMAKE_BINARY_DIR}/fuzz/${F_NAME})
    # The source list is written by kelvor_finish, once every library is known.
    set_property(GLOBAL APPEND PROPERTY KELVOR_FUZZ_TARGETS ${F_NAME})
    set_property(GLOBAL PROPERTY KELVOR_FUZZ_${F_NAME}_SOURCES ${F_SOURCES})
    set_property(GLOBAL PROPERTY KELVOR_FUZZ_${F_NAME}_LIBRARIES ${F_LIBRARIES})
    set_property(GLOBAL PROPERTY KELVOR_FUZZ_${F_NAME}_EXCLUDE "${F_EXCLUDE}")
    set_property(GLOBAL PROPERTY KELVOR_FUZZ_${F_NAME}_DIM ${F_DIM})
    ExternalProject_Add(${F_NAME}_build
        SOURCE_DIR ${KELVOR_ROOT}/cmake/fuzz
        BINARY_DIR ${dir}
        CMAKE_ARGS -DCMAKE_CXX_COMPILER=${KELVOR_CLANGXX} -DKELVOR_ROOT=${KELVOR_ROOT}
                   -DFUZZ_CONFIG=${dir}-config.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo
        BUILD_ALWAYS ON
        INSTALL_COMMAND ""
    )
    if(NOT F_SECONDS)
        set(F_SECONDS 30)
    endif()
    if(NOT F_WORKERS)
        set(F_WORKERS 1)
    endif()
    set(options -max_total_time=${F_SECONDS} -timeout=10 -rss_limit_mb=2048
        -artifact_prefix=${dir}/)
    if(F_WORKERS GREATER 1)
        list(APPEND options -fork=${F_WORKERS})
    endif()
    if(F_MAX_LEN)
        list(APPEND options -max_len=${F_MAX_LEN})
    endif()
    if(F_DICT)
        get_filename_component(dict ${F_DICT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        list(APPEND options -dict=${dict})
    endif()
    file(MAKE_DIRECTORY ${dir}/corpus)
    add_test(NAME ${F_NAME}
        COMMAND ${dir}/${F_NAME} ${options} ${dir}/corpus ${F_CORPUS}
        WORKING_DIRECTORY ${dir})
    set_tests_properties(${F_NAME} PROPERTIES LABELS "long" PROCESSORS ${F_WORKERS} TIMEOUT 180)
endfunction()

function(_kelvor_fuzz_configs)
    get_property(targets GLOBAL PROPERTY KELVOR_FUZZ_TARGETS)
    foreach(name IN LISTS targets)
        get_property(sources GLOBAL PROPERTY KELVOR_FUZZ_${name}_SOURCES)
        get_property(libraries GLOBAL PROPERTY KELVOR_FUZZ_${name}_LIBRARIES)
        get_property(exclude GLOBAL PROPERTY KELVOR_FUZZ_${name}_EXCLUDE)
        get_property(dim GLOBAL PROPERTY KELVOR_FUZZ_${name}_DIM)
        set(properties)
        # A DIM target's own sources are compiled for the first built dimension.
        if(dim)
            list(GET KELVOR_DIMS 0 d)
            string(APPEND properties "set_source_files_properties(${sources}\n"
                "    PROPERTIES COMPILE_DEFINITIONS [==[KELVOR_DIM=${d};kelvorxd=kelvor${d}d]==])\n")
        endif()
        foreach(lib IN LISTS libraries)
            get_property(s GLOBAL PROPERTY KELVOR_LIB_${lib}_SOURCES)
            get_property(defines GLOBAL PROPERTY KELVOR_LIB_${lib}_DEFINES)
            if(exclude)
                list(FILTER s EXCLUDE REGEX "${exclude}")
            endif()
            list(APPEND sources ${s})
            # The library's own definitions go with its sources.
            if(defines AND s)
                string(APPEND properties "set_source_files_properties(${s}\n"
                    "    PROPERTIES COMPILE_DEFINITIONS [==[${defines}]==])\n")
            endif()
        endforeach()
        file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/fuzz/${name}-config.cmake
            CONTENT "set(FUZZ_NAME ${name})\nset(FUZZ_SOURCES \"${sources}\")\n${properties}")
    endforeach()
endfunction()
