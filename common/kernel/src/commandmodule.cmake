# The module layer's command object: the model-wide objects, the module list, cycling and
# solving, the domain and global settings, the listings and the module intrinsics.
kelvor_command(CLASS CommandModule HEADER commandmodule.h ORDER 10
    SOURCES commandmodule.cpp addtavicalls.cpp modulelibrary.cpp
    HEADERS addtavicalls.h modulelibrary.h
)
