# The table command ("table", "list table") and the table scripting functions with their
# numerics.
kelvor_command(CLASS TableCommand HEADER tablecommand.h ORDER 3
    SOURCES tablecommand.cpp
)
kelvor_tavi_library(CLASS TableLibrary HEADER tablelibrary.h ORDER 3
    SOURCES tablelibrary.cpp tablenumerics.cpp
    HEADERS tablenumerics.h
)
