# "columnar-basalt": an elastic Mohr-Coulomb matrix crossed by up to four joint sets in series,
# with joint creep and joint softening (3D only).
kelvor_model(CLASS ModelComba HEADER modelcomba.h
    SOURCES modelcomba.cpp
    TESTS tests/comba_test.cpp
)
