# ThingData and the group list.
if(TARGET tavi)
    kelvor_test(NAME plugframe_thing_test DIM
        SOURCES
            ${CMAKE_CURRENT_LIST_DIR}/grouplist_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/thingdata_test.cpp
        LINK plugframe@D@
        LABELS sanitize
    )
endif()
