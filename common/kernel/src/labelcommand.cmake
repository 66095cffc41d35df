# The labels: the label command ("data label", "list label") over the label list, and the
# label intrinsics ("data.label") after the user-defined data's.
kelvor_command(CLASS LabelCommand HEADER labelcommand.h ORDER 43
    SOURCES labelcommand.cpp label.cpp
    HEADERS label.h
)
kelvor_tavi_library(CLASS LabelLibrary HEADER labellibrary.h ORDER 25
    SOURCES labellibrary.cpp
)
