# The model object base's non-inline half (headers common/utility/src/thingcore.h, thing.h;
# the containers in flexcontainer.h and container.h are header code). Dimension-free: the
# dimension-specific parts of Thing are inline, so each build compiles them itself.
list(APPEND WERK_SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/thing.cpp)
if(TARGET foundation)
    list(APPEND WERK_PUBLIC foundation)
endif()
