# "anisotropic": transversely isotropic linear elasticity about the weak plane; the base of
# "orthotropic" and "ubiquitous-anisotropic".
kelvor_model(CLASS ModelAnisotropic HEADER modelanisotropic.h
    SOURCES modelanisotropic.cpp
    TESTS tests/anisotropic_test.cpp
)
