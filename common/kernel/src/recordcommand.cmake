# The input record's listing ("list record").
kelvor_command(CLASS RecordCommand HEADER recordcommand.h ORDER 6
    SOURCES recordcommand.cpp
)
