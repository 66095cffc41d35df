# System services (include/system.h). The source revision is read from git when the tree is
# configured; without git it is "0000000000".
list(APPEND MITTE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/system.cpp)
list(APPEND MITTE_PRIVATE ${CMAKE_DL_LIBS})
set(KELVOR_REVISION "0000000000")
find_package(Git QUIET)
if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=10 HEAD
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        OUTPUT_VARIABLE _kelvor_rev OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE _kelvor_rev_result ERROR_QUIET)
    if(_kelvor_rev_result EQUAL 0 AND _kelvor_rev MATCHES "^[0-9a-f]+$")
        set(KELVOR_REVISION "${_kelvor_rev}")
    endif()
endif()
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" _kelvor_platform)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/src/system.cpp PROPERTIES
    COMPILE_DEFINITIONS "KELVOR_REVISION=\"${KELVOR_REVISION}\";KELVOR_TARGET_PLATFORM=\"${_kelvor_platform}\"")
