# "orthotropic" (three-dimensional build only): linear elasticity with three orthogonal
# symmetry directions, on the anisotropic model's stiffness construction.
kelvor_model(CLASS ModelOrthotropic HEADER modelorthotropic.h
    SOURCES modelorthotropic.cpp
    TESTS tests/orthotropic_test.cpp
)
