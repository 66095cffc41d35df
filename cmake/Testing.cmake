# GoogleTest executables registered with ctest.
#
#   kelvor_test(NAME n [DIM] [GL] SOURCES ... [LINK ...] [LABELS ...] [ENV ...] [TIMEOUT s]
#               [DEFINES ...] [DEPENDS ...])
#
# Makes one test (per dimension with DIM: n3d, n2d) with one ctest entry of that name. The
# tests of a folder (and dimension) whose group is listed in KELVOR_TEST_GROUPED below share one
# executable, tests_<folder>[3d|2d] in build/tests: each test is an object library named n (n3d,
# n2d) that holds its sources and takes its links, definitions and target properties, and its
# ctest entry runs the group's program with "--kelvor_member=n", which runs only the tests
# defined in n's sources (the main of cmake/testmain). A test keeps an executable of its own,
# linked with GoogleTest's main as cmake/testmain/solomain.cpp runs it, when its folder is not
# grouped, when one of its sources defines main, replaces the global operator new or delete or
# adds a global test environment, or when it shares a source with a test already in the group.
# DEFINES are compile definitions of the test; DEPENDS are targets that must be built before
# it runs (plug-ins it loads). The label "unit" is always added; "sanitize" marks tests that the address-sanitizer build (./test
# --sanitize) runs, "threads" the tests that run code on several threads, which the
# thread-sanitizer build runs; a sanitizer build makes the grouped tests it does not run as
# object libraries only, so that nothing builds them. Without KELVOR_TESTS the test functions
# do nothing, so that folders declare their tests unconditionally.
if(KELVOR_TESTS)
    enable_testing()
    find_package(GTest REQUIRED)
endif()

# The label a build of this kind runs: every test in the main build.
if(KELVOR_SANITIZE STREQUAL "address")
    set(KELVOR_TREE_LABEL sanitize)
elseif(KELVOR_SANITIZE STREQUAL "thread")
    set(KELVOR_TREE_LABEL threads)
else()
    set(KELVOR_TREE_LABEL "")
endif()

# A test's own sources: compiled with KELVOR_TEST_COMPILE_OPTIONS (cmake/Platform.cmake) and the
# tests' precompiled headers.
function(_kelvor_test_compile target)
    target_compile_options(${target} PRIVATE ${KELVOR_TEST_COMPILE_OPTIONS})
    set_property(GLOBAL APPEND PROPERTY KELVOR_PCH_TEST_TARGETS ${target})
endfunction()

function(_kelvor_test_one target)
    cmake_parse_arguments(T "GL" "TIMEOUT" "SOURCES;LINK;LABELS;ENV;DEFINES;DEPENDS" ${ARGN})
    add_executable(${target} ${T_SOURCES})
    if(T_DEFINES)
        target_compile_definitions(${target} PRIVATE ${T_DEFINES})
    endif()
    if(T_DEPENDS)
        add_dependencies(${target} ${T_DEPENDS})
    endif()
    _kelvor_common(${target})
    _kelvor_test_compile(${target})
    target_link_libraries(${target} PRIVATE ${T_LINK} GTest::gtest GTest::gmock kelvor_testmain)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KELVOR_TEST_DIR})
    _kelvor_test_gl(run env ${T_GL})
    add_test(NAME ${target} COMMAND ${run} $<TARGET_FILE:${target}> --gtest_brief=1
        WORKING_DIRECTORY ${KELVOR_TEST_DIR})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${target} PROPERTIES LABELS "unit;${T_LABELS}" TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "${env};${T_ENV}")
    # A sanitizer tree builds only its tests' targets, so the plug-ins they load come with them.
    if("sanitize" IN_LIST T_LABELS)
        set_property(GLOBAL APPEND PROPERTY KELVOR_SANITIZE_TESTS ${target} ${T_DEPENDS})
    endif()
    if("threads" IN_LIST T_LABELS)
        set_property(GLOBAL APPEND PROPERTY KELVOR_THREAD_TESTS ${target} ${T_DEPENDS})
    endif()
endfunction()

# Whether a test needs an executable of its own: a source that defines main, replaces the
# global allocation functions or adds a global test environment changes every test linked
# with it. (An environment registered through a header for its own source's tests alone, as
# the engine tests' ENGINETEST_SETTINGS_ENVIRONMENT, changes no other test.)
function(_kelvor_test_alone out)
    set(${out} FALSE PARENT_SCOPE)
    foreach(source IN LISTS ARGN)
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        if(NOT EXISTS ${source})
            continue()
        endif()
        file(STRINGS ${source} hits
            REGEX "^(void\\*? *operator +(new|delete)|int +main *\\()|AddGlobalTestEnvironment"
            LIMIT_COUNT 1)
        if(hits)
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
    endforeach()
endfunction()

