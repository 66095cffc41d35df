# One call makes a library, a program or a test. Every library lives in one folder (its home):
# the folder of the CMakeLists.txt that declares it holds its sources, its headers and its tests.
#
#   kelvor_library(NAME n RANK r [DIM] [STATIC|INTERFACE|OBJECT] [HIDDEN] [AUTOMOC] [UNITY]
#                  [SOURCES ...] [HEADERS ...] [DIM_HEADERS ...] [PUBLIC ...] [PRIVATE ...]
#                  [DEFINES ...])
#   kelvor_dim_target(NAME n DIMENSION 3|2 (RANK r | PART_OF library) [SHARED|EXECUTABLE]
#                     [HIDDEN] SOURCES ... [PUBLIC ...] [PRIVATE ...] [DEFINES ...])
#   kelvor_program(NAME n [DIM] [AUTOMOC] [LOOK] [RUN] SOURCES ... [LINK ...])
#
# DIM makes one target per built dimension, named n3d and n2d, compiled with KELVOR_DIM set to
# 3 or 2 and the namespace kelvorxd mapped to kelvor3d or kelvor2d. In every list of linked
# targets "@D@" stands for the dimension suffix of the target being made ("3d" or "2d"), so a
# dimension-specific target links its own build of another one: "plugframe@D@"; "@KEY@" stands
# for the engine key of that dimension (the engine library's name). UNITY compiles the
# library as a unity build (see KELVOR_UNITY_LIBRARIES below).
#
# HEADERS lists every header the library owns (paths relative to its folder). A header has one
# owner; kelvor_finish() refuses a header that no library or two libraries own, and compiles
# each owned header alone against only what its library links PUBLIC (the "headers_alone"
# targets). DIM_HEADERS are headers of a dimension-free library that only code built per
# dimension may include; they are checked once per dimension. RANK (E1, E2, ... for the engine side, G1 ... for the program side, T for test
# support) orders the libraries: a library links only libraries of a lower rank, and nothing
# ranked links a T library.
#
# Include paths are the repository's common/, platform/ and zuz/ folders, so headers are named
# by their home: #include "base/src/istring.h", #include "shared/src/file.h". No folder name
# occurs below two of them, so every include names exactly one file.

set(KELVOR_ROOT ${CMAKE_SOURCE_DIR})
set(KELVOR_INCLUDE_ROOTS ${KELVOR_ROOT}/common ${KELVOR_ROOT}/platform ${KELVOR_ROOT}/zuz)

# The engine key of each dimension: the engine library's file name (lib + key + .so), the
# identity's registry string and the settings application name of that build.
set(KELVOR_ENGINE_KEY_3 axkh7b379)
set(KELVOR_ENGINE_KEY_2 zorv2d900)

function(_kelvor_dim_setup target dim)
    target_compile_definitions(${target} PUBLIC KELVOR_DIM=${dim} kelvorxd=kelvor${dim}d
        KELVOR_ENGINE_KEY="${KELVOR_ENGINE_KEY_${dim}}")
endfunction()

# A program of both dimensions that nothing runs on its own (a benchmark, a look program) is
# built by default in the first dimension only: that build shows its sources compile, and the
# second dimension's program differs only in what it links. It is built when named.
function(_kelvor_first_dim_default target dim)
    list(GET KELVOR_DIMS 0 first)
    if(NOT dim STREQUAL first)
        set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
endfunction()

function(_kelvor_subst out suffix)
    string(SUBSTRING "${suffix}" 0 1 dim)
    set(result)
    foreach(item IN LISTS ARGN)
        string(REPLACE "@D@" "${suffix}" item "${item}")
        string(REPLACE "@KEY@" "${KELVOR_ENGINE_KEY_${dim}}" item "${item}")
        list(APPEND result ${item})
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

function(_kelvor_common target)
    target_compile_options(${target} PRIVATE ${KELVOR_WARNINGS})
    target_include_directories(${target} PUBLIC ${KELVOR_INCLUDE_ROOTS})
    set_property(GLOBAL APPEND PROPERTY KELVOR_PCH_TARGETS ${target})
endfunction()

