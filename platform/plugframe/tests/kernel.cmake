# The kernel base, the kernel settings, identity, notice manager, type registry, the command
# base and the command list.
kelvor_test(NAME plugframe_kernel_test DIM
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/kernel_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/command_test.cpp
    LINK plugframe@D@
    LABELS sanitize
)