# One test as a member of its folder's group (see the top of this file).
function(_kelvor_test_member target group)
    cmake_parse_arguments(T "GL" "TIMEOUT" "SOURCES;LINK;LABELS;ENV;DEFINES;DEPENDS" ${ARGN})
    set(runs TRUE)
    if(KELVOR_TREE_LABEL AND NOT KELVOR_TREE_LABEL IN_LIST T_LABELS)
        set(runs FALSE)
    endif()
    if(runs)
        add_library(${target} OBJECT ${T_SOURCES})
    else()
        add_library(${target} OBJECT EXCLUDE_FROM_ALL ${T_SOURCES})
    endif()
    if(T_DEFINES)
        target_compile_definitions(${target} PRIVATE ${T_DEFINES})
    endif()
    if(T_DEPENDS)
        add_dependencies(${target} ${T_DEPENDS})
    endif()
    _kelvor_common(${target})
    _kelvor_test_compile(${target})
    target_link_libraries(${target} PUBLIC ${T_LINK} GTest::gtest GTest::gmock)
    if(NOT runs)
        return()
    endif()
    set(absolute)
    foreach(source IN LISTS T_SOURCES)
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        list(APPEND absolute ${source})
    endforeach()
    get_property(groups GLOBAL PROPERTY KELVOR_TEST_GROUPS)
    if(NOT group IN_LIST groups)
        set_property(GLOBAL APPEND PROPERTY KELVOR_TEST_GROUPS ${group})
    endif()
    set_property(GLOBAL APPEND PROPERTY KELVOR_GROUP_${group}_MEMBERS ${target})
    set_property(GLOBAL APPEND PROPERTY KELVOR_GROUP_${group}_SOURCES ${absolute})
    set_property(GLOBAL PROPERTY KELVOR_MEMBER_${target}_SOURCES ${absolute})
    _kelvor_test_gl(run env ${T_GL})
    add_test(NAME ${target}
        COMMAND ${run} $<TARGET_FILE:${group}> --gtest_brief=1 --kelvor_member=${target}
        WORKING_DIRECTORY ${KELVOR_TEST_DIR})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${target} PROPERTIES LABELS "unit;${T_LABELS}" TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "${env};${T_ENV}")
    # A sanitizer tree builds only its tests' targets, so the plug-ins they load come with them.
    if("sanitize" IN_LIST T_LABELS)
        set_property(GLOBAL APPEND PROPERTY KELVOR_SANITIZE_TESTS ${group} ${T_DEPENDS})
    endif()
    if("threads" IN_LIST T_LABELS)
        set_property(GLOBAL APPEND PROPERTY KELVOR_THREAD_TESTS ${group} ${T_DEPENDS})
    endif()
endfunction()

# The groups made so far: a folder's tests are grouped once its group has been built and each
# member shown to list and pass the same tests as its own executable did. The tests of the other
# folders keep one executable each.
set(KELVOR_TEST_GROUPED
    tests_common_base tests_common_base3d tests_common_base2d
    tests_common_kernel_interface3d tests_common_kernel_interface2d
    tests_common_shared
    tests_common_tavi
    tests_common_utility tests_common_utility3d tests_common_utility2d
    tests_platform_system
    tests_platform_threadpool
    tests_common_guilib3d tests_common_guilib2d
    tests_common_kernel3d tests_common_kernel2d
    tests_common_module3d tests_common_module2d
    tests_common_models tests_common_models3d tests_common_models2d
    tests_common_models_src tests_common_models_src3d tests_common_models_src2d
    tests_common_shared3d tests_common_shared2d
    tests_common_tavi3d tests_common_tavi2d
    tests_platform_viewgrund tests_platform_viewgrund3d tests_platform_viewgrund2d
    tests_platform_plugshape3d tests_platform_plugshape2d
    tests_platform_guiengine3d tests_platform_guiengine2d
    tests_platform_viewframe3d tests_platform_viewframe2d
    tests_platform_drawitem3d tests_platform_drawitem2d
    tests_platform_viewshape3d tests_platform_viewshape2d
    tests_platform_matlawutil3d tests_platform_matlawutil2d
    tests_platform_pluglists3d tests_platform_pluglists2d
    tests_zuz_zazevavir3d tests_zuz_zazevavir2d
    tests_zuz_vurude3d tests_zuz_vurude2d
)

# kelvor_test_group(): the tests that the calling folder declares after this call are grouped,
# as if their groups were listed in KELVOR_TEST_GROUPED; the one line by which a new folder's
# tests share one program per dimension.
function(kelvor_test_group)
    set_property(DIRECTORY PROPERTY KELVOR_TEST_GROUPED ON)
endfunction()

# How a test runs: GUI tests on the offscreen platform; GL tests (option GL) on an X server of
# their own (cmake/xserver.sh: Xvfb on a display it picks itself, Mesa's software GL), where a
# missing context fails the test.
find_program(KELVOR_XVFB Xvfb)
function(_kelvor_test_gl run env)
    if(ARGN AND KELVOR_XVFB)
        set(${run} ${KELVOR_ROOT}/cmake/xserver.sh PARENT_SCOPE)
        set(${env} "QT_QPA_PLATFORM=xcb" PARENT_SCOPE)
    elseif(ARGN)
        set(${run} "" PARENT_SCOPE)
        set(${env} "QT_QPA_PLATFORM=xcb" PARENT_SCOPE)
    else()
        set(${run} "" PARENT_SCOPE)
        set(${env} "QT_QPA_PLATFORM=offscreen" PARENT_SCOPE)
    endif()
endfunction()

