# Tests of the tavi language (platform/tavi/lang/tests).
include(${CMAKE_CURRENT_LIST_DIR}/../lang/tests/tests.cmake)
