# "wipp-salt": crushed salt that densifies under pressure, with the WIPP creep law scaled by
# the fractional density and moduli growing with density.
kelvor_model(CLASS ModelCWipp HEADER modelcwipp.h
    SOURCES modelcwipp.cpp
    TESTS tests/cwipp_test.cpp
)
