# "null": the empty material.
kelvor_model(CLASS ModelNull HEADER modelnull.h
    SOURCES modelnull.cpp
    TESTS tests/null_test.cpp
)
