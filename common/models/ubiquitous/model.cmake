# "ubiquitous-joint": a Mohr-Coulomb solid with one family of weak planes of their own
# Mohr-Coulomb strength.
kelvor_model(CLASS ModelUbiquitous HEADER modelubiquitous.h
    SOURCES modelubiquitous.cpp
    TESTS tests/ubiquitous_test.cpp
)
