# "von-mises": von Mises plasticity with linear kinematic hardening.
kelvor_model(CLASS ModelVonMises HEADER modelvonmises.h
    SOURCES modelvonmises.cpp
    TESTS tests/vonmises_test.cpp
)
