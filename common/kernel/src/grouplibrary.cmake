# The group intrinsics: group.find, group.find.slot.
kelvor_tavi_library(CLASS GroupLibrary HEADER grouplibrary.h ORDER 21
    SOURCES grouplibrary.cpp
)
