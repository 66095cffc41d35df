# "hoek-brown": the generalized Hoek-Brown criterion through its tangent Mohr-Coulomb line.
kelvor_model(CLASS ModelHoek HEADER modelhoek.h
    SOURCES modelhoek.cpp
    TESTS tests/hoek_test.cpp
)
