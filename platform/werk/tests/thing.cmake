# The model object base and the object containers (header code compiled per dimension).
kelvor_test(NAME werk_thing_test DIM
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/thing_test.cpp ${CMAKE_CURRENT_LIST_DIR}/container_test.cpp
    LINK werk
    LABELS sanitize
)
