# "burgers-mohr": the Burgers substance with a Mohr-Coulomb shear yield criterion and a tension
# cut-off.
kelvor_model(CLASS ModelCVisc HEADER modelcvisc.h
    SOURCES modelcvisc.cpp
    TESTS tests/cvisc_test.cpp
)
