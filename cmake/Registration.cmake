# Registrations of the engine kernel, collected at configure time: a command family or a
# scripting-intrinsic library is added by its own files plus one registration file beside them,
# `<family>.cmake` in common/kernel/src, with one call per class:
#
#   kelvor_command(CLASS c HEADER h ORDER n SOURCES ... [HEADERS ...])
#   kelvor_tavi_library(CLASS c HEADER h ORDER n SOURCES ... [HEADERS ...])
#
# CLASS is a class of namespace kelvorxd; HEADER declares it (relative to the file's folder);
# ORDER is its place in start-up (command objects are created and added to the command list in
# ORDER; libraries call their static registerAll() in ORDER), unique within its kind. SOURCES
# and HEADERS (further headers of the family) join the kernel.
#
# kelvor_registrations(folder out_sources out_headers file) includes every folder/*.cmake and
# writes `file`, the definitions of kelvorxd::registration::addCommands and registerLibraries
# (declared in kernel/src/registration.h), and hands back the families' sources and headers.

function(_kelvor_registration kind)
    cmake_parse_arguments(R "" "CLASS;HEADER;ORDER" "SOURCES;HEADERS" ${ARGN})
    if(NOT R_CLASS OR NOT R_HEADER OR NOT R_ORDER OR NOT R_SOURCES)
        message(FATAL_ERROR
            "${CMAKE_CURRENT_LIST_FILE}: kelvor_${kind} needs CLASS, HEADER, ORDER and SOURCES")
    endif()
    if(NOT R_ORDER MATCHES "^[0-9]+$")
        message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE}: ORDER must be a number")
    endif()
    get_filename_component(dir ${CMAKE_CURRENT_LIST_FILE} DIRECTORY)
    list(TRANSFORM R_SOURCES PREPEND ${dir}/)
    list(TRANSFORM R_HEADERS PREPEND ${dir}/)
    set(header ${dir}/${R_HEADER})
    get_property(entries GLOBAL PROPERTY KELVOR_REG_${kind})
    foreach(entry IN LISTS entries)
        string(REPLACE "|" ";" entry "${entry}")
        list(GET entry 0 order)
        list(GET entry 1 class)
        if(order EQUAL R_ORDER)
            message(FATAL_ERROR
                "${CMAKE_CURRENT_LIST_FILE}: ${R_CLASS} takes ORDER ${R_ORDER} of ${class}")
        endif()
    endforeach()
    # Zero-padded so that the natural sort of the entries is their order.
    string(LENGTH "${R_ORDER}" n)
    math(EXPR zeros "6 - ${n}")
    string(REPEAT "0" ${zeros} pad)
    set_property(GLOBAL APPEND PROPERTY KELVOR_REG_${kind} "${pad}${R_ORDER}|${R_CLASS}|${header}")
    set_property(GLOBAL APPEND PROPERTY KELVOR_REG_SOURCES ${R_SOURCES})
    set_property(GLOBAL APPEND PROPERTY KELVOR_REG_HEADERS ${header} ${R_HEADERS})
endfunction()

function(kelvor_command)
    _kelvor_registration(command ${ARGN})
endfunction()

function(kelvor_tavi_library)
    _kelvor_registration(library ${ARGN})
endfunction()

function(kelvor_registrations folder out_sources out_headers file)
    file(GLOB families CONFIGURE_DEPENDS ${folder}/*.cmake)
    list(SORT families)
    foreach(family IN LISTS families)
        include(${family})
    endforeach()
    set(includes)
    set(bodies)
    foreach(kind command library)
        get_property(entries GLOBAL PROPERTY KELVOR_REG_${kind})
        list(SORT entries COMPARE NATURAL)
        set(body_${kind})
        foreach(entry IN LISTS entries)
            string(REPLACE "|" ";" entry "${entry}")
            list(GET entry 1 class)
            list(GET entry 2 header)
            _kelvor_include_name(rel ${header})
            string(FIND "${includes}" "#include \"${rel}\"\n" seen)
            if(seen EQUAL -1)
                string(APPEND includes "#include \"${rel}\"\n")
            endif()
            if(kind STREQUAL "command")
                string(APPEND body_${kind} "    add<${class}>(list);\n")
            else()
                string(APPEND body_${kind} "    ${class}::registerAll();\n")
            endif()
        endforeach()
    endforeach()
    file(RELATIVE_PATH shown ${KELVOR_ROOT} ${folder})
    file(CONFIGURE OUTPUT ${file} CONTENT
"// Generated at configure time from the kelvor_command and kelvor_tavi_library calls of
// ${shown}/*.cmake. Do not edit: add a registration file beside the family instead.
#include \"kernel/src/registration.h\"

${includes}
namespace kelvorxd::registration {

void addCommands([[maybe_unused]] CommandList& list)
{
${body_command}}

void registerLibraries()
{
${body_library}}

} // namespace kelvorxd::registration
")
    get_property(sources GLOBAL PROPERTY KELVOR_REG_SOURCES)
    get_property(headers GLOBAL PROPERTY KELVOR_REG_HEADERS)
    # A file with several classes names its sources and header more than once.
    list(REMOVE_DUPLICATES sources)
    list(REMOVE_DUPLICATES headers)
    set(${out_sources} ${sources} PARENT_SCOPE)
    set(${out_headers} ${headers} PARENT_SCOPE)
endfunction()
