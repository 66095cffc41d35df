/*
 * Keeps the loaded modules and passes each model and project event on to them in the list's own
 * order. Modules enter through add(), which gives them the program pointer set at construction. A
 * model archive stores each module under a label encoded from its name, and restore() finds the
 * module by encoding the names again. A project archive instead holds a "Modules" array of name
 * and entry pairs, which restoreProject() looks up by name.
 */
#include "kernel/src/modulelist.h"

#include "module/src/kernelbase.h"

#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"

#include "base/src/orientation.h"
#include "base/src/vect.h"

#include <QtCore/QMetaType>

#include <mutex>
#include <string>
#include <vector>

// The macro specialises a Qt template, so it has to stand outside the namespace and before the
// registrations of DExtent below.
Q_DECLARE_METATYPE(DExtent)

namespace kelvorxd {

namespace {

#if KELVOR_DIM == 3
// Passed to the plugin list as the kind of plugin it handles, with a separate value for each
// dimension.
constexpr const char* moduleKind = "module3d";
#else
constexpr const char* moduleKind = "module2d";
#endif

// An alias of a known element type, registering the element's own name first.
template <typename T> void alias(const char* own, const char* name)
{
    qRegisterMetaType<T>(own);
    qRegisterMetaType<T>(name);
}

// The short names follow the build: "DVect" is bound to DVect3 in 3D and to DVect2 in 2D. Code
// that looks a type up by its short name thus gets the one for its own dimension.
void registerMetaTypes()
{
#if KELVOR_DIM == 3
    alias<DVect3>("DVect3", "DVect");
    alias<IVect3>("IVect3", "IVect");
    alias<UVect3>("UVect3", "UVect");
    alias<FVect3>("FVect3", "FVect");
    qRegisterMetaType<DExtent>("DExtent");
    alias<DAVect3>("DAVect3", "DAVect");
    alias<Orientation3>("Orientation3", "Orientation");
#else
    alias<DVect2>("DVect2", "DVect");
    alias<IVect2>("IVect2", "IVect");
    alias<UVect2>("UVect2", "UVect");
    alias<FVect2>("FVect2", "FVect");
    qRegisterMetaType<DExtent>("DExtent");
    alias<DAVect2>("DAVect2", "DAVect");
    alias<Orientation2>("Orientation2", "Orientation");
#endif
    qRegisterMetaType<std::vector<DVect>>("vecDVect");
    qRegisterMetaType<std::vector<IVect>>("vecIVect");
    qRegisterMetaType<std::vector<UVect>>("vecUVect");
    qRegisterMetaType<std::vector<FVect>>("vecFVect");
    qRegisterMetaType<std::vector<DExtent>>("vecDExtent");
    qRegisterMetaType<std::vector<DAVect>>("vecDAVect");
    qRegisterMetaType<std::vector<Orientation>>("vecOrientation");
}

// Owns the characters that label() points into, so an instance must outlive the use of its label.
// save() keeps it in a local variable for that reason.
struct ModuleLabel {
    std::string text;
    kelvor::Label label() const
    {
        return kelvor::Label(kelvor::runtime_encode(text), text.c_str());
    }
};

// Both save() and restore() build their text here. Changing the conversion on one side only would
// make saved modules impossible to find.
ModuleLabel labelOf(const Module& module)
{
    return ModuleLabel{toQString(module.getName()).toLatin1().toStdString()};
}

// The record type of one "Modules" element.
struct ProjectEntry {};

} // namespace

ModuleList* ModuleList::global_ = nullptr;

ModuleList::ModuleList(kelvor::IProgram* program)
    : PluginList<Module>(moduleVersion, moduleKind, true, false), prog_(program)
{
    // Done before the list becomes reachable through global_, so whoever finds the list there also
    // finds the types registered.
    registerMetaTypes();
    global_ = this;
}

ModuleList::~ModuleList()
{
    if (global_ == this)
        global_ = nullptr;
}

Module* ModuleList::add(Module* module, uint32_t version, const QString& file, bool plugin)
{
    // The module counts as added only if the base list answers the same pointer. On any other
    // answer, or for a null module, none of the setup below runs and the caller gets null.
    if (PluginList<Module>::add(module, version, file, plugin) != module || !module)
        return nullptr;
    module->setProgram(prog_);
    // The kernel may not exist yet; the module is still added, but its test directories are not
    // passed on.
    if (KernelBase* kernel = KernelBase::instance())
        kernel->addTestDirectory(module->getTestDirectories());
    return module;
}

void ModuleList::preResetModel()
{
    for (const auto& [name, info] : *this)
        info.object_->preResetModel();
}

void ModuleList::resetModel()
{
    for (const auto& [name, info] : *this)
        info.object_->resetModel();
}

// The flag goes to each module unchanged; what it covers is left to the module.
void ModuleList::cleanModel(bool all)
{
    for (const auto& [name, info] : *this)
        info.object_->cleanModel(all);
}

void ModuleList::calmModel()
{
    for (const auto& [name, info] : *this)
        info.object_->calmModel();
}

void ModuleList::filterModel(const IRange& range)
{
    for (const auto& [name, info] : *this)
        info.object_->filterModel(range);
}

void ModuleList::preResetProject()
{
    for (const auto& [name, info] : *this)
        info.object_->preResetProject();
}

void ModuleList::resetProject()
{
    for (const auto& [name, info] : *this)
        info.object_->resetProject();
}

DExtent ModuleList::getExtent() const
{
    // The start value is also the answer when the list has no modules. Each module then widens it:
    // x ranges of 0 to 2 and -1 to 1 combine to -1 to 2.
    DExtent extent = DExtent::nothing();
    for (const auto& [name, info] : *this) {
        const DExtent e = info.object_->getExtent();
        extent.tx1_ = std::min(extent.tx1_, e.tx1_);
        extent.tx2_ = std::max(extent.tx2_, e.tx2_);
        extent.ty1_ = std::min(extent.ty1_, e.ty1_);
        extent.ty2_ = std::max(extent.ty2_, e.ty2_);
#if KELVOR_DIM == 3
        extent.tz1_ = std::min(extent.tz1_, e.tz1_);
        extent.tz2_ = std::max(extent.tz2_, e.tz2_);
#endif
    }
    return extent;
}

void ModuleList::save(kelvor::Archive2& a) const
{
    // The archive's target selects which question the module is asked, results or full model. Both
    // kinds then go through the same Module::save().
    const bool results = a.target() == kelvor::Archive2::Results;
    for (const auto& [name, info] : *this) {
        const Module& module = *info.object_;
        if (results ? !module.shouldSaveResults() : !module.shouldSaveModel())
            continue;
        const ModuleLabel label = labelOf(module);
        a.saveObjFunc(label.label(), [&module](kelvor::Archive2& archive) { module.save(archive); },
                      typeid(module));
    }
}

// Shared by the model and project paths, so Module::restore() is handed the labels of both kinds
// of record.
void ModuleList::restoreModule(kelvor::Archive2& a, Module& module)
{
    a.restoreObjFunc(
        [&module](kelvor::Archive2& archive, uint64_t label) { return module.restore(archive, label); });
}

bool ModuleList::restore(kelvor::Archive2& a, uint64_t label)
{
    // The archive's start and finish marks name no module, so they are turned away before the
    // search and cause no warning.
    if (label == kelvor::Archive2::start_ || label == kelvor::Archive2::finish_)
        return false;
    for (const auto& [name, info] : *this) {
        // Labels can be compared only in encoded form, so each name is encoded afresh until one
        // matches.
        if (kelvor::runtime_encode(labelOf(*info.object_).text) == label) {
            restoreModule(a, *info.object_);
            return true;
        }
    }
    // A saved module that isn't loaded gives a warning and a false, not an exception.
    a.warning("Failed to find Module plugin {}", kelvor::runtime_decode(label));
    return false;
}

void ModuleList::remap(kelvor::Archive2& a)
{
    for (const auto& [name, info] : *this) {
        // Modules can opt out of this pass; remapProject() asks no such question and calls them
        // all.
        if (info.object_->shouldRemap())
            info.object_->remap(a);
    }
}

void ModuleList::saveProject(kelvor::Archive2& a) const
{
    // Gathered first because the array record needs its element count before the first element is
    // written.
    std::vector<const Module*> saving;
    for (const auto& [name, info] : *this) {
        if (info.object_->shouldSaveProject())
            saving.push_back(info.object_);
    }
    a.saveLabel("Modules");
    a.addDivider();
    {
        // The inner block destroys the array object before addCount() runs, so the array is closed
        // by then.
        kelvor::Archive2::ArraySave array(a, saving.size(), kelvor::Archive2::Type::Object,
                                          kelvor::Archive2::Auto);
        for (const Module* module : saving) {
            a.saveObjFunc(kelvor::Label(),
                          [module](kelvor::Archive2& archive) {
                              // The name must come before the entry: on reading, the entry is
                              // handed to the module that the name has already selected.
                              archive.save("Name", toQString(module->getName()));
                              archive.saveObjFunc(
                                  "Entry",
                                  [module](kelvor::Archive2& entry) { module->saveProject(entry); },
                                  typeid(*module));
                          },
                          typeid(ProjectEntry));
        }
    }
    a.addCount();
}

bool ModuleList::restoreProject(kelvor::Archive2& a, uint64_t label)
{
    if (label != kelvor::Label("Modules").encode_)
        return false;
    a.startArrayRestore();
    while (a.checkArray()) {
        // Reset for each element. Otherwise an element with an unknown name would load its entry
        // into the module of the element before it.
        Module* current = nullptr;
        a.restoreObjFunc([this, &current](kelvor::Archive2& archive, uint64_t l) {
            if (l == kelvor::Label("Name").encode_) {
                QString name;
                archive.restore(name);
                // An unknown name leaves current null, which makes the entry that follows be
                // skipped. The answer is still true, because the name itself has been read.
                current = find(name);
                if (!current)
                    archive.warning("Failed to find module {}.", name.toStdString());
                return true;
            }
            if (l == kelvor::Label("Entry").encode_) {
                if (!current)
                    return false; // skipped by the reader
                restoreModule(archive, *current);
                return true;
            }
            return false;
        });
    }
    // The label was handled even if some elements named modules that are not loaded.
    return true;
}

void ModuleList::remapProject(kelvor::Archive2& a)
{
    for (const auto& [name, info] : *this)
        info.object_->remapProject(a);
}

bool ModuleList::commandLineArguments(const QStringList& arguments)
{
    // Modules see the arguments but can't claim them: the answer is false whatever they do, and no
    // module stops the others from being called.
    for (const auto& [name, info] : *this)
        info.object_->commandLineArguments(arguments);
    return false;
}

bool ModuleList::preCommandLineArguments(QStringList* arguments)
{
    // All modules receive the same list by pointer, so a change made by one is seen by those after
    // it and by the caller.
    for (const auto& [name, info] : *this)
        info.object_->preCommandLineArguments(arguments);
    return false;
}

} // namespace kelvorxd
