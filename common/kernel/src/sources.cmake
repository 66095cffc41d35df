# The engine kernel's sources (common/kernel/src). zuz/zazevavir/CMakeLists.txt builds them into
# the engine libraries; each part of the kernel appends its own files here.
list(APPEND KERNEL_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kernel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernelfull.cpp
    ${CMAKE_CURRENT_LIST_DIR}/autotestlog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/commandtables.cpp
    ${CMAKE_CURRENT_LIST_DIR}/persistent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/testcommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tavicommand.cpp
    ${CMAKE_CURRENT_LIST_DIR}/taviinput.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tavioutput.cpp
)
