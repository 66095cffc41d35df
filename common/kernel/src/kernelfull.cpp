// The engine object: identity, the interface registry, its singletons, start-up and teardown.
#include "kernel/src/kernelfull.h"

#include "kernel/src/factorofsafety.h"
#include "kernel/src/label.h"

#include "kernel/src/buildinfo.h"
#include "kernel/src/commandmodule.h"
#include "kernel/src/docmanager.h"
#include "kernel/src/modulelist.h"
#include "kernel/src/rangeelements.h"
#include "kernel/src/rangelistproject.h"
#include "kernel/src/registration.h"
#include "kernel/src/taviinput.h"
#include "kernel/src/tavioutput.h"
#include "matlawutil/include/modellist.h"
#include "models/registration.h"
#include "module/src/commandlist.h"
#include "module/src/globals.h"
#include "module/src/grouplist.h"
#include "module/src/random.h"
#include "module/src/ident.h"
#include "module/src/kernelsettings.h"
#include "module/src/noticemanager.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"
#include "module/src/solver.h"
#include "module/src/typeregistry.h"
#include "plugshape/include/rangeelementregistry.h"
#include "plugshape/include/rangelist.h"
#include "plugshape/include/udtypelist.h"
#include "pluglists/include/history.h"
#include "pluglists/include/particletrace.h"
#include "pluglists/include/table.h"
#include "shared/src/mail.h"
#include "shared/src/settings.h"
#include "tavi/lang/vm.h"
#include "tavi/src/main.h"
#include "tavi/sym/symbolthing.h"
#include "threadpool/include/threadpool.h"
#include "utility/src/thing.h"

#include "base/src/baseexception.h"

