# Streams, files and settings (headers in common/shared/src; the test fixture for settings in
# include/testsettings.h).
list(APPEND MITTE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/src/stream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/file.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/settings.cpp
)
if(TARGET foundation)
    list(APPEND MITTE_PUBLIC foundation)
endif()
