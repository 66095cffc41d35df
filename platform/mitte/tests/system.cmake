kelvor_test(NAME mitte_system_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/system_test.cpp
    LINK mitte
)
