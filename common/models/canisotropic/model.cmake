# "ubiquitous-anisotropic": anisotropic elasticity with a Mohr-Coulomb matrix and a family of
# joints parallel to the plane of isotropy.
kelvor_model(CLASS ModelCanisotropic HEADER modelcanisotropic.h
    SOURCES modelcanisotropic.cpp
    TESTS tests/canisotropic_test.cpp
)
