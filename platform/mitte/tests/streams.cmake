# Tests of streams, files and settings.
kelvor_test(NAME mitte_streams_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/stream_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/file_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp
    LINK mitte
    LABELS sanitize
)
