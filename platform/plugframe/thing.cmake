# The data half of user-created model objects: ThingData (header common/module/src/thingdata.h)
# and the group list its memberships refer to. Its extra values are scripting values, so
# plugframe builds on the scripting runtime from here on.
if(TARGET tavi)
    list(APPEND PLUGFRAME_SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/src/grouplist.cpp
        ${CMAKE_CURRENT_LIST_DIR}/src/thingdata.cpp
    )
    list(APPEND PLUGFRAME_PUBLIC tavi)
endif()
