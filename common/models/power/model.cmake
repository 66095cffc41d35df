# "power": elasticity with a deviatoric creep rate of two power laws of the equivalent stress.
kelvor_model(CLASS ModelPower HEADER modelpower.h
    SOURCES modelpower.cpp
    TESTS tests/power_test.cpp
)
