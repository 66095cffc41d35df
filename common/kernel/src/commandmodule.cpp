#include "kernel/src/commandmodule.h"

#include "kernel/src/kernelfull.h"
#include "kernel/src/modulelist.h"
#include "module/src/cyclelist.h"
#include "module/src/domain.h"
#include "module/src/globals.h"
#include "module/src/parse.h"
#include "module/src/process.h"
#include "module/src/solver.h"
#include "module/src/tavicallback.h"
#include "module/src/terminal.h"

#include "shared/src/archive.h"

#include "base/src/baseexception.h"

#include <cfloat>
#include <climits>

namespace kelvorxd {

namespace {

constexpr const char* persistentSource = "Persistant Commands";

kelvor::InputLine persistentLine(const QString& text, uint32_t number)
{
    kelvor::InputLine line(text, QString::fromLatin1(persistentSource), number, true, false);
    line.newAllowed_ = true;
    line.safeInterruptAllowed_ = true;
    line.undone_ = false;
    return line;
}

[[noreturn]] void notAvailable(const char* what)
{
    throw Exception("{} is not available in this engine yet.", what);
}

} // namespace

struct CommandModule::Private {
    explicit Private(kelvor::IProgram* program) : modules_(program) {}
    Globals globals_;
    Domain domain_;
    ModuleList modules_;
};

CommandModule* CommandModule::global_ = nullptr;

CommandModule::CommandModule(kelvor::IProgram* program)
{
    global_ = this;
    KernelFull* engine = KernelFull::global_;
    if (!program)
        program = engine;
    try {
        p_ = std::make_unique<Private>(program);
        new CycleList();
        new TaviCallList();
        auto* processes = new ProcessList();
        processes->add(new ProcessMechanical());
        processes->add(new ProcessThermal());
        new Solver(program);
        if (engine) {
            engine->registerService<IGlobals>(&p_->globals_);
            engine->registerService<IDomain>(&p_->domain_);
            engine->registerService<IProcessList>(processes);
            engine->registerService<ITaviCallList>(TaviCallList::global_);
        }
        LibraryProcessMechanical::registerAll();
        LibraryProcessThermal::registerAll();
        processes->setReady(true);
    } catch (...) {
        // The destructor will not run: the objects made so far go now.
        destroyOwned();
        throw;
    }
}

CommandModule::~CommandModule()
{
    destroyOwned();
}

void CommandModule::destroyOwned() noexcept
{
    delete ProcessList::global_;
    delete TaviCallList::global_;
    delete Solver::global_;
    delete CycleList::global_;
    p_.reset();
    if (global_ == this)
        global_ = nullptr;
}

QStringList CommandModule::getAllModules() const
{
    return p_->modules_.allNames(false);
}

const IDomain* CommandModule::getIDomain() const
{
    return &p_->domain_;
}

IDomain* CommandModule::getIDomain()
{
    return &p_->domain_;
}

const IGlobals* CommandModule::getIGlobals() const
{
    return &p_->globals_;
}

IGlobals* CommandModule::getIGlobals()
{
    return &p_->globals_;
}

Globals& CommandModule::globals() const
{
    return p_->globals_;
}

Domain& CommandModule::domain() const
{
    return p_->domain_;
}

ModuleList& CommandModule::modules() const
{
    return p_->modules_;
}

const Module* CommandModule::findModule(const QString& name) const
{
    for (const auto& [key, info] : p_->modules_) {
        if (toQString(info.object_->getName()) == name)
            return info.object_;
    }
    return nullptr;
}

Module* CommandModule::findModule(const QString& name)
{
    return const_cast<Module*>(std::as_const(*this).findModule(name));
}

Command::ProcessCode CommandModule::processCommand(Parse& parse)
{
    uint32_t index = 0;
    if (parse.isKeyword("-cycle -step,-solve,-domain", &index) != kelvor::IParse::rcOK)
        return pcBad;
    switch (index) {
    case 1:
        notAvailable("The cycle command");
    case 2:
        notAvailable("The solve command");
    default:
        notAvailable("The domain command");
    }
}

bool CommandModule::listCommand(Parse& parse) const
{
    uint32_t index = 0;
    if (parse.isKeyword("module,domain,globals", &index) != kelvor::IParse::rcOK)
        return false;
    if (parse.hasHelpToken())
        return true;
    notAvailable(index == 1 ? "The module listing" : index == 2 ? "The domain listing"
                                                                 : "The global values listing");
}

bool CommandModule::modelListCommand(Parse& parse) const
{
    if (parse.isKeyword("domain") != kelvor::IParse::rcOK)
        return false;
    if (parse.hasHelpToken())
        return true;
    notAvailable("The domain listing");
}

bool CommandModule::programListCommand(Parse& parse) const
{
    if (parse.isKeyword("module") != kelvor::IParse::rcOK)
        return false;
    if (parse.hasHelpToken())
        return true;
    notAvailable("The module listing");
}

bool CommandModule::modelCommand(Parse& parse)
{
    uint32_t index = 0;
    if (parse.isKeyword("cycle step,deterministic,display,domain,gravity,-maximum-clock,"
                        "-maximum-cycles,precision,solve,timestep,energy,orientation-tracking,"
                        "-largestrain large-strain,-simple-saturation",
                        &index) != kelvor::IParse::rcOK)
        return false;
    Globals& g = p_->globals_;
    switch (index) {
    case 1:
        notAvailable("The cycle command");
    case 2:
        if (parse.isKeyword("default") == kelvor::IParse::rcOK)
            g.setDeterministicDefault(parse.toBool());
        else
            g.setDeterministic(parse.toBool());
        break;
    case 3:
        notAvailable("The display command");
    case 4:
        notAvailable("The domain command");
    case 5:
        notAvailable("The gravity command");
    case 6:
        Solver::global_->setDefaultClockLimit(parse.toDouble(nullptr, 0.0, DBL_MAX));
        break;
    case 7:
        Solver::global_->setDefaultCycleLimit(parse.toUInt(nullptr, 1, UINT_MAX));
        break;
    case 8:
        // Bounded, so that listings keep sane field widths.
        g.setPrecision(parse.toUInt(nullptr, 0, Globals::maxPrecision));
        break;
    case 9:
        notAvailable("The solve command");
    case 10:
        break;
    case 11:
        ProcessList::global_->energyCommand(parse);
        break;
    case 12:
        g.setOrientTracking(parse.toBool());
        break;
    case 13:
        g.setLargeStrain(parse.toBool());
        break;
    case 14:
        g.setSimpleSaturation(parse.toBool());
        break;
    default:
        break;
    }
    return true;
}

bool CommandModule::loadCommand(Parse& parse)
{
    if (parse.isKeyword("module") != kelvor::IParse::rcOK)
        return false;
    const QString name = parse.toString();
    auto [module, message, already] = p_->modules_.load(IString(name.toStdString()), 0, true);
    (void)message;
    (void)already;
    if (module) {
        if (Terminal* term = parse.getTerm())
            term->information("Loaded module %1.", module->getName());
    }
    return true;
}

void CommandModule::preResetModel()
{
    if (Solver* solver = Solver::global_) {
        solver->setDisplayTavi(TaviCallback(nullptr));
        solver->setDisplayHist(nullptr);
    }
}

void CommandModule::resetModel()
{
    p_->globals_.reset();
    p_->domain_.reset();
    if (Solver* solver = Solver::global_)
        solver->reset();
}

QList<kelvor::InputLine> CommandModule::persistantCommand()
{
    const Globals& g = p_->globals_;
    return {persistentLine(QStringLiteral("model deterministic %1")
                               .arg(g.getDeterministicDefault() ? "on" : "off"),
                           1),
            persistentLine(QStringLiteral("model precision %1").arg(g.getPrecisionDefault()), 2)};
}

void CommandModule::save(kelvor::Archive2& a) const
{
    a.saveObj("Globals", p_->globals_);
    a.saveObj("Domain", p_->domain_);
}

bool CommandModule::restore(kelvor::Archive2& a, uint64_t label)
{
    Command::restore(a, label);
    if (label == kelvor::Label("Globals").encode_)
        return a.restoreObj(p_->globals_);
    if (label == kelvor::Label("Domain").encode_)
        return a.restoreObj(p_->domain_);
    return false;
}

void CommandModule::remap(kelvor::Archive2& a)
{
    Command::remap(a);
    p_->globals_.remap(a);
    p_->domain_.remap(a);
}

} // namespace kelvorxd
