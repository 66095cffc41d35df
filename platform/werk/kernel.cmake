# The kernel input (include/kernelinput.h): the engine's side of the program's input interface,
# the input record, timing and the interrupt hook of the poll service.
list(APPEND WERK_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/src/kernelinput.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/inputrecord.cpp
)
list(APPEND WERK_PUBLIC ifc)
