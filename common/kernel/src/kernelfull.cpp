// The engine object: identity, the interface registry, its singletons, start-up and teardown.
#include "kernel/src/kernelfull.h"

#include "kernel/src/buildinfo.h"
#include "kernel/src/commandmodule.h"
#include "kernel/src/docmanager.h"
#include "kernel/src/registration.h"
#include "matlawutil/include/modellist.h"
#include "models/registration.h"
#include "module/src/commandlist.h"
#include "module/src/globals.h"
#include "module/src/random.h"
#include "module/src/ident.h"
#include "module/src/kernelsettings.h"
#include "module/src/noticemanager.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"
#include "shared/src/settings.h"
#include "threadpool/include/threadpool.h"
#include "utility/src/thing.h"

#include "base/src/baseexception.h"

namespace kelvorxd {

KernelFull* KernelFull::global_ = nullptr;

KernelFull::KernelFull(kelvor::IKernelInput* input) : Kernel(input)
{
    // Before anything of the engine reads settings: the 2D build keeps its own store.
    shared::Settings::useApplication(buildinfo::engineKey);
    global_ = this;
    ident_ = std::make_unique<Ident>();
    settings_ = std::make_unique<Settings>();
    noticeManager_ = std::make_unique<NoticeManager>();
    // Claiming a pool creates the process's thread pool.
    kelvor::ThreadPool::returnPool(kelvor::ThreadPool::claimPool());
}

KernelFull::~KernelFull()
{
    // A hook that fails while the engine goes cannot stop it going.
    try {
        reset_(nullptr, nullptr);
        Kernel::resetModel(true);
    } catch (...) {
    }
    try {
        resetProject(false);
    } catch (...) {
    }
    kelvor::ThreadPool::deleteAll();
    modelList_.reset();
    random_.reset();
    // Before the terminal it writes to.
    delete DocManager::global_;
    noticeManager_.reset();
    settings_.reset();
    ident_.reset();
    if (global_ == this)
        global_ = nullptr;
}

void KernelFull::destroy()
{
    delete this;
}

// Identity.

IString KernelFull::getName() const
{
    return IString(ident_->getName());
}

uint32_t KernelFull::getCodeVersion() const
{
    return ident_->getCodeVersion();
}

uint32_t KernelFull::getUpdateVersion() const
{
    return buildinfo::minorVersion;
}

kelvor::IKernelInput* KernelFull::getIKernelInput() const
{
    return KernelInput::getIKernelInput();
}

uint64_t KernelFull::getStep() const
{
    // The cycle count of the model-wide values; without them no cycle has run.
    return Globals::global_ ? Globals::global_->totalCycles() : 0;
}

DExtent3 KernelFull::getModelExtent() const
{
    DExtent3 extent = DExtent3::nothing();
    auto widen = [&extent](const DExtent& e) {
#if KELVOR_DIM == 3
        extent.expandToInclude(e);
#else
        extent.expandToInclude(DExtent3(DVect3(e.tx1_, e.ty1_, 0.0), DVect3(e.tx2_, e.ty2_, 0.0)));
#endif
    };
    if (const CommandList* commands = CommandList::global_) {
        for (const Command* command : *commands)
            widen(command->getExtent());
    }
    const DExtent3 modules = getExtent();
#if KELVOR_DIM == 3
    extent.expandToInclude(modules);
#else
    widen(DExtent(DVect2(modules.tx1_, modules.ty1_), DVect2(modules.tx2_, modules.ty2_)));
#endif
    return extent;
}

bool KernelFull::isModelMapped() const
{
    return kelvor::Thing::isMapped();
}

uint8_t KernelFull::getDimension() const
{
    return buildinfo::dimension;
}

// The interface registry.

void* KernelFull::findInterface(const QString& name)
{
    return interfaceMap_.value(name, nullptr);
}

const void* KernelFull::findInterface(const QString& name) const
{
    return interfaceMap_.value(name, nullptr);
}

void KernelFull::registerInterface(const QString& name, void* object, bool check)
{
    if (findInterface(name)) {
        if (check)
            throw Exception("Interface name \"%1\" is already registered.", name);
        return;
    }
    interfaceMap_.insert(name, object);
    registrationOrder_.append(name);
}

QStringList KernelFull::getRegisteredInterfaceNames() const
{
    return interfaceMap_.keys();
}

// The services of the documented order that this build has; the others are registered here
// in their places as they come into existence (the first four by the module command object).
void KernelFull::registerInterfaces()
{
    registerService<kelvor::IInputRecord>(&record());
    if (CommandModule* modules = CommandModule::global_)
        registerService<ICommandModule>(modules);
    registerService<kelvor::IIdent>(ident_.get());
    registerService<kelvor::IKernel>(this);
    registerService<kelvor::INoticeManager>(noticeManager_.get());
    if (random_)
        registerService<kelvor::IRandom>(random_.get());
    registerService<kelvor::ISettings>(settings_.get());
    registerService<kelvor::IModelList>(modelList_.get());
}

// The program's project requests, passed on to it.

QString KernelFull::saveProject(const QString& path, bool isInteractive, bool isAutoSave)
{
    return KernelInput::saveProject(path, isInteractive, isAutoSave);
}

QString KernelFull::restoreProject(const QString& path, bool isInteractive, const QString& doc)
{
    return KernelInput::restoreProject(path, isInteractive, doc);
}

// Start-up.

bool KernelFull::initialize(kelvor::IKernelInput* input, kelvor::IKernelOutput* output)
{
    if (Kernel::initialize(input, output))
        return true;
    try {
        // 2. The documentation database over the engine's terminal (made once, deleted with
        // the engine object), then the grammar of the kernel's command families.
        if (!DocManager::global_)
            new DocManager(Terminal::global_);
        for (const QString& name : DocManager::kernelGrammarNames())
            addCommandDocumentation(name);
        // The lists, then the command objects (each added as soon as it is built), the
        // interfaces, the scripting libraries, and last the model prototypes.
        modelList_ = std::make_unique<ModelList>();
        ModelList::global_ = modelList_.get();
        random_ = std::make_unique<Random>();
        if (CommandList* commands = CommandList::global_)
            registration::addCommands(*commands);
        registerInterfaces();
        registration::registerLibraries();
        models::registerModels(*modelList_);
        return false;
    } catch (const std::exception& e) {
        return reportInitializeError(&e);
    } catch (...) {
        return reportInitializeError(nullptr);
    }
}

Parse* KernelFull::createParseObject(InputStack* stack)
{
    return new ParseTavi(stack);
}

// Model hooks.

void KernelFull::resetModel(bool quiet)
{
    reset_(nullptr, nullptr);
    Kernel::resetModel(quiet);
}

void KernelFull::resetModelImplementation(bool quiet)
{
    Kernel::resetModelImplementation(quiet);
    if (settings_) {
        settings_->setReadOnly(false);
        settings_->setResultsState(false);
    }
    if (noticeManager_)
        noticeManager_->tagAll();
}

void KernelFull::resetProject(bool notify)
{
    Kernel::resetProject(notify);
    clearProjectChanged();
}

} // namespace kelvorxd
