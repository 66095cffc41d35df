# The kernel base and the kernel's small services: kernel settings, identity, notice manager,
# type registry, the command base (header common/module/src/command.h) and the command list.
list(APPEND PLUGFRAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/src/kernelbase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/kernelsettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/ident.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/noticemanager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/typeregistry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/command.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/commandlist.cpp
)
