# "double-yield": strain-softening Mohr-Coulomb with a hardening volumetric cap.
kelvor_model(CLASS ModelDoubleYield HEADER modeldoubleyield.h
    SOURCES modeldoubleyield.cpp
    TESTS tests/doubleyield_test.cpp
)
