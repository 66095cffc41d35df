# "power-mohr": the two-law power creep of "power" followed by the Mohr-Coulomb returns.
kelvor_model(CLASS ModelCPow HEADER modelcpow.h
    SOURCES modelcpow.cpp
    TESTS tests/cpow_test.cpp
)
