# The input stack and its items.
list(APPEND PLUGFRAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/src/inputstack.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/inputitem.cpp
)
