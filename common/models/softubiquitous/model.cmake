# "softening-ubiquitous": the ubiquitous-joint model with strength tables against the plastic
# strains and optional bilinear envelopes for the solid and the joints.
kelvor_model(CLASS ModelSoftUbiquitous HEADER modelsoftubiquitous.h
    SOURCES modelsoftubiquitous.cpp
    TESTS tests/softubiquitous_test.cpp
)
