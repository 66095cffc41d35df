# Tests of the labelled archive.
kelvor_test(NAME mitte_archive_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/archive_label_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/archive_core_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/archive_driver_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/archive_traits_test.cpp
    LINK mitte
    LABELS sanitize
)
