# "mohr-coulomb": elastic, perfectly plastic Mohr-Coulomb with a tension cut-off.
kelvor_model(CLASS ModelMohr HEADER modelmohr.h
    SOURCES modelmohr.cpp
    TESTS tests/mohr_test.cpp
)