# Precompiled headers: the standard library, Qt Core and {fmt} headers that nearly every source
# includes are parsed once per build tree (target kelvor_pch; kelvor_pch_test adds GoogleTest
# for the tests), and every library, program and test that links Qt Core and {fmt} uses that
# header (REUSE_FROM), since all of them are compiled with the same flags. Dimension and
# library definitions do not matter: none of these headers reads them. On in every tree, with
# ccache too (cmake/Platform.cmake sets what ccache needs for them); -DKELVOR_PCH=OFF builds
# without.
# g++ 12 inlines the standard string functions differently when their bodies come from a
# precompiled header and then reports out-of-bounds copies on paths that cannot run (in string
# concatenation and resizing); those middle-end checks stay on in the builds without one.
set(KELVOR_PCH_HEADERS
    <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <limits> <map> <memory>
    <optional> <set> <string> <string_view> <tuple> <unordered_map> <utility> <variant>
    <vector>
    <QtCore/QByteArray> <QtCore/QHash> <QtCore/QList> <QtCore/QMap> <QtCore/QObject>
    <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QVector>
    <fmt/format.h>)
set(KELVOR_PCH_TEST_HEADERS ${KELVOR_PCH_HEADERS} <gtest/gtest.h>)
set(KELVOR_PCH_QUIET -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread
    -Wno-restrict)

# Every target that a target links, itself included, following the interface links.
function(_kelvor_link_closure out target)
    set(queue ${target})
    set(seen)
    while(queue)
        list(POP_FRONT queue t)
        if(t IN_LIST seen OR NOT TARGET ${t})
            continue()
        endif()
        list(APPEND seen ${t})
        get_target_property(type ${t} TYPE)
        set(props INTERFACE_LINK_LIBRARIES)
        if(t STREQUAL target AND NOT type STREQUAL "INTERFACE_LIBRARY")
            list(APPEND props LINK_LIBRARIES)
        endif()
        foreach(prop IN LISTS props)
            get_target_property(links ${t} ${prop})
            if(NOT links)
                continue()
            endif()
            foreach(item IN LISTS links)
                string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
                if(NOT item MATCHES "^\\$<")
                    list(APPEND queue ${item})
                endif()
            endforeach()
        endforeach()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The header checks (cmake/Layering.cmake) of a tree with precompiled headers use them too, as
# the sources do: the check then shows that a header compiles with the project headers it
# includes, while the standard, Qt Core and {fmt} headers of the list count as included, as in
# every source of such a tree (a developer build, without them, checks those as well). A
# precompiled header holds only for the optimisation level it was made with, so those checks
# compile at the tree's level; the others at -O0, the cheapest.
function(_kelvor_header_check_options)
    get_property(checks GLOBAL PROPERTY KELVOR_HEADER_CHECKS)
    foreach(target IN LISTS checks)
        set(closure)
        if(KELVOR_PCH)
            _kelvor_link_closure(closure ${target})
        endif()
        if("Qt5::Core" IN_LIST closure AND "fmt::fmt" IN_LIST closure)
            target_precompile_headers(${target} REUSE_FROM kelvor_pch)
            target_compile_options(${target} PRIVATE ${KELVOR_PCH_QUIET} -g0)
        else()
            target_compile_options(${target} PRIVATE -O0 -g0)
        endif()
    endforeach()
endfunction()

function(_kelvor_precompiled_headers)
    if(NOT KELVOR_PCH)
        _kelvor_header_check_options()
        return()
    endif()
    set(unit ${CMAKE_BINARY_DIR}/pch/pch.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "// The holder of the precompiled headers.\n")
    get_property(tests GLOBAL PROPERTY KELVOR_PCH_TEST_TARGETS)
    foreach(kind lib test)
        set(holder kelvor_pch)
        set(headers ${KELVOR_PCH_HEADERS})
        set(links Qt5::Core fmt::fmt)
        if(kind STREQUAL "test")
            if(NOT KELVOR_TESTS)
                continue()
            endif()
            set(holder kelvor_pch_test)
            set(headers ${KELVOR_PCH_TEST_HEADERS})
            list(APPEND links GTest::gtest)
        endif()
        add_library(${holder} OBJECT ${unit})
        target_compile_options(${holder} PRIVATE ${KELVOR_WARNINGS})
        if(kind STREQUAL "test")
            target_compile_options(${holder} PRIVATE ${KELVOR_TEST_COMPILE_OPTIONS})
        endif()
        target_link_libraries(${holder} PRIVATE ${links})
        target_precompile_headers(${holder} PRIVATE ${headers})
    endforeach()
    get_property(targets GLOBAL PROPERTY KELVOR_PCH_TARGETS)
    list(REMOVE_DUPLICATES targets)
    foreach(target IN LISTS targets)
        _kelvor_link_closure(closure ${target})
        # OpenMP defines _OPENMP, which makes the shared header invalid for the target (its
        # imported target is known only in the folder that found it, so the name is matched).
        get_target_property(direct ${target} LINK_LIBRARIES)
        if(NOT "Qt5::Core" IN_LIST closure OR NOT "fmt::fmt" IN_LIST closure
                OR "${direct}" MATCHES "OpenMP::")
            continue()
        endif()
        if(target IN_LIST tests)
            target_precompile_headers(${target} REUSE_FROM kelvor_pch_test)
        else()
            target_precompile_headers(${target} REUSE_FROM kelvor_pch)
        endif()
        target_compile_options(${target} PRIVATE ${KELVOR_PCH_QUIET})
    endforeach()
    _kelvor_header_check_options()
