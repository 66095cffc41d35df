# The documentation database's maintenance command ("-doc", "list -doc"), and the manual index
# that it reloads, with its signature splitting, the help-tree texts and the inline help, and
# the index written from the grammar for the program's documentation folder.
kelvor_command(CLASS DocCommand HEADER doccommand.h ORDER 20
    SOURCES doccommand.cpp docsphinx.cpp docsignature.cpp docoutput.cpp dochelp.cpp
            docsphinxcheck.cpp docindex.cpp
)
