# The poll service behind kelvor::Poll (common/utility/src/poll.h); its control in
# include/pollservice.h.
list(APPEND WERK_SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/pollservice.cpp)
