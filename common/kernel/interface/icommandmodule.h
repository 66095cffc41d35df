// ICommandModule: the module layer's command object as the program sees it: the loaded module
// plug-ins, the domain and the global values.
#pragma once

#ifndef KELVOR_DIM
#error "icommandmodule.h is compiled per dimension"
#endif

#include <QtCore/QStringList>

namespace kelvorxd {

class IDomain;
class IGlobals;

class ICommandModule {
public:
    // The names of all loaded modules, in the module list's order.
    virtual QStringList getAllModules() const = 0;
    virtual const IDomain* getIDomain() const = 0;
    virtual IDomain* getIDomain() = 0;
    virtual const IGlobals* getIGlobals() const = 0;
    virtual IGlobals* getIGlobals() = 0;

protected:
    ~ICommandModule() = default;
};

} // namespace kelvorxd
