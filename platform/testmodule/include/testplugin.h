// The object class of the test plug-ins: what a plug-in list needs of its objects (a name and
// a destroy operation), and nothing else. Each test plug-in library creates one per
// createInstance call.
#pragma once

#include <QString>

namespace testmodule {

class TestPlugin {
public:
    // The name the plug-in list files the object under.
    virtual QString getPluginName() const = 0;
    // Ends the object inside its own library.
    virtual void destroy() = 0;

protected:
    virtual ~TestPlugin() = default;
};

// Exported besides the loader's entry points: the number of objects of this library that are
// alive (created and not yet destroyed), so that tests can see what a list destroyed.
using LiveObjectsFunc = int (*)();

} // namespace testmodule
