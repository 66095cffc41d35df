// ModuleList (ModuleList::global_): the loaded physics module plug-ins, a plug-in list of kind
// "module3d" ("module2d" in the 2D build), version 9, whose module libraries are named
// lib<name>module<D>d009.so. It hands each accepted module the program and passes its test
// folders to the kernel, fans the model and project hooks out to every module, and carries
// each module's data in the save, results and project files. Every walk over the modules is in
// case-insensitive order of their names, never in load order.
//
// Save block: one object per module with data for the archive (shouldSaveResults for a results
// file, shouldSaveModel otherwise), labelled with the module's name. Project entry: "Modules",
// an array of objects {"Name": the module's name, "Entry": its project data}.
#pragma once

#include "module/src/module.h"

#include "shared/src/pluginlist.h"

#include "base/src/extent.h"
#include "base/src/spinlock.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

namespace kelvor {
class Archive2;
class IProgram;
} // namespace kelvor

namespace kelvorxd {

class IRange;

class ModuleList : public kelvor::PluginList<Module> {
public:
    static constexpr uint32_t moduleVersion = 9;

    explicit ModuleList(kelvor::IProgram* program);
    ~ModuleList() override;

    static ModuleList* global_;

    // Accepts the module unless one of the same name (any case) is loaded (then the new one
    // is destroyed and the result is null); an accepted module gets setProgram and gives its
    // test folders to the kernel.
    Module* add(Module* module, uint32_t version, const QString& file, bool plugin) override;

    virtual void preResetModel();
    virtual void resetModel();
    virtual void cleanModel(bool all);
    virtual void calmModel();
    virtual void filterModel(const IRange& range);
    virtual void preResetProject();
    virtual void resetProject();
    // The union of the modules' extents; the empty extent (+max, -max) without any.
    virtual DExtent getExtent() const;
    virtual void save(kelvor::Archive2& archive) const;
    virtual bool restore(kelvor::Archive2& archive, uint64_t label);
    virtual void remap(kelvor::Archive2& archive);
    virtual void saveProject(kelvor::Archive2& archive) const;
    // True exactly for the label "Modules", which it reads.
    virtual bool restoreProject(kelvor::Archive2& archive, uint64_t label);
    virtual void remapProject(kelvor::Archive2& archive);
    // Offer the arguments to every module; false.
    virtual bool commandLineArguments(const QStringList& arguments);
    virtual bool preCommandLineArguments(QStringList* arguments);
    // Each module's part of the model-state report, under the report's lock.
    virtual void modelStateInformation(ModelStateMap& info) const;

private:
    // Restores one module's object from the archive.
    static void restoreModule(kelvor::Archive2& archive, Module& module);

    mutable SpinLock locker_;
    kelvor::IProgram* prog_;
};

} // namespace kelvorxd
