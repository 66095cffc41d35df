# "mohr-coulomb-tension": Mohr-Coulomb with up to three tension cracks per zone (3D only).
kelvor_model(CLASS ModelMohrT HEADER modelmohrt.h
    SOURCES modelmohrt.cpp
    TESTS tests/mohrt_test.cpp
)
