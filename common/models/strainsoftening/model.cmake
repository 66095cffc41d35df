# "strain-softening": Mohr-Coulomb whose strength follows tables of accumulated plastic strain.
kelvor_model(CLASS ModelStrainSoftening HEADER modelstrainsoftening.h
    SOURCES modelstrainsoftening.cpp
    TESTS tests/strainsoftening_test.cpp
)
