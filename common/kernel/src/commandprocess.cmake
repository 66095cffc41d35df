# The process command object: processes by name, the cycle-sequence listing, the process list's
# save block.
kelvor_command(CLASS CommandProcess HEADER commandprocess.h ORDER 11
    SOURCES commandprocess.cpp
)
