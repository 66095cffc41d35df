# The range and group intrinsics: range.isin, range.find, group.find, group.find.slot.
kelvor_tavi_library(CLASS RangeLibrary HEADER rangelibrary.h ORDER 20
    SOURCES rangelibrary.cpp
)
