# The scripting intrinsics of the user-defined data (data.scalar, data.vector, data.tensor),
# right after the group library.
kelvor_tavi_library(CLASS UDScalarLibrary HEADER udlibrary.h ORDER 22
    SOURCES udlibrary.cpp
)
kelvor_tavi_library(CLASS UDVectorLibrary HEADER udlibrary.h ORDER 23 SOURCES udlibrary.cpp)
kelvor_tavi_library(CLASS UDTensorLibrary HEADER udlibrary.h ORDER 24 SOURCES udlibrary.cpp)
