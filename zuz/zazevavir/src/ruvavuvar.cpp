// The product's engine object.
#include "zazevavir/src/ruvavuvar.h"

#include "kernel/interface/ikernelinput.h"
#include "kernel/src/buildinfo.h"
#include "kernel/src/modulelist.h"
#include "module/src/ident.h"
#include "module/src/process.h"
#include "module/src/terminal.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <dlfcn.h>

namespace zazevavir {

namespace {

// Loads one physics module for start-up. One that does not load is reported (the load's
// message as a prompt notice, then as a warning of level 1) and start-up goes on; a module
// that loads is not reported.
void loadModule(const QString& name)
{
    kelvorxd::ModuleList* modules = kelvorxd::ModuleList::global_;
    if (!modules)
        return;
    const auto [module, message, already] = modules->load(IString(name), 0, false);
    (void)already;
    if (module)
        return;
    if (kelvorxd::Terminal* term = kelvorxd::Terminal::global_) {
        term->promptNotice(QString::fromStdString(message));
        term->warning(1, "{}", message);
    }
}

// The physics modules in their order of loading; the 2D build has no "dfnzone", "body",
// "joxconvert", "ccfd", "wallsel", "ballzone", "block", "blocksel", "ccfdpython", "selpython",
// "dfnpython" or "blockpython".
#if KELVOR_DIM == 3
constexpr const char* physicsModuleNames[] = {"contact",
                                              "zone",
                                              "extruder",
                                              "jox",
                                              "joxthermal",
                                              "rblock",
                                              "contactjoxrblock",
                                              "rblockthermal",
                                              "wallzone",
                                              "joxmpi",
                                              "zuz",
                                              "sel",
                                              "zonesel",
                                              "mpmsel",
                                              "dfnzone",
                                              "body",
                                              "joxconvert",
                                              "ccfd",
                                              "wallsel",
                                              "ballzone",
                                              "block",
                                              "blocksel",
                                              "joxsel",
                                              "rblocksel",
                                              "python",
                                              "joxpython",
                                              "joxthermalpython",
                                              "rblockpython",
                                              "zonepython",
                                              "ccfdpython",
                                              "selpython",
                                              "dfnpython",
                                              "blockpython"};
#else
constexpr const char* physicsModuleNames[] = {
    "contact",          "zone",          "extruder",  "jox",       "joxthermal", "rblock",
    "contactjoxrblock", "rblockthermal", "wallzone",  "joxmpi",    "zuz",        "sel",
    "zonesel",          "mpmsel",        "joxsel",    "rblocksel", "python",     "joxpython",
    "joxthermalpython", "rblockpython",  "zonepython"};
#endif

} // namespace

const QStringList& RuvavuVAR::physicsModules()
{
    static const QStringList names = [] {
        QStringList list;
        for (const char* name : physicsModuleNames)
            list << QString::fromLatin1(name);
        return list;
    }();
    return names;
}

QString RuvavuVAR::pythonRuntime() const
{
    return QStringLiteral(KELVOR_PYTHON_RUNTIME);
}

RuvavuVAR* RuvavuVAR::global_ = nullptr;

RuvavuVAR::RuvavuVAR()
{
    global_ = this;
}

RuvavuVAR::~RuvavuVAR()
{
    allowPolling(false);
    // A hook that fails while the engine goes cannot stop it going.
    try {
        KernelFull::resetModel(true);
    } catch (...) {
    }
    if (global_ == this)
        global_ = nullptr;
}

uint64_t RuvavuVAR::getStep() const
{
    return KernelFull::getStep();
}

bool RuvavuVAR::initialize(kelvor::IKernelInput* input, kelvor::IKernelOutput* output)
{
    kelvorxd::Ident* ident = kelvorxd::Ident::instance();
    ident->initVersion(kelvorxd::buildinfo::majorVersion);
    ident->setRelease(1);
    ident->setName(QString::fromLatin1(kelvorxd::buildinfo::engineName));
    ident->setPrompt(QString::fromLatin1(kelvorxd::buildinfo::enginePrompt));
    ident->setThirdName(QString::fromLatin1(kelvorxd::buildinfo::engineName));
    if (KernelFull::initialize(input, output))
        return true;
    try {
        if (kelvorxd::ProcessList* processes = kelvorxd::ProcessList::global_)
            processes->setReady(true);
        // The Python modules need the runtime's symbols in the process. The handle is not
        // kept: the runtime stays for the process's life. A missing runtime is not reported
        // here; the Python modules then fail to load and are warned about below.
        (void)dlopen(pythonRuntime().toUtf8().constData(), RTLD_LAZY | RTLD_GLOBAL);
        for (const QString& name : physicsModules())
            loadModule(name);
        resetModel(true);
        processPersistantCommands();
        return false;
    } catch (const std::exception& e) {
        return reportInitializeError(&e);
    } catch (...) {
        return reportInitializeError(nullptr);
    }
}

bool RuvavuVAR::commandLineArguments(const QStringList& arguments)
{
    return Kernel::commandLineArguments(arguments);
}

void RuvavuVAR::resetProject(bool notify)
{
    KernelFull::resetProject(notify);
    clearProjectChanged();
}

QStringList RuvavuVAR::getProjectMasterFileNames()
{
    const QStringList program = KernelFull::getProjectMasterFileNames();
    kelvor::IKernelInput* input = getIKernelInput();
    if (!input)
        return program;
    const QString folder = QFileInfo(input->getProjectPath()).absolutePath();
    const QStringList found =
        QDir(folder).entryList(QStringList{QStringLiteral("master-private.*dat")}, QDir::Files,
                               QDir::Name | QDir::IgnoreCase);
    if (found.isEmpty())
        return program;
    return QStringList{found.front()};
}

} // namespace zazevavir
