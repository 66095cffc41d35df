# "qedra": a rock-mass model whose Mohr-Coulomb strength is fitted to a softening Hoek-Brown
# envelope at the zone's confinement, with bulking and ubiquitous joints (3D only).
kelvor_model(CLASS ModelQEDRA HEADER modelqedra.h
    SOURCES modelqedra.cpp
    TESTS tests/qedra_test.cpp
)
