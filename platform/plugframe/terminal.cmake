# The terminal (header common/module/src/terminal.h, with Progress, WaitNotice and
# StreamProgressTerminal beside it): messages, prompts, the console log and its text stream.
list(APPEND PLUGFRAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/src/terminal.cpp
)
