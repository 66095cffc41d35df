# "elastic": isotropic linear elasticity, the base of most models.
kelvor_model(CLASS ModelElastic HEADER modelelastic.h
    SOURCES modelelastic.cpp
    TESTS tests/elastic_test.cpp
)
