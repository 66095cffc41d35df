# The kernel's own scripting intrinsics (code name, versions, debug flag, processing time): the
# first library of start-up.
kelvor_tavi_library(CLASS KernelLibrary HEADER kernellibrary.h ORDER 1
    SOURCES kernellibrary.cpp
)
