# Tests of the labelled archive.
kelvor_test(NAME mitte_archive_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/archive_label_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/archive_core_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/archive_driver_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/archive_traits_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/archive_header_test.cpp
    LINK mitte
    LABELS sanitize
)
target_compile_definitions(mitte_archive_test PRIVATE
    ARCHIVE_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/data")
