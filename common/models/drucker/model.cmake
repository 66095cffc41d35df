# "drucker-prager": elastic, perfectly plastic Drucker-Prager with a tension cut-off.
kelvor_model(CLASS ModelDrucker HEADER modeldrucker.h
    SOURCES modeldrucker.cpp
    TESTS tests/drucker_test.cpp
)
