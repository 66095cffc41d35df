# The model's named ranges: "model range create|delete|list" and "list range", with the range
# elements of the kernel beside it.
kelvor_command(CLASS RangeCommand HEADER rangecommand.h ORDER 31
    SOURCES rangecommand.cpp
)
