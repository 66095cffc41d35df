# The scripting command: definitions, "@" statements and [expr] lines, the "tavi" keywords, with
# the runtime's input and output bridges and the script history and trace kinds.
kelvor_command(CLASS TaviCommand HEADER tavicommand.h ORDER 2
    SOURCES tavicommand.cpp tavilist.cpp tavidebug.cpp taviinput.cpp tavioutput.cpp historytavi.cpp particletracetavi.cpp
    HEADERS taviinput.h tavioutput.h historytavi.h particletracetavi.h
)
