# The user-defined data commands ("data scalar", "data vector", "data tensor"), created in
# this order, with the group reading they share.
kelvor_command(CLASS UDScalarCommand HEADER udcommands.h ORDER 40
    SOURCES udcommands.cpp groupcommand.cpp
    HEADERS udtypecommand.h groupcommand.h
)
kelvor_command(CLASS UDVectorCommand HEADER udcommands.h ORDER 41 SOURCES udcommands.cpp)
kelvor_command(CLASS UDTensorCommand HEADER udcommands.h ORDER 42 SOURCES udcommands.cpp)
