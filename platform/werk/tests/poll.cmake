kelvor_test(NAME werk_poll_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/poll_test.cpp
    LINK werk
    LABELS sanitize
)