endfunction()

# Records a library for kelvor_finish(): its folder, rank, owned headers and links.
function(_kelvor_record name rank dim)
    cmake_parse_arguments(R "" "" "SOURCES;HEADERS;DIM_HEADERS;PUBLIC;PRIVATE;DEFINES" ${ARGN})
    get_property(known GLOBAL PROPERTY KELVOR_LIBRARIES)
    if(name IN_LIST known)
        message(FATAL_ERROR "Library ${name} is declared twice.")
    endif()
    if(NOT rank MATCHES "^(E[0-9]+|G[0-9]+|T)$")
        message(FATAL_ERROR "Library ${name}: RANK must be E<n>, G<n> or T, not \"${rank}\".")
    endif()
    # Owned headers as absolute paths; DIM_HEADERS are owned too.
    set(headers)
    set(dimheaders)
    foreach(h IN LISTS R_HEADERS R_DIM_HEADERS)
        set(given ${h})
        get_filename_component(h ${h} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        if(NOT EXISTS ${h})
            message(FATAL_ERROR "Library ${name}: header ${h} does not exist.")
        endif()
        list(APPEND headers ${h})
        if(given IN_LIST R_DIM_HEADERS)
            list(APPEND dimheaders ${h})
        endif()
    endforeach()
    file(RELATIVE_PATH folder ${KELVOR_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY KELVOR_LIBRARIES ${name})
    set_property(GLOBAL PROPERTY KELVOR_LIB_${name}_FOLDER ${folder})
    set_property(GLOBAL PROPERTY KELVOR_LIB_${name}_RANK ${rank})
    set_property(GLOBAL PROPERTY KELVOR_LIB_${name}_DIM ${dim})
    set_property(GLOBAL PROPERTY KELVOR_LIB_${name}_HEADERS ${headers})
    set_property(GLOBAL PROPERTY KELVOR_LIB_${name}_DIM_HEADERS ${dimheaders})
    set_property(GLOBAL PROPERTY KELVOR_LIB_${name}_DEFINES ${R_DEFINES})
    set_property(GLOBAL PROPERTY KELVOR_LIB_${name}_SOURCES ${R_SOURCES})
    set_property(GLOBAL PROPERTY KELVOR_LIB_${name}_PUBLIC ${R_PUBLIC})
    set_property(GLOBAL PROPERTY KELVOR_LIB_${name}_PRIVATE ${R_PRIVATE})
endfunction()

# The engine's shared libraries bind their own functions at link time: no call within one of
# them goes through the PLT, and the compiler may inline a library's exported functions into
# their callers (so the hot inline value operations of the scripting runtime stay inline, and a
# call out of line is a direct one). Function addresses may then differ between libraries for
# inline functions (each library calls its own copy); data stays shared.
set(KELVOR_ENGINE_COMPILE_OPTIONS -fno-semantic-interposition)
set(KELVOR_ENGINE_LINK_OPTIONS -Wl,-Bsymbolic-functions)

# Libraries compiled as unity builds: their sources are compiled KELVOR_UNITY_BATCH at a time
# in one translation unit, so the headers they share are parsed and their inline functions
# compiled once per batch. A library is listed once it builds cleanly that way: no two of its
# sources define the same name at file scope in an anonymous namespace or as static, and no
# source depends on what an earlier one defined or included. A source that cannot share a unit
# is marked with the source property SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists.txt.
# Each library listed adds header checks (its headers are then compiled alone, see
# cmake/Layering.cmake), so a library is worth listing when its sources are many and heavy.
# Batches of 32 compile a fifth faster than batches of 8 (the engine core in four units, not
# eleven); the longest unit then takes about a minute, 75 s under the address sanitizer.
set(KELVOR_UNITY_LIBRARIES plugframe enginecore guilib mitte tavi grund matlaw viewgrund plugshape
    guiengine pluglists models viewframe drawitem viewshape)
set(KELVOR_UNITY_BATCH 32)

# Whether library name is a unity build: listed above, or declared with UNITY (which is how a
# new library joins, by one word in its own folder).
function(_kelvor_is_unity out name)
    get_property(declared GLOBAL PROPERTY KELVOR_UNITY_DECLARED)
    if(name IN_LIST KELVOR_UNITY_LIBRARIES OR name IN_LIST declared)
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

function(_kelvor_unity target name)
    _kelvor_is_unity(unity ${name})
    if(unity)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON
            UNITY_BUILD_BATCH_SIZE ${KELVOR_UNITY_BATCH})
    endif()
endfunction()

function(_kelvor_make_library target kind)
    cmake_parse_arguments(L "HIDDEN;AUTOMOC;ENGINE" "NAME" "SOURCES;HEADERS;PUBLIC;PRIVATE;DEFINES"
        ${ARGN})
    if(NOT L_NAME)
        set(L_NAME ${target})
    endif()
    if(kind STREQUAL "INTERFACE")
        add_library(${target} INTERFACE ${L_HEADERS})
        target_include_directories(${target} INTERFACE ${KELVOR_INCLUDE_ROOTS})
        target_link_libraries(${target} INTERFACE ${L_PUBLIC})
        if(L_DEFINES)
            target_compile_definitions(${target} INTERFACE ${L_DEFINES})
        endif()
        return()
    endif()
    add_library(${target} ${kind} ${L_SOURCES} ${L_HEADERS})
    _kelvor_common(${target})
    _kelvor_unity(${target} ${L_NAME})
    target_link_libraries(${target} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
    if(L_DEFINES)
        target_compile_definitions(${target} PRIVATE ${L_DEFINES})
    endif()
    if(L_HIDDEN)
        set_target_properties(${target} PROPERTIES
            CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    endif()
    if(L_AUTOMOC)
        set_target_properties(${target} PROPERTIES AUTOMOC ON)
    endif()
    if(L_ENGINE AND kind STREQUAL "SHARED")
        target_compile_options(${target} PRIVATE ${KELVOR_ENGINE_COMPILE_OPTIONS})
        target_link_options(${target} PRIVATE ${KELVOR_ENGINE_LINK_OPTIONS})
    endif()
endfunction()

function(kelvor_library)
    cmake_parse_arguments(K "DIM;STATIC;INTERFACE;OBJECT;HIDDEN;AUTOMOC;UNITY" "NAME;RANK"
        "SOURCES;HEADERS;DIM_HEADERS;PUBLIC;PRIVATE;DEFINES" ${ARGN})
    if(K_UNITY)
        set_property(GLOBAL APPEND PROPERTY KELVOR_UNITY_DECLARED ${K_NAME})
    endif()
    set(kind SHARED)
    foreach(k STATIC INTERFACE OBJECT)
        if(K_${k})
            set(kind ${k})
        endif()
    endforeach()
    set(flags)
    foreach(f HIDDEN AUTOMOC)
        if(K_${f})
            list(APPEND flags ${f})
        endif()
    endforeach()
    if(K_RANK MATCHES "^E")
        list(APPEND flags ENGINE)
    endif()
    list(TRANSFORM K_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
    _kelvor_record(${K_NAME} "${K_RANK}" "${K_DIM}" SOURCES ${K_SOURCES} HEADERS ${K_HEADERS}
        DIM_HEADERS ${K_DIM_HEADERS} PUBLIC ${K_PUBLIC} PRIVATE ${K_PRIVATE} DEFINES ${K_DEFINES})
    list(APPEND K_HEADERS ${K_DIM_HEADERS})
    list(TRANSFORM K_HEADERS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
    if(K_RANK STREQUAL "T" AND NOT KELVOR_TESTS)
        return() # test support is built with the tests only
    endif()
    if(NOT K_DIM)
        _kelvor_make_library(${K_NAME} ${kind} ${flags} SOURCES ${K_SOURCES}
            HEADERS ${K_HEADERS} PUBLIC ${K_PUBLIC} PRIVATE ${K_PRIVATE} DEFINES ${K_DEFINES})
        return()
    endif()
    foreach(dim IN LISTS KELVOR_DIMS)
        set(target ${K_NAME}${dim}d)
        _kelvor_subst(pub ${dim}d ${K_PUBLIC})
        _kelvor_subst(priv ${dim}d ${K_PRIVATE})
        _kelvor_make_library(${target} ${kind} ${flags} NAME ${K_NAME} SOURCES ${K_SOURCES}
            HEADERS ${K_HEADERS} PUBLIC ${pub} PRIVATE ${priv} DEFINES ${K_DEFINES})
        if(kind STREQUAL "INTERFACE")
            target_compile_definitions(${target} INTERFACE KELVOR_DIM=${dim}
                kelvorxd=kelvor${dim}d KELVOR_ENGINE_KEY="${KELVOR_ENGINE_KEY_${dim}}")
        else()
            _kelvor_dim_setup(${target} ${dim})
        endif()
    endforeach()
endfunction()

# A target for one dimension with a name of its own (the engine libraries, whose names differ
# between builds). DIMENSION is 3 or 2.
function(kelvor_dim_target)
    cmake_parse_arguments(K "SHARED;EXECUTABLE;HIDDEN" "NAME;DIMENSION;RANK;PART_OF"
        "SOURCES;PUBLIC;PRIVATE;DEFINES" ${ARGN})
    if(K_PART_OF)
        # The deliverable of a library of the same folder (the engine library of a build is
        # the product's objects plus the exports): listed with that library.
        set_property(GLOBAL APPEND PROPERTY KELVOR_LIB_${K_PART_OF}_DELIVERS lib${K_NAME}.so)
    else()
        _kelvor_record(${K_NAME} "${K_RANK}" "" PUBLIC ${K_PUBLIC} PRIVATE ${K_PRIVATE})
    endif()
    if(NOT K_DIMENSION IN_LIST KELVOR_DIMS)
        return()
    endif()
    _kelvor_subst(pub ${K_DIMENSION}d ${K_PUBLIC})
    _kelvor_subst(priv ${K_DIMENSION}d ${K_PRIVATE})
    set(flags)
    if(K_HIDDEN)
        set(flags HIDDEN)
    endif()
    if(K_PART_OF OR K_RANK MATCHES "^E")
        list(APPEND flags ENGINE)
    endif()
    if(K_EXECUTABLE)
        add_executable(${K_NAME} ${K_SOURCES})
        _kelvor_common(${K_NAME})
        target_link_libraries(${K_NAME} PRIVATE ${pub} ${priv})
    else()
        _kelvor_make_library(${K_NAME} SHARED ${flags} SOURCES ${K_SOURCES} PUBLIC ${pub}
            PRIVATE ${priv})
    endif()
    if(K_DEFINES)
        target_compile_definitions(${K_NAME} PRIVATE ${K_DEFINES})
    endif()
    _kelvor_dim_setup(${K_NAME} ${K_DIMENSION})
endfunction()

# What ./run builds (target kelvor_run): the programs a user starts and whatever they load at
# run time without linking it (the engine libraries, plug-ins), each with what it links; not
# the tests, header checks, benchmarks or fuzz targets, which ./test builds.
add_custom_target(kelvor_run)
function(kelvor_run_target)
    add_dependencies(kelvor_run ${ARGN})
endfunction()

# kelvor_program(NAME n [DIM] [AUTOMOC] [LOOK] [RUN] SOURCES ... LINK ...): LOOK marks a program
# run by hand for a screenshot (target kelvor_looks builds them all); by default only its first
# dimension is built. RUN puts the program into what ./run builds (kelvor_run_target).
function(kelvor_program)
    cmake_parse_arguments(K "DIM;AUTOMOC;LOOK;RUN" "NAME" "SOURCES;LINK" ${ARGN})
    set(targets)
    if(K_DIM)
        foreach(dim IN LISTS KELVOR_DIMS)
            set(target ${K_NAME}${dim}d)
            _kelvor_subst(link ${dim}d ${K_LINK})
            add_executable(${target} ${K_SOURCES})
            _kelvor_dim_setup(${target} ${dim})
            target_link_libraries(${target} PRIVATE ${link})
            if(K_LOOK)
                _kelvor_first_dim_default(${target} ${dim})
            endif()
            list(APPEND targets ${target})
        endforeach()
    else()
        add_executable(${K_NAME} ${K_SOURCES})
        target_link_libraries(${K_NAME} PRIVATE ${K_LINK})
        set(targets ${K_NAME})
    endif()
    foreach(target IN LISTS targets)
        _kelvor_common(${target})
        if(K_AUTOMOC)
            set_target_properties(${target} PROPERTIES AUTOMOC ON)
        endif()
        if(K_RUN)
            kelvor_run_target(${target})
        endif()
        if(K_LOOK)
            if(NOT TARGET kelvor_looks)
                add_custom_target(kelvor_looks)
            endif()
            add_dependencies(kelvor_looks ${target})
        endif()
    endforeach()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/Layering.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Registration.cmake)
