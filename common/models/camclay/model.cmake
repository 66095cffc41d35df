# "modified-cam-clay": critical-state plasticity with pressure-dependent moduli and hardening of
# the preconsolidation pressure.
kelvor_model(CLASS ModelCamClay HEADER modelcamclay.h
    SOURCES modelcamclay.cpp
    TESTS tests/camclay_test.cpp
)
