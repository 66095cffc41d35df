# End-to-end cases of the engine test host (see cmake/EngineCase.cmake). They run the product's
# engine; testengine runs the test engine, for what no product command shows yet.
enginehost_case(NAME session SCRIPT session.dat EXPECTED session@D@.expected)
enginehost_case(NAME autotest SCRIPT autotest.dat EXPECTED autotest@D@.expected ARGS --auto-test
    LOGS testCommandLog.txt)
enginehost_case(NAME testengine SCRIPT testengine.dat EXPECTED testengine@D@.expected
    TEST_ENGINE)
enginehost_case(NAME commands SCRIPT commands.dat EXPECTED commands@D@.expected)
enginehost_case(NAME secrets SCRIPT secrets.dat EXPECTED secrets@D@.expected ARGS --auto-test
    LOGS testCommandLog.txt)
enginehost_case(NAME recordsecrets SCRIPT recordsecrets.dat EXPECTED recordsecrets@D@.expected)
enginehost_case(NAME tavilang SCRIPT tavilang.dat EXPECTED tavilang@D@.expected)
enginehost_case(NAME taviautotest SCRIPT taviautotest.dat EXPECTED taviautotest@D@.expected
    ARGS --auto-test)
# Refused lines and the help word at each level of the dispatch: the errors, and the tables
# every command object that could take the word offers.
enginehost_case(NAME refused SCRIPT refused.dat EXPECTED refused@D@.expected)
# Typed lines of many lengths, one after another.
enginehost_case(NAME typedlines SCRIPT typedlines.dat EXPECTED typedlines@D@.expected)
# The same lines read from a data file.
enginehost_case(NAME filelines SCRIPT filelines.dat EXPECTED filelines@D@.expected)
