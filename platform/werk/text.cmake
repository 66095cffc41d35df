# The text stream (header common/utility/src/textstream.h) and the stream helpers of
# common/utility/src/streamcount.h.
list(APPEND WERK_SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/textstream.cpp)
