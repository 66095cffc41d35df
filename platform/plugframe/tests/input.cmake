kelvor_test(NAME plugframe_input_test DIM
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/input_test.cpp
    LINK plugframe@D@
    LABELS sanitize
)
