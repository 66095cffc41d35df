# The module layer's command object: the model-wide objects, the module list and the module
# layer's single-value model keywords.
kelvor_command(CLASS CommandModule HEADER commandmodule.h ORDER 10
    SOURCES commandmodule.cpp
)
