# The factor-of-safety command and the search it runs (the search object is made by the full
# kernel at start-up, step 7).
kelvor_command(CLASS CommandFOS HEADER commandfos.h ORDER 30
    SOURCES commandfos.cpp factorofsafety.cpp
    HEADERS factorofsafety.h
)
