kelvor_test(NAME werk_kernel_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/kernelinput_test.cpp
    LINK werk
    LABELS sanitize
)