namespace kelvorxd {

// What running scripts need of the engine: polls and input lines through the input bridge,
// command sections through the output bridge.
class KernelFull::TaviHost : public tavi::vm::Host {
public:
    TaviHost(TaviInput& input, TaviOutput& output) : input_(input), output_(output) {}
    void poll() override { input_.poll(); }
    IString sendCommand(const std::vector<kelvor::InputLine>& lines) override
    {
        return output_.sendCommand(lines, false);
    }
    IString getInput(const IString& prompt) override { return input_.getInput(prompt, false); }
    void debug(tavi::IDebug* debugger, const IString& message) override
    {
        input_.debug(debugger, message);
    }

private:
    TaviInput& input_;
    TaviOutput& output_;
};

KernelFull* KernelFull::global_ = nullptr;

KernelFull::KernelFull(kelvor::IKernelInput* input) : Kernel(input)
{
    // Before anything of the engine reads settings: the 2D build keeps its own store.
    shared::Settings::useApplication(buildinfo::engineKey);
    global_ = this;
    ident_ = std::make_unique<Ident>();
    settings_ = std::make_unique<Settings>();
    taviInput_ = std::make_unique<TaviInput>(this);
    taviOutput_ = std::make_unique<TaviOutput>(this);
    taviHost_ = std::make_unique<TaviHost>(*taviInput_, *taviOutput_);
    // The input record is the kernel input's (KernelInput::record()).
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
    // The lists that start-up makes, in reverse order of their making; those not part of this
    // build yet (user-defined data lists, factor-of-safety object, mail object, labels) join
    // here at their places.
    factorOfSafety_.reset();
    modelList_.reset();
    udTensors_.reset();
    udVectors_.reset();
    udScalars_.reset();
    mail_.reset();
    traceList_.reset();
    historyList_.reset();
    rangeRegistry_.reset();
    projectRanges_.reset();
    rangeList_.reset();
    labelList_.reset();
    tableList_.reset();
    random_.reset();
    if (taviMain_) {
        // Scripts can no longer run: nothing is left to run their command sections.
        tavi::vm::setHost(nullptr);
        if (tavi::Main::global_ == taviMain_.get())
            tavi::Main::global_ = nullptr;
        taviMain_.reset();
    }
    // Before the terminal it writes to.
    delete DocManager::global_;
    taviHost_.reset();
    taviOutput_.reset();
    taviInput_.reset();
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

// The services of interfacenames::registrationOrder after the module command object's four,
// in that order. A service that this build does not have yet is registered at its place, marked
// below, by the change that brings it.
void KernelFull::registerInterfaces()
{
    registerService<kelvor::IInputRecord>(&record());
    if (CommandModule* modules = CommandModule::global_)
        registerService<ICommandModule>(modules);
    if (taviMain_)
        registerService<tavi::IMain>(taviMain_.get());
    if (GroupList* groups = GroupList::global_)
        registerService<kelvor::IGroupList>(groups);
    if (historyList_)
        registerService<IHistoryList>(historyList_.get());
    registerService<kelvor::IIdent>(ident_.get());
    registerService<kelvor::IKernel>(this);
    if (labelList_)
        registerService<ILabelList>(labelList_.get());
    if (mail_)
        registerService<shared::IMail>(mail_.get());
    registerService<kelvor::INoticeManager>(noticeManager_.get());
    if (traceList_)
        registerService<IParticleTraceList>(traceList_.get());
    if (random_)
        registerService<kelvor::IRandom>(random_.get());
    if (rangeList_)
        registerService<IRangeList>(rangeList_.get());
    if (projectRanges_)
        registerInterface(interfacenames::rangeListProject,
                          static_cast<void*>(static_cast<IRangeList*>(projectRanges_.get())), true);
    if (rangeRegistry_)
        registerService<IRangeElementRegistry>(rangeRegistry_.get());
    registerService<kelvor::ISettings>(settings_.get());
    if (tableList_)
        registerService<kelvor::ITableList>(tableList_.get());
    if (udScalars_)
        registerService<IUDScalarList>(udScalars_.get());
    if (udVectors_)
        registerService<IUDVectorList>(udVectors_.get());
    if (udTensors_)
        registerService<IUDTensorList>(udTensors_.get());
    if (factorOfSafety_)
        registerService<IFactorOfSafety>(factorOfSafety_.get());
    if (modelList_)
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

namespace {

// The identifiers of the user-defined data types in the type registry.
constexpr uint32_t udScalarType = 1283546072u;
constexpr uint32_t udVectorType = 1283546068u;
constexpr uint32_t udTensorType = 1283546070u;

} // namespace

bool KernelFull::initialize(kelvor::IKernelInput* input, kelvor::IKernelOutput* output)
{
    if (Kernel::initialize(input, output))
        return true;
    try {
        // 2. The documentation database over the engine's terminal (made once, deleted with
        // the engine object), the manual index, then the grammar of the kernel's command
        // families (not read while the manual index is loaded).
        if (!DocManager::global_)
            new DocManager(Terminal::global_);
        addKernelDocumentation();
        for (const QString& name : DocManager::kernelGrammarNames())
            addCommandDocumentation(name);

        // 3. The scripting runtime, with its bridges and the symbols as model objects.
        const Ident* ident = Ident::instance();
        taviMain_ = std::make_unique<tavi::Main>();
        tavi::Main::global_ = taviMain_.get();
        // The runtime keeps the two bridges; the language reaches them through the host
        // installed below.
        taviMain_->initialize(taviInput_.get(), taviOutput_.get(),
                              IString(ident ? ident->getRegistryString() : QString()));
        SymbolContainer::install(*taviMain_->globalRuntime());
        tavi::vm::setHost(taviHost_.get());

        // 4. The runtime follows the cycling state.
        cyclingChangeNotice.connect(taviMain_.get(), &tavi::Main::engineCycling);

        // 5. The shared lists: the random-number generator, then (as they come) the table,
        // label, named-range and project range lists, the range-element registry, the history
        // and particle-trace lists, the mail object and the user-defined scalar, vector and
        // tensor lists; last the constitutive-model list.
        random_ = std::make_unique<Random>();
        tableList_ = std::make_unique<TableList>();
        labelList_ = std::make_unique<LabelList>();
        rangeList_ = std::make_unique<RangeListNamed>();
        projectRanges_ = std::make_unique<RangeListProject>();
        rangeRegistry_ = std::make_unique<RangeElementRegistry>();
        historyList_ = std::make_unique<HistoryList>();
        traceList_ = std::make_unique<ParticleTraceList>();
        mail_ = std::make_unique<shared::Mail>();
        udScalars_ = std::make_unique<UDScalarList>("scalar");
        udVectors_ = std::make_unique<UDVectorList>("vector");
        udTensors_ = std::make_unique<UDTensorList>("tensor");
        modelList_ = std::make_unique<ModelList>();
        ModelList::global_ = modelList_.get();

        // 6. The command objects, each added to the command list as soon as it is built.
        if (CommandList* commands = CommandList::global_)
            registration::addCommands(*commands);
        // The recorded data sample while the model cycles, every getNStep() steps.
        if (Solver* solver = Solver::global_) {
            solver->stepped.connect(historyList_.get(), &HistoryListBase::stepped);
            solver->stepped.connect(traceList_.get(), &ParticleTraceList::stepped);
        }

        // 7. The factor-of-safety object.
        factorOfSafety_ = std::make_unique<FactorOfSafety>();

        // 8. The interfaces.
        registerInterfaces();

        // 9. The scripting libraries.
        registration::registerLibraries();

        // 10-11. The scripting-aware history and particle-trace prototypes join here, with
        // their lists; the range-element prototypes.
        registration::addRangeElements(*rangeRegistry_, this);

        // 12. The mail object.
        mail_->initialize();

        // 13. The modules that the kernel itself needs.
        if (ModuleList* modules = ModuleList::global_) {
            for (const char* name : {"dfn", "geometry", "mpi"}) {
                const auto [module, message, already] = modules->load(IString(name), 0, false);
                (void)already;
                if (!module && term_)
                    term_->warning(1, "{}", message);
            }
        }

        // 14. The user-defined data lists as geometry containers: they join here once the
        // geometry module (its command object) is built.

        // 15. The user-defined data types.
        if (TypeRegistry* types = TypeRegistry::global_) {
            types->registerType(udScalarType, QStringLiteral("User-Defined Scalar"),
                                QStringLiteral("data-scalar"), false);
            types->registerType(udVectorType, QStringLiteral("User-Defined Vector"),
                                QStringLiteral("data-vector"), false);
            types->registerType(udTensorType, QStringLiteral("User-Defined Tensor"),
                                QStringLiteral("data-tensor"), false);
        }

        // 16. The runtime follows the output precision and the cluster configuration.
        if (Globals* globals = Globals::global_) {
            globals->precisionChanged.connect(taviMain_.get(), &tavi::Main::setPrecision);
            globals->clusterChanged.connect(taviMain_.get(), &tavi::Main::mpiConfigured);
        }

        // 17. The constitutive-model prototypes.
        models::registerModels(*modelList_);
        return false;
    } catch (const std::exception& e) {
        return reportInitializeError(&e);
    } catch (...) {
        return reportInitializeError(nullptr);
    }
}

Module* KernelFull::autoLoadModule(const QString& name, uint32_t version)
{
    ModuleList* modules = ModuleList::global_;
    if (!modules) {
        if (term_)
            term_->warning(3, "Module system unavailable.");
        return nullptr;
    }
    const auto [module, message, already] = modules->load(IString(name), version, true);
    (void)already;
    if (module) {
        if (term_)
            term_->information("{}", message);
        return module;
    }
    if (term_)
        term_->warning(3, "{}", message);
    return nullptr;
}

bool KernelFull::preCommandLineArguments(QStringList* arguments)
{
    if (ModuleList* modules = ModuleList::global_)
        modules->preCommandLineArguments(arguments);
    return Kernel::preCommandLineArguments(arguments);
}

bool KernelFull::commandLineArguments(const QStringList& arguments)
{
    if (ModuleList* modules = ModuleList::global_)
        modules->commandLineArguments(arguments);
    return Kernel::commandLineArguments(arguments);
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
    // The label list is cleared here first, once it is part of the engine.
    Kernel::resetModelImplementation(quiet);
    // Here, as it comes: the label list is cleared.
    if (rangeList_)
        rangeList_->clear();
    // The recorded data go with the model; sampling is every 10 steps again.
    if (historyList_) {
        historyList_->removeAll();
        historyList_->setNStep(HistoryListBase::defaultNStep);
    }
    if (traceList_) {
        traceList_->removeAll();
        traceList_->setNStep(ParticleTraceList::defaultNStep);
    }
    if (tableList_)
        tableList_->clear();
    if (labelList_)
        labelList_->clear();
    tavi::Main* main = tavi::Main::global_;
    if (main && !main->stayOnResultsImport()) {
        main->modelResetLambdaCount();
        main->reset();
    }
    if (settings_) {
        settings_->setReadOnly(false);
        settings_->setResultsState(false);
    }
    if (factorOfSafety_)
        factorOfSafety_->resetModel();
    // Every object that held a group membership is gone now.
    if (GroupList* groups = GroupList::global_)
        groups->reset();
    if (noticeManager_)
        noticeManager_->tagAll();
}

void KernelFull::resetProject(bool notify)
{
    Kernel::resetProject(notify);
    if (projectRanges_)
        projectRanges_->clear();
    clearProjectChanged();
}

} // namespace kelvorxd
