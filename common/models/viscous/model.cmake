# "maxwell": the Maxwell viscoelastic substance (a spring and a dashpot in series for the
# deviator, elastic volume change).
kelvor_model(CLASS ModelViscous HEADER modelviscous.h
    SOURCES modelviscous.cpp
    TESTS tests/viscous_test.cpp
)
