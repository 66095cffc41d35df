kelvor_test(NAME plugframe_parse_test DIM
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/keyword_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tokenizer_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/parse_test.cpp
    LINK plugframe@D@
    LABELS sanitize
)
