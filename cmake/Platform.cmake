# Compiler, output layout, warnings and the external dependencies.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()
# Optimised, with line tables only and assertions kept: tests check preconditions. The
# sanitizer builds are not optimised for speed: full stack traces, and no undefined behaviour
# optimised away before it is checked (the main build runs every test at -O2). The address
# build compiles at -O0: its library sources two fifths faster than at -O1 under its
# instrumentation (the whole tree a fifth), for tests that take half as long again. The thread
# build stays at -O1, where its tests take half the time of -O0 for compiles an eighth longer.
if(KELVOR_SANITIZE STREQUAL "")
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1")
elseif(KELVOR_SANITIZE STREQUAL "address")
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O0 -g1")
else()
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1")
endif()
# The tests' own sources (cmake/Testing.cmake) at -O0: the code under test is in the libraries
# (-O2 here), and in a test's own code, bodies of assertion macros, the optimiser takes a fifth
# of the compile time for nothing that a test needs.
set(KELVOR_TEST_COMPILE_OPTIONS -O0)

# g++'s garbage collector first runs once its heap reaches 128 MB (ggc-min-heapsize, capped there
# whatever the memory) and then whenever the heap has doubled; a precompiled header (110 MB)
# alone nearly fills that first step, so nearly every compile collects at least once and the
# large units a dozen times. Starting at 512 MB and collecting when the heap has tripled takes
# 5-13% off a compile's processor time (the engine core's heaviest unit 43.9 to 41.4 s, a kernel
# test unit 4.0 to 3.5 s) for a peak a fifth higher (that unit 1.33 to 1.60 GB); the objects are
# the same code (the debug information's producer string names the two parameters).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(--param=ggc-min-expand=200 --param=ggc-min-heapsize=524288)
endif()

# lld links in a fraction of the time of the default linker (Debian package lld; scripts/setup
# installs it). Without it the default linker is used. One thread per link: the build runs
# links beside compiles, and lld's threads then cost processor time without shortening a link
# (single threaded, a test group's link 0.75 to 0.50 processor-s and 0.57 to 0.51 s wall, the
# engine library's 0.26 to 0.14 and 0.19 to 0.15 s).
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld KELVOR_HAVE_LLD)
if(KELVOR_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
    check_linker_flag(CXX "-fuse-ld=lld;LINKER:--threads=1" KELVOR_HAVE_LLD_THREADS)
    if(KELVOR_HAVE_LLD_THREADS)
        add_link_options(LINKER:--threads=1)
    endif()
endif()

# Precompiled headers (cmake/Kelvor.cmake), with or without ccache. ccache caches an object
# compiled with one only under the sloppiness "pch_defines,time_macros" (it cannot see the
# definitions and time macros inside the header; no source here reads __DATE__ or __TIME__).
# Its inode cache hashes an unchanged header (the precompiled one is 110 MB) once instead of
# once per compile, which takes most of a cold cache's own cost per compile (about 0.25 s of
# processor time to under 0.1 s on small sources). Its depend mode would save the rest, but it
# never runs the preprocessor, and a unit of a unity build (which includes its sources by
# absolute path) is found in the cache from a clone at another path only by its preprocessed
# text (in depend mode the compiler also sees the absolute paths, so an object found from a
# tree at another path names that tree's sources in __FILE__, which a test group's main refuses).
# The namespace keeps this tree's entries apart from those that any other configuration stored
# in a shared cache. The launcher sets all three for every compile of the tree, so that ./test,
# ./run and a developer's own cmake --build get them alike. A tree configured when ccache switched
# the precompiled headers off (its cache holds that automatic choice) takes the new default
# once; -DKELVOR_PCH=OFF still switches them off, for a build that also shows a source missing
# an include of the standard library, Qt Core or {fmt}.
if(DEFINED CACHE{KELVOR_CCACHE} AND NOT DEFINED CACHE{KELVOR_PCH_WITH_CCACHE})
    unset(KELVOR_PCH CACHE)
endif()
set(KELVOR_PCH_WITH_CCACHE ON CACHE INTERNAL "KELVOR_PCH defaults to ON with ccache too")
option(KELVOR_PCH "Precompile the common headers" ON)
find_program(KELVOR_CCACHE ccache)
if(KELVOR_CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros
        CCACHE_INODECACHE=1 CCACHE_NAMESPACE=kelvor-pch ${KELVOR_CCACHE})
endif()

# Libraries and programs share one folder and find each other through $ORIGIN, so every
# singleton of a platform layer exists once per process. Tests live in their own folder.
set(KELVOR_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(KELVOR_TEST_DIR ${CMAKE_BINARY_DIR}/tests)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${KELVOR_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${KELVOR_BIN_DIR})
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_BUILD_RPATH "$ORIGIN;$ORIGIN/../bin")
set(CMAKE_INSTALL_RPATH "$ORIGIN")

set(KELVOR_WARNINGS
    -Wall -Wextra -Wpedantic -Wshadow=local -Wcast-qual -Wformat=2 -Wimplicit-fallthrough
    -Wundef -Wpointer-arith -Wno-unknown-pragmas)
if(KELVOR_WERROR)
    list(APPEND KELVOR_WARNINGS -Werror)
endif()

# The sanitizers' instrumentation makes g++'s -Wmaybe-uninitialized report paths that cannot
# run (std::regex, std::function moves); the main build keeps the warning.
if(NOT KELVOR_SANITIZE STREQUAL "" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND KELVOR_WARNINGS -Wno-maybe-uninitialized)
endif()
# The address build adds the undefined-behaviour checks except "alignment" and "null": those two
# instrument every load, store and member access and more than double g++'s compile time with
# the others, while a null access still stops the run under the address sanitizer and the fuzz
# targets (cmake/fuzz), which read the outside input, keep the full set.
if(KELVOR_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize=alignment,null
        -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(KELVOR_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT KELVOR_SANITIZE STREQUAL "")
    message(FATAL_ERROR "KELVOR_SANITIZE must be empty, address or thread")
endif()

# Qt's "signals", "slots" and "emit" macros collide with ordinary names in engine code; Qt code
# writes Q_SIGNALS, Q_SLOTS and Q_EMIT instead.
add_compile_definitions(QT_NO_KEYWORDS)

find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(Qt5 5.15 REQUIRED COMPONENTS Core)
find_package(Qt5 5.15 QUIET COMPONENTS Gui Widgets Network PrintSupport Svg OpenGL)
# The data-file encrypter's cipher (libsodium) and the mail client's SMTP (libcurl), both in
# mitte.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
find_package(CURL REQUIRED)
