# End-to-end cases of the engine test host, one line each (see ../EngineCase.cmake).
enginehost_case(NAME session SCRIPT session.dat EXPECTED session@D@.expected)
enginehost_case(NAME autotest SCRIPT autotest.dat EXPECTED autotest@D@.expected ARGS --auto-test)
