# The labelled archive: its core, the single-value saves, label packing, the save-file header
# and the debug console (headers in common/shared/src and include/).
list(APPEND MITTE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/src/archive.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/archivelabel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/archivevalues.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/debugconsole.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/savefileheader.cpp
)
