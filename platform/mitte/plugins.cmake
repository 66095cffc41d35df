# mitte area "plugins": the plug-in list base and its registry (PluginList<T> itself is the
# header common/shared/src/pluginlist.h).
list(APPEND MITTE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/pluginlistbase.cpp)
list(APPEND MITTE_PUBLIC foundation loader)
