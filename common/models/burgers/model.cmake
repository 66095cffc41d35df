# "burgers": the Burgers viscoelastic substance (a Kelvin and a Maxwell element in series for
# the deviator, elastic volume change).
kelvor_model(CLASS ModelBurger HEADER modelburger.h
    SOURCES modelburger.cpp
    TESTS tests/burger_test.cpp
)
