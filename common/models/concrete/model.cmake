# "concrete": damage plasticity of concrete with compression and tension softening by fracture
# energy.
kelvor_model(CLASS ModelConcrete HEADER modelconcrete.h
    SOURCES modelconcrete.cpp
    TESTS tests/concrete_test.cpp
)