# A test: grouped with the other tests of its folder and dimension, or alone.
function(_kelvor_test_add target suffix)
    cmake_parse_arguments(T "GL" "TIMEOUT" "SOURCES;LINK;LABELS;ENV;DEFINES;DEPENDS" ${ARGN})
    file(RELATIVE_PATH folder ${KELVOR_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
    string(MAKE_C_IDENTIFIER "tests_${folder}" group)
    set(group ${group}${suffix})
    set(alone TRUE)
    get_property(grouped_here DIRECTORY PROPERTY KELVOR_TEST_GROUPED)
    if(group IN_LIST KELVOR_TEST_GROUPED OR grouped_here)
        _kelvor_test_alone(alone ${T_SOURCES})
    endif()
    if(NOT alone)
        get_property(taken GLOBAL PROPERTY KELVOR_GROUP_${group}_SOURCES)
        foreach(source IN LISTS T_SOURCES)
            get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
            if(source IN_LIST taken)
                set(alone TRUE)
            endif()
        endforeach()
    endif()
    if(alone)
        _kelvor_test_one(${target} ${ARGN})
    else()
        _kelvor_test_member(${target} ${group} ${ARGN})
    endif()
endfunction()

# The grouped executables: the members' objects and a main that knows their sources.
function(_kelvor_test_groups)
    get_property(groups GLOBAL PROPERTY KELVOR_TEST_GROUPS)
    if(NOT groups)
        return()
    endif()
    add_library(kelvor_groupmain STATIC ${KELVOR_ROOT}/cmake/testmain/groupmain.cpp)
    target_include_directories(kelvor_groupmain PUBLIC ${KELVOR_ROOT}/cmake/testmain)
    target_compile_options(kelvor_groupmain PRIVATE ${KELVOR_WARNINGS})
    target_compile_definitions(kelvor_groupmain PRIVATE "KELVOR_GROUP_ROOT=\"${KELVOR_ROOT}/\"")
    target_link_libraries(kelvor_groupmain PUBLIC GTest::gtest kelvor_testtemp)
    # Every member of every group: a source goes into a unit only when all the targets that
    # compile it are members (its 3D and 2D tests), since it is then left out of each alike.
    set(_kelvor_all_members)
    foreach(group IN LISTS groups)
        get_property(members GLOBAL PROPERTY KELVOR_GROUP_${group}_MEMBERS)
        list(APPEND _kelvor_all_members ${members})
    endforeach()
    foreach(group IN LISTS groups)
        get_property(members GLOBAL PROPERTY KELVOR_GROUP_${group}_MEMBERS)
        set(table "")
        foreach(member IN LISTS members)
            get_property(sources GLOBAL PROPERTY KELVOR_MEMBER_${member}_SOURCES)
            list(JOIN sources "\\n" sources)
            string(APPEND table "    {\"${member}\", \"${sources}\"},\n")
        endforeach()
        set(main ${CMAKE_BINARY_DIR}/testgroups/${group}.cpp)
        file(CONFIGURE OUTPUT ${main} CONTENT "// Generated by cmake/Testing.cmake: the tests of ${group}.
#include \"groupmain.h\"

#include <iterator>

namespace {
const kelvor::test::GroupMember members[] = {
${table}};
} // namespace

int main(int argc, char** argv)
{
    return kelvor::test::runGroup(argc, argv, members, std::size(members));
}
")
        add_executable(${group} ${main})
        target_link_libraries(${group} PRIVATE kelvor_groupmain ${members})
        # An object library's objects reach only the targets that link it directly (the engine
        # core is one): the program links those of its members' links itself.
        set(objects)
        foreach(member IN LISTS members)
            get_target_property(links ${member} LINK_LIBRARIES)
            foreach(link IN LISTS links)
                if(TARGET ${link})
                    get_target_property(type ${link} TYPE)
                    if(type STREQUAL "OBJECT_LIBRARY" AND NOT link IN_LIST objects)
                        list(APPEND objects ${link})
                    endif()
                endif()
            endforeach()
        endforeach()
        if(objects)
            target_link_libraries(${group} PRIVATE ${objects})
        endif()
        set_target_properties(${group} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KELVOR_TEST_DIR})
        _kelvor_test_group_units(${group} ${members})
    endforeach()
endfunction()

# One unit of a group: "member|source" pairs, compiled as a source of the first member.
function(_kelvor_test_unit group index)
    set(text "// Generated by cmake/Testing.cmake: tests of ${group} compiled together.\n")
    set(host)
    foreach(pair IN LISTS ARGN)
        string(REPLACE "|" ";" pair "${pair}")
        list(GET pair 0 member)
        list(GET pair 1 source)
        if(NOT host)
            set(host ${member})
        endif()
        string(APPEND text "#include \"${source}\"\n")
        set_source_files_properties(${source} TARGET_DIRECTORY ${member}
            PROPERTIES HEADER_FILE_ONLY ON)
    endforeach()
    set(unit ${CMAKE_BINARY_DIR}/testgroups/${group}_unit${index}.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "${text}")
    target_sources(${host} PRIVATE ${unit})
    # g++ takes an included source for a header, where a fixture in an anonymous namespace
    # under a test class (each TEST_F) draws -Wsubobject-linkage; in a source it is the rule.
    set_source_files_properties(${unit} TARGET_DIRECTORY ${host}
        PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
endfunction()

# The sources of a group's members compiled KELVOR_TEST_UNIT_BATCH at a time: members whose
# sources compile alike (_kelvor_compile_signature) share units, each made of #include lines of
# their sources, compiled as a source of the batch's first member (the others' sources are then
# not compiled on their own). The headers that test sources share are so parsed once per unit.
# A test's own file name stays in its assertions and test records (the included paths are
# absolute), which is how the group's main tells the members apart. A member whose sources Qt's
# moc reads keeps its own compiles, and so does a source marked SKIP_UNITY_BUILD_INCLUSION in
# its folder. Sources in one unit must not define the same name at file scope (in an anonymous
# namespace or as static), and a using-directive at file scope reaches the sources after it. A
# source whose names clash with the other tests' but not with those of a few like it is marked
# with the source property KELVOR_TEST_UNIT (a name) in its folder instead: it then shares
# units only with the sources marked with the same name. Eight: larger units gained nothing
# measurable, as most units of a folder are cut short by a change of signature.
set(KELVOR_TEST_UNIT_BATCH 8)

# Appends target's property prop, when it is set, to the list named out.
macro(_kelvor_append_property out target prop)
    get_target_property(_kelvor_value ${target} ${prop})
    if(_kelvor_value)
        list(APPEND ${out} ${_kelvor_value})
    endif()
endmacro()

# What decides how a target's sources compile: its own definitions, options and include folders,
# and the usage requirements of the targets it links (not those behind $<LINK_ONLY:...>, a static
# library's private links), each kind without repeats as the compile line has them: the include
# folders in their order, the definitions as a set. Members whose links differ but bring the
# same flags (a helper library that brings no headers, a library that another link brings too,
# the same links in another order) compile alike.
function(_kelvor_compile_signature out target)
    set(kinds DEFINITIONS OPTIONS INCLUDE_DIRECTORIES SYSTEM_INCLUDE_DIRECTORIES FEATURES
        PRECOMPILE_HEADERS)
    foreach(kind IN LISTS kinds ITEMS LINKS)
        set(items_${kind})
    endforeach()
    _kelvor_append_property(items_DEFINITIONS ${target} COMPILE_DEFINITIONS)
    _kelvor_append_property(items_OPTIONS ${target} COMPILE_OPTIONS)
    _kelvor_append_property(items_INCLUDE_DIRECTORIES ${target} INCLUDE_DIRECTORIES)
    get_target_property(queue ${target} LINK_LIBRARIES)
    set(seen)
    while(queue)
        list(POP_FRONT queue link)
        if(link IN_LIST seen OR link MATCHES "^\\$<")
            continue()
        endif()
        list(APPEND seen ${link})
        # An imported target found in another folder is not known here: its name stands for
        # what it brings.
        if(NOT TARGET ${link})
            list(APPEND items_LINKS ${link})
            continue()
        endif()
        foreach(kind IN LISTS kinds)
            set(prop INTERFACE_${kind})
            if(kind MATCHES "^(DEFINITIONS|OPTIONS|FEATURES)$")
                set(prop INTERFACE_COMPILE_${kind})
            endif()
            _kelvor_append_property(items_${kind} ${link} ${prop})
        endforeach()
        _kelvor_append_property(queue ${link} INTERFACE_LINK_LIBRARIES)
    endwhile()
    set(signature)
    foreach(kind IN LISTS kinds ITEMS LINKS)
        list(REMOVE_DUPLICATES items_${kind})
        if(kind MATCHES "^(DEFINITIONS|FEATURES|LINKS)$")
            list(SORT items_${kind})
        endif()
        string(APPEND signature "${kind}=${items_${kind}};")
    endforeach()
    string(MD5 signature "${signature}")
    set(${out} ${signature} PARENT_SCOPE)
endfunction()

function(_kelvor_test_group_units group)
    set(signatures)
    foreach(member IN LISTS ARGN)
        get_target_property(automoc ${member} AUTOMOC)
        if(automoc)
            continue()
        endif()
        _kelvor_compile_signature(signature ${member})
        if(NOT signature IN_LIST signatures)
            list(APPEND signatures ${signature})
            set(batch_${signature})
        endif()
        list(APPEND batch_${signature} ${member})
    endforeach()
    # A source that a target other than a group member compiles too stays out: HEADER_FILE_ONLY
    # is a property of the source in its folder, not of one target.
    set(shared)
    set(seen_dirs)
    foreach(member IN LISTS ARGN)
        get_target_property(dir ${member} SOURCE_DIR)
        if(dir IN_LIST seen_dirs)
            continue()
        endif()
        list(APPEND seen_dirs ${dir})
        get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(automoc ${target} AUTOMOC)
            if(target IN_LIST _kelvor_all_members AND NOT automoc)
                continue()
            endif()
            get_target_property(sources ${target} SOURCES)
            foreach(source IN LISTS sources)
                get_filename_component(source ${source} ABSOLUTE BASE_DIR ${dir})
                list(APPEND shared ${source})
            endforeach()
        endforeach()
    endforeach()
    set(index 0)
    foreach(signature IN LISTS signatures)
        # The sources of no named unit in pending, those of unit name in pending_<name>.
        set(pending)
        set(names)
        foreach(member IN LISTS batch_${signature})
            get_property(all GLOBAL PROPERTY KELVOR_MEMBER_${member}_SOURCES)
            foreach(source IN LISTS all)
                get_source_file_property(skip ${source} TARGET_DIRECTORY ${member}
                    SKIP_UNITY_BUILD_INCLUSION)
                get_source_file_property(name ${source} TARGET_DIRECTORY ${member}
                    KELVOR_TEST_UNIT)
                if(NOT source MATCHES "\\.(cpp|cc|cxx)$" OR source IN_LIST shared)
                    continue()
                endif()
                if(name)
                    if(NOT name IN_LIST names)
                        list(APPEND names ${name})
                        set(pending_${name})
                    endif()
                    list(APPEND pending_${name} "${member}|${source}")
                elseif(NOT skip)
                    list(APPEND pending "${member}|${source}")
                endif()
            endforeach()
            foreach(list IN ITEMS pending LISTS names)
                if(NOT list STREQUAL "pending")
                    set(list pending_${list})
                endif()
                list(LENGTH ${list} count)
                if(count GREATER_EQUAL KELVOR_TEST_UNIT_BATCH)
                    _kelvor_test_unit(${group} ${index} ${${list}})
                    math(EXPR index "${index} + 1")
                    set(${list})
                endif()
            endforeach()
        endforeach()
        # The rest, even a single source: a source of a unit in one dimension's group is in a
        # unit in the other's too.
        foreach(list IN ITEMS pending LISTS names)
            if(NOT list STREQUAL "pending")
                set(list pending_${list})
            endif()
            if(${list})
                _kelvor_test_unit(${group} ${index} ${${list}})
                math(EXPR index "${index} + 1")
            endif()
        endforeach()
    endforeach()
endfunction()

# The temporary-folder check's own checks: a program that leaves things on purpose
# (cmake/testmain/tempfoldercheck.cpp) must fail naming them and leave nothing, one that
# leaves nothing must pass.
function(_kelvor_tempfolder_checks)
    add_executable(kelvor_tempfoldercheck ${KELVOR_ROOT}/cmake/testmain/tempfoldercheck.cpp)
    target_compile_options(kelvor_tempfoldercheck PRIVATE ${KELVOR_WARNINGS})
    target_link_libraries(kelvor_tempfoldercheck PRIVATE kelvor_testmain)
    set_target_properties(kelvor_tempfoldercheck PROPERTIES RUNTIME_OUTPUT_DIRECTORY
        ${KELVOR_TEST_DIR})
    set(left "left these in their temporary folder [^\n]*kelvor-test-")
    # case | status | expected output
    set(cases
        "clean|pass|PASSED"
        "file|fail|${left}.*left.txt"
        "late|fail|${left}.*late"
        "child|fail|${left}.*child.txt")
    foreach(case IN LISTS cases)
        string(REPLACE "|" ";" fields "${case}")
        list(GET fields 0 name)
        list(GET fields 1 status)
        list(GET fields 2 expect)
        add_test(NAME tempfolder_${name}
            COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:kelvor_tempfoldercheck>
                    -DCASE=${name} -DSTATUS=${status} "-DEXPECT=${expect}"
                    -DWORK=${CMAKE_BINARY_DIR}/tempfoldercheck
                    -P ${KELVOR_ROOT}/cmake/testmain/TempFolderCheck.cmake)
        set_tests_properties(tempfolder_${name} PROPERTIES LABELS "unit" TIMEOUT 60)
    endforeach()
endfunction()

# The tests labelled "sanitize" (target kelvor_sanitize_tests) and "threads"
# (kelvor_thread_tests), so that a sanitizer build compiles only what its tests need.
function(kelvor_finish_tests)
    _kelvor_fuzz_configs()
    # Every test program runs in a temporary folder of its own, which must be empty at its end
    # (cmake/testmain/tempfolder.h); kelvor_testmain is the main of the tests not grouped.
    add_library(kelvor_testtemp STATIC ${KELVOR_ROOT}/cmake/testmain/tempfolder.cpp)
    target_include_directories(kelvor_testtemp PUBLIC ${KELVOR_ROOT}/cmake/testmain)
    target_compile_options(kelvor_testtemp PRIVATE ${KELVOR_WARNINGS})
    add_library(kelvor_testmain STATIC ${KELVOR_ROOT}/cmake/testmain/solomain.cpp)
    target_compile_options(kelvor_testmain PRIVATE ${KELVOR_WARNINGS})
    target_link_libraries(kelvor_testmain PUBLIC GTest::gtest kelvor_testtemp)
    if(NOT KELVOR_TREE_LABEL)
        _kelvor_tempfolder_checks()
    endif()
    _kelvor_test_groups()
    foreach(kind SANITIZE THREAD)
        string(TOLOWER ${kind} name)
        get_property(targets GLOBAL PROPERTY KELVOR_${kind}_TESTS)
        list(REMOVE_DUPLICATES targets)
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
    cmake_parse_arguments(K "DIM;GL" "NAME;TIMEOUT" "SOURCES;LINK;LABELS;ENV;DEFINES;DEPENDS"
        ${ARGN})
    set(gl)
    if(K_GL)
        set(gl GL)
    endif()
    if(K_DIM)
        foreach(dim IN LISTS KELVOR_DIMS)
            set(target ${K_NAME}${dim}d)
            _kelvor_subst(link ${dim}d ${K_LINK})
            _kelvor_subst(depends ${dim}d ${K_DEPENDS})
            _kelvor_test_add(${target} ${dim}d ${gl} SOURCES ${K_SOURCES} LINK ${link}
                LABELS ${K_LABELS} ENV ${K_ENV} TIMEOUT ${K_TIMEOUT} DEFINES ${K_DEFINES}
                DEPENDS ${depends})
            _kelvor_dim_setup(${target} ${dim})
        endforeach()
    else()
        _kelvor_test_add(${K_NAME} "" ${gl} SOURCES ${K_SOURCES} LINK ${K_LINK} LABELS ${K_LABELS}
            ENV ${K_ENV} TIMEOUT ${K_TIMEOUT} DEFINES ${K_DEFINES} DEPENDS ${K_DEPENDS})
    endif()
endfunction()

# A fuzz target (its name ends in "_fuzz"). Its kept corpus (the CORPUS folders of the tree) is
# replayed once, with no mutation, by the ctest entry n less "_fuzz" plus "_corpus" (labels
# "corpus" and "sanitize"): in the address-sanitizer tree, which every ./test and CI run builds,
# a program of the target's own sources and cmake/fuzz/replay.cpp (its main) linked with the
# tree's builds of LIBRARIES feeds it every input, and fails when a change breaks on an input
# that once passed. The long runs are a developer's: with -DKELVOR_FUZZ=ON (a build without
# KELVOR_SANITIZE, clang present) the libFuzzer targets are built with clang, and n fuzzes for
# SECONDS from the corpus (label "fuzz", run with ctest -L fuzz), beside a libFuzzer replay of
# the corpus under the same name n_corpus (label "corpus"). A long run writes what it finds to
# build/fuzz/n/corpus; merging that into the tree's corpus folder (-merge=1) is how the kept
# corpus grows.
#
#   kelvor_fuzz(NAME n [DIM] SOURCES ... [LIBRARIES ...] [EXCLUDE regex] CORPUS dir...
#               [DICT file] [SECONDS s] [WORKERS n] [MAX_LEN n])
#
# With KELVOR_FUZZ the target's own sources and the sources of LIBRARIES (less those matching
# EXCLUDE) are built with clang and libFuzzer in one project of their own (cmake/fuzz) that
# builds every fuzz target; a source is compiled once there for all the targets that use it.
# DIM compiles the target's own sources (not the libraries') for the first built dimension
# (KELVOR_DIM and kelvorxd set as in a DIM library); a source of a library is compiled with that
# library's definitions. The replay program compiles the own sources the same way, with the
# undefined-behaviour checks that the address tree leaves out ("alignment" and "null") put back,
# and links the LIBRARIES themselves (EXCLUDE, which keeps sources out of the clang project,
# does not apply). In both, a crash, a sanitizer report, a leak or a time-out of one input
# fails the test.
option(KELVOR_FUZZ "Build the libFuzzer targets with clang for the long fuzz runs" OFF)
find_program(KELVOR_CLANGXX NAMES clang++-14 clang++)
if(KELVOR_FUZZ AND KELVOR_TESTS AND KELVOR_SANITIZE STREQUAL "" AND NOT KELVOR_CLANGXX)
    message(WARNING "KELVOR_FUZZ needs clang++ (Debian package clang): no fuzz targets.")
endif()
function(kelvor_fuzz)
    cmake_parse_arguments(F "DIM" "NAME;DICT;SECONDS;WORKERS;MAX_LEN;EXCLUDE"
        "SOURCES;LIBRARIES;CORPUS" ${ARGN})
    if(NOT F_NAME MATCHES "_fuzz$")
        message(FATAL_ERROR "Fuzz target ${F_NAME}: its name must end in _fuzz.")
    endif()
    if(NOT KELVOR_TESTS)
        return()
    endif()
    set(replay_tree FALSE)
    if(KELVOR_SANITIZE STREQUAL "address")
        set(replay_tree TRUE)
    elseif(NOT KELVOR_FUZZ OR NOT KELVOR_CLANGXX OR NOT KELVOR_SANITIZE STREQUAL "")
        return()
    endif()
    list(TRANSFORM F_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
    list(TRANSFORM F_CORPUS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
    set(dir ${CMAKE_BINARY_DIR}/fuzz/${F_NAME})
    # The programs are made by kelvor_finish_tests, once every library is known.
    set_property(GLOBAL APPEND PROPERTY KELVOR_FUZZ_TARGETS ${F_NAME})
    set_property(GLOBAL PROPERTY KELVOR_FUZZ_${F_NAME}_SOURCES ${F_SOURCES})
    set_property(GLOBAL PROPERTY KELVOR_FUZZ_${F_NAME}_LIBRARIES ${F_LIBRARIES})
    set_property(GLOBAL PROPERTY KELVOR_FUZZ_${F_NAME}_EXCLUDE "${F_EXCLUDE}")
    set_property(GLOBAL PROPERTY KELVOR_FUZZ_${F_NAME}_DIM ${F_DIM})
    string(REGEX REPLACE "_fuzz$" "" replay_name ${F_NAME})
    if(replay_tree)
        set(options --timeout 10)
        if(F_MAX_LEN)
            list(APPEND options --max-len ${F_MAX_LEN})
        endif()
        add_test(NAME ${replay_name}_corpus
            COMMAND $<TARGET_FILE:${replay_name}_replay> ${options} ${F_CORPUS}
            WORKING_DIRECTORY ${dir})
        set_tests_properties(${replay_name}_corpus PROPERTIES LABELS "corpus;sanitize"
            TIMEOUT 120)
        return()
    endif()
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
    set_tests_properties(${F_NAME} PROPERTIES LABELS "fuzz" PROCESSORS ${F_WORKERS} TIMEOUT 180)
    set(replay -runs=0 -timeout=10 -rss_limit_mb=2048 -artifact_prefix=${dir}/)
    if(F_MAX_LEN)
        list(APPEND replay -max_len=${F_MAX_LEN})
    endif()
    add_test(NAME ${replay_name}_corpus COMMAND ${dir}/${F_NAME} ${replay} ${F_CORPUS}
        WORKING_DIRECTORY ${dir})
    set_tests_properties(${replay_name}_corpus PROPERTIES LABELS "corpus" TIMEOUT 120)
endfunction()

# The definitions of each own source of fuzz target name (its library's, and the dimension's
# with DIM), as "source|def,def" pairs.
function(_kelvor_fuzz_own_pairs out name)
    get_property(own GLOBAL PROPERTY KELVOR_FUZZ_${name}_SOURCES)
    get_property(dim GLOBAL PROPERTY KELVOR_FUZZ_${name}_DIM)
    get_property(libs GLOBAL PROPERTY KELVOR_LIBRARIES)
    set(dimdefs)
    if(dim)
        list(GET KELVOR_DIMS 0 d)
        set(dimdefs KELVOR_DIM=${d} kelvorxd=kelvor${d}d)
    endif()
    set(pairs)
    foreach(source IN LISTS own)
        set(defines ${dimdefs})
        foreach(lib IN LISTS libs)
            get_property(s GLOBAL PROPERTY KELVOR_LIB_${lib}_SOURCES)
            if(source IN_LIST s)
                get_property(libdefs GLOBAL PROPERTY KELVOR_LIB_${lib}_DEFINES)
                list(APPEND defines ${libdefs})
                break()
            endif()
        endforeach()
        list(JOIN defines "," defines)
        list(APPEND pairs "${source}|${defines}")
    endforeach()
    set(${out} ${pairs} PARENT_SCOPE)
endfunction()

# A replay program of the address tree (see kelvor_fuzz): the own sources of PAIRS ("source|def,def"
# pairs) with cmake/fuzz/replay.cpp, linked with LIBRARIES, written to DIR.
function(_kelvor_fuzz_replay_program program dir)
    cmake_parse_arguments(R "" "" "PAIRS;LIBRARIES" ${ARGN})
    set(sources)
    foreach(pair IN LISTS R_PAIRS)
        string(REGEX REPLACE "\\|.*$" "" source "${pair}")
        list(APPEND sources ${source})
    endforeach()
    add_executable(${program} ${KELVOR_ROOT}/cmake/fuzz/replay.cpp ${sources})
    foreach(pair IN LISTS R_PAIRS)
        string(REGEX REPLACE "\\|.*$" "" source "${pair}")
        string(REGEX REPLACE "^[^|]*\\|" "" defines "${pair}")
        string(REPLACE "," ";" defines "${defines}")
        set_source_files_properties(${source} TARGET_DIRECTORY ${program}
            PROPERTIES COMPILE_DEFINITIONS "${defines}" COMPILE_OPTIONS "-fsanitize=alignment,null")
    endforeach()
    _kelvor_common(${program})
    target_link_libraries(${program} PRIVATE ${R_LIBRARIES} Qt5::Core fmt::fmt Threads::Threads)
    # The sanitizers' runtimes are shared libraries here: they read a program's default options
    # only when it exports them.
    target_link_options(${program} PRIVATE "LINKER:--export-dynamic-symbol=__asan_default_options"
        "LINKER:--export-dynamic-symbol=__ubsan_default_options")
    set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
    set_property(GLOBAL APPEND PROPERTY KELVOR_SANITIZE_TESTS ${program})
endfunction()

# The address tree's replay programs: build/fuzz/<name>/<n>_replay.
function(_kelvor_fuzz_replays)
    get_property(targets GLOBAL PROPERTY KELVOR_FUZZ_TARGETS)
    list(GET KELVOR_DIMS 0 d)
    foreach(name IN LISTS targets)
        string(REGEX REPLACE "_fuzz$" "_replay" program ${name})
        _kelvor_fuzz_own_pairs(pairs ${name})
        get_property(libraries GLOBAL PROPERTY KELVOR_FUZZ_${name}_LIBRARIES)
        _kelvor_subst(libraries ${d}d ${libraries})
        _kelvor_fuzz_replay_program(${program} ${CMAKE_BINARY_DIR}/fuzz/${name}
            PAIRS ${pairs} LIBRARIES ${libraries})
    endforeach()
    _kelvor_fuzz_replay_checks()
endfunction()

# The replay program's own checks (label "sanitize"): a target that does wrong on purpose
# (cmake/fuzz/replaycheck.cpp) replayed on one input per fault, each of which must fail the
# replay with the sanitizer's or the program's message and name the input; the inputs that
# pass must pass (an input cut to --max-len, a folder whose dotted subfolder is skipped).
function(_kelvor_fuzz_replay_checks)
    set(dir ${CMAKE_BINARY_DIR}/fuzz/replaycheck)
    _kelvor_fuzz_replay_program(fuzz_replaycheck ${dir}
        PAIRS "${KELVOR_ROOT}/cmake/fuzz/replaycheck.cpp|")
    foreach(word pass heap undefined misaligned null hang leak huge other pass-and-more)
        file(WRITE ${dir}/inputs/${word} "${word}")
    endforeach()
    file(WRITE ${dir}/folder/pass "pass")
    file(WRITE ${dir}/folder/.skipped/heap "heap")
    set(named "replay: failed on inputs")
    # name | status | arguments | expected output
    set(cases
        "passes|pass|inputs/pass|replay: 1 inputs and the empty one passed"
        "skips_dotted_folders|pass|folder|replay: 1 inputs and the empty one passed"
        "cuts_to_max_len|pass|--max-len|4|inputs/pass-and-more|1 inputs and the empty one passed"
        "fails_on_overflow|fail|inputs/heap|heap-buffer-overflow.*${named}/heap"
        "fails_on_undefined|fail|inputs/undefined|signed integer overflow.*${named}/undefined"
        "fails_on_misaligned|fail|inputs/misaligned|misaligned address.*${named}/misaligned"
        "fails_on_null|fail|inputs/null|null pointer.*${named}/null"
        "fails_on_abort|fail|inputs/other|${named}/other"
        "fails_on_time_out|fail|--timeout|1|inputs/hang|replay: time-out: inputs/hang"
        "fails_on_leak|fail|inputs/leak|detected memory leaks"
        "fails_on_huge_allocation|fail|inputs/huge|allocation-size-too-big.*${named}/huge"
        "fails_on_missing_input|fail|inputs/absent|inputs/absent is neither a file nor a folder")
    foreach(case IN LISTS cases)
        string(REPLACE "|" ";" fields "${case}")
        list(POP_FRONT fields test status)
        list(POP_BACK fields expect)
        list(JOIN fields "|" arguments)
        add_test(NAME fuzz_replay_${test}
            COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:fuzz_replaycheck> "-DARGS=${arguments}"
                    -DSTATUS=${status} "-DEXPECT=${expect}"
                    -P ${KELVOR_ROOT}/cmake/fuzz/ReplayCheck.cmake
            WORKING_DIRECTORY ${dir})
        set_tests_properties(fuzz_replay_${test} PROPERTIES LABELS "sanitize" TIMEOUT 90)
    endforeach()
endfunction()

# The fuzz programs of this tree: the replay programs in the address tree, else (KELVOR_FUZZ)
# the clang project.
function(_kelvor_fuzz_configs)
    get_property(targets GLOBAL PROPERTY KELVOR_FUZZ_TARGETS)
    if(NOT targets)
        return()
    endif()
    if(KELVOR_SANITIZE STREQUAL "address")
        _kelvor_fuzz_replays()
        return()
    endif()
    list(JOIN KELVOR_PCH_HEADERS " " pch)
    set(text "kelvor_fuzz_pch(${pch})\n")
    set(keys)
    foreach(name IN LISTS targets)
        get_property(libraries GLOBAL PROPERTY KELVOR_FUZZ_${name}_LIBRARIES)
        get_property(exclude GLOBAL PROPERTY KELVOR_FUZZ_${name}_EXCLUDE)
        # (source, definitions) pairs: the target's own sources, then the libraries' sources.
        _kelvor_fuzz_own_pairs(pairs ${name})
        foreach(lib IN LISTS libraries)
            get_property(s GLOBAL PROPERTY KELVOR_LIB_${lib}_SOURCES)
            get_property(defines GLOBAL PROPERTY KELVOR_LIB_${lib}_DEFINES)
            if(exclude)
                list(FILTER s EXCLUDE REGEX "${exclude}")
            endif()
            list(JOIN defines "," defines)
            foreach(source IN LISTS s)
                list(APPEND pairs "${source}|${defines}")
            endforeach()
        endforeach()
        list(REMOVE_DUPLICATES pairs)
        set(units)
        foreach(pair IN LISTS pairs)
            list(FIND keys "${pair}" index)
            if(index EQUAL -1)
                list(LENGTH keys index)
                list(APPEND keys "${pair}")
                string(REGEX REPLACE "\\|.*$" "" source "${pair}")
                string(REGEX REPLACE "^[^|]*\\|" "" defines "${pair}")
                string(REPLACE "," ";" defines "${defines}")
                string(APPEND text
                    "kelvor_fuzz_unit(u${index} [==[${source}]==] [==[${defines}]==])\n")
            endif()
            list(APPEND units u${index})
        endforeach()
        string(APPEND text "kelvor_fuzz_target(${name} ${units})\n")
    endforeach()
    set(config ${CMAKE_BINARY_DIR}/fuzz/config.cmake)
    file(CONFIGURE OUTPUT ${config} CONTENT "${text}")
    # The main build's compiler launcher (ccache with its settings) compiles the project too.
    list(JOIN CMAKE_CXX_COMPILER_LAUNCHER "|" launcher)
    include(ExternalProject)
    ExternalProject_Add(kelvor_fuzz_build
        SOURCE_DIR ${KELVOR_ROOT}/cmake/fuzz
        BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz/tree
        LIST_SEPARATOR |
        CMAKE_ARGS -DCMAKE_CXX_COMPILER=${KELVOR_CLANGXX} -DKELVOR_ROOT=${KELVOR_ROOT}
                   -DFUZZ_CONFIG=${config} -DFUZZ_OUTPUT=${CMAKE_BINARY_DIR}/fuzz
                   -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER=${launcher}
        BUILD_ALWAYS ON
        INSTALL_COMMAND ""
    )
endfunction()
