# The random-number command ("model random", its persistent seed line) and the random-number
# intrinsics math.random.uniform and math.random.gauss.
kelvor_command(CLASS RandomCommand HEADER randomcommand.h ORDER 50
    SOURCES randomcommand.cpp
)
kelvor_tavi_library(CLASS RandomLibrary HEADER randomlibrary.h ORDER 50
    SOURCES randomlibrary.cpp
)
