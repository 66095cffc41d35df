# "wipp-drucker": the WIPP creep law solved together with Drucker-Prager shear yielding and a
# tension cut-off on the mean stress.
kelvor_model(CLASS ModelPWipp HEADER modelpwipp.h
    SOURCES modelpwipp.cpp
    TESTS tests/pwipp_test.cpp
)
