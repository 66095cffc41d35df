kelvor_test(NAME werk_text_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/textstream_test.cpp ${CMAKE_CURRENT_LIST_DIR}/streamcount_test.cpp
    LINK werk
    LABELS sanitize
)
