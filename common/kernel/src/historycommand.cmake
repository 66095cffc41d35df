# The history command ("history", "list history") and the series selection of its export.
kelvor_command(CLASS HistoryCommand HEADER historycommand.h ORDER 4
    SOURCES historycommand.cpp historyget.cpp
    HEADERS historyget.h
)
