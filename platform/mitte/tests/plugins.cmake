# Tests of the plug-in list base and PluginList<T>, over the test plug-ins of platform/testmodule.
kelvor_test(NAME mitte_plugins_test DIM
    SOURCES plugins_test.cpp
    LINK mitte ${CMAKE_DL_LIBS}
    LABELS sanitize
)
foreach(dim IN LISTS KELVOR_DIMS)
    add_dependencies(mitte_plugins_test${dim}d testmodule${dim}d)
endforeach()
