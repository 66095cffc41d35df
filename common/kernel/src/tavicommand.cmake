# The scripting command: definitions, "@" statements and [expr] lines, with the runtime's input
# and output bridges.
kelvor_command(CLASS TaviCommand HEADER tavicommand.h ORDER 2
    SOURCES tavicommand.cpp taviinput.cpp tavioutput.cpp
    HEADERS taviinput.h tavioutput.h
)
