# The terminal, its message templates, Progress, WaitNotice and StreamProgressTerminal, through
# the recording program output of recordingoutput.h.
kelvor_test(NAME plugframe_terminal_test DIM
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/terminal_test.cpp
    LINK plugframe@D@
    LABELS sanitize
)
