# "wipp": elasticity with the steady-state and primary creep rates of the WIPP law for salt.
kelvor_model(CLASS ModelWipp HEADER modelwipp.h
    SOURCES modelwipp.cpp
    TESTS tests/wipp_test.cpp
)
