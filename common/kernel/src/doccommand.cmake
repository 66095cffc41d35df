# The documentation database's maintenance command ("-doc", "list -doc"), and the manual index
# that it reloads.
kelvor_command(CLASS DocCommand HEADER doccommand.h ORDER 20
    SOURCES doccommand.cpp docsphinx.cpp
)
