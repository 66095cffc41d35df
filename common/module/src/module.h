// Module: what every physics module plug-in implements. A module library's createInstance
// returns one; the module list (ModuleList) files it under getPluginName(), fans the model and
// project hooks out to it, writes and reads its blocks in save, results and project files, and
// ends it through destroy(), never delete. The order of the virtual operations is the binary
// interface with separately built modules: new operations go after the last one.
//
// Every operation but the names and destroy has a default that does nothing (or says "no
// data"), so a module overrides only what it takes part in.
#pragma once

#ifndef KELVOR_DIM
#error "module.h is compiled per dimension"
#endif

#include "shared/src/qstringciless.h"

#include "base/src/extent.h"
#include "base/src/istring.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <map>
#include <string>

namespace kelvor {
class Archive2;
class IProgram;
} // namespace kelvor

namespace kelvorxd {

class IRange;

// The model-state report: entry path to its texts, names compared without regard to case.
using ModelStateMap = std::map<QString, QStringList, kelvor::QStringCILess2>;

class Module {
public:
    virtual IString getName() const = 0;
    virtual QString getPluginName() const = 0;
    // Called once, right after the list accepted the module.
    virtual void setProgram(kelvor::IProgram*) {}
    // Test folders, separated by ";".
    virtual std::string getTestDirectories() const { return std::string(); }
    virtual void modelStateInformation(ModelStateMap&) const {}
    virtual void preResetModel() {}
    virtual void resetModel() {}
    virtual void cleanModel(bool) {}
    virtual void calmModel() {}
    virtual void filterModel(const IRange&) {}
    virtual void preResetProject() {}
    virtual void resetProject() {}
    // The module's part of the model extent; the empty extent when it has none.
    virtual DExtent getExtent() const { return DExtent::nothing(); }
    virtual bool shouldSaveModel() const { return false; }
    virtual void save(kelvor::Archive2&) const {}
    // One call per label of the module's block (the start and finish labels included); true
    // when the label was the module's.
    virtual bool restore(kelvor::Archive2&, uint64_t) { return false; }
    virtual void remap(kelvor::Archive2&) {}
    virtual bool shouldRemap() const { return false; }
    virtual bool shouldSaveProject() const { return false; }
    virtual void saveProject(kelvor::Archive2&) const {}
    // Not called by the list: a project entry is read back through restore.
    virtual bool restoreProject(kelvor::Archive2&, uint64_t) { return false; }
    virtual bool remapProject(kelvor::Archive2&) { return false; }
    // Ends the module inside its own library.
    virtual void destroy() = 0;
    virtual bool commandLineArguments(const QStringList&) { return false; }
    // The module may edit the arguments before the engine handles them.
    virtual bool preCommandLineArguments(QStringList*) { return false; }
    virtual bool shouldSaveResults() const { return false; }

protected:
    Module() = default;
    virtual ~Module() = default;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
};

} // namespace kelvorxd
