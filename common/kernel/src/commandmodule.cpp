/*
 * Holds the model's global values, domain and module list, creates the solver, process list and
 * callback lists, and turns input words into calls on them. The dispatchers match a keyword table
 * and use the one-based index of the match to pick a handler; the listing methods print the same
 * state. A solve gathers its limits in the solver and its targets in a local list, then passes
 * both to Solver::solve. The constructor must have succeeded before a command runs, since the
 * handlers work through p_ and the global solver and process list. Saving, restoring and resetting
 * cover the globals and the domain, not the module list.
 */
#include "kernel/src/commandmodule.h"

#include "kernel/src/addtavicalls.h"
#include "kernel/src/historytavi.h"
#include "kernel/src/kernelfull.h"
#include "kernel/src/modulelibrary.h"
#include "kernel/src/modulelist.h"
#include "module/src/cyclelist.h"
#include "module/src/domain.h"
#include "module/src/format.h"
#include "module/src/globals.h"
#include "module/src/parse.h"
#include "module/src/process.h"
#include "module/src/solver.h"
#include "module/src/tavicallback.h"
#include "module/src/terminal.h"

#include "shared/src/archive.h"
#include "utility/src/poll.h"
#include "utility/src/textstream.h"

#include "base/src/baseexception.h"

#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <utility>

namespace kelvorxd {

namespace {

constexpr const char* persistentSource = "Persistant Commands";

// Builds an input line that names the persistent commands as its source, so its number is the
// position in that list, not in a file.
kelvor::InputLine persistentLine(const QString& text, uint32_t number)
{
    kelvor::InputLine line(text, QString::fromLatin1(persistentSource), number, true, false);
    line.newAllowed_ = true;
    line.safeInterruptAllowed_ = true;
    line.undone_ = false;
    return line;
}

using RC = kelvor::IParse::RetCode;
using kelvor::IParse;

// Turns a missing solver into an exception instead of a null dereference. The reset methods test
// Solver::global_ themselves, because they have to work without one.
Solver& solver()
{
    if (!Solver::global_)
        throw Exception("There is no solver.");
    return *Solver::global_;
}

ProcessList& processList()
{
    if (!ProcessList::global_)
        throw Exception("There is no process list.");
    return *ProcessList::global_;
}

// The limit the solve command gives when it has no target and the solver no limit.
const QVariant& defaultRatio()
{
    static const QVariant ratio(1e-05);
    return ratio;
}

// The domain keywords of the build: extent, condition, strain-rate, tolerance, then one
// keyword per strain-rate element.
#if KELVOR_DIM == 2
constexpr const char* domainTable =
    "extent,condition,strain-rate,tolerance,strain-rate-xx, strain-rate-yy, strain-rate-xy, "
    "strain-rate-yx";
// The elements of the single-element keywords, and of "strain-rate" in the order given.
constexpr std::array<std::pair<size_t, size_t>, 4> elementKeywords{
    {{0, 0}, {1, 1}, {0, 1}, {1, 0}}};
// Here both tables agree; in the three-dimensional build they differ, so they are kept apart.
constexpr std::array<std::pair<size_t, size_t>, 4> strainRateOrder{
    {{0, 0}, {1, 1}, {0, 1}, {1, 0}}};
#else
// The position of a word decides the case in domainCommand: entries 1 to 4 have their own cases,
// and the rest index elementKeywords. A new word before the elements would shift that offset of 5.
constexpr const char* domainTable =
    "extent,condition,strain-rate,tolerance,strain-rate-xx, strain-rate-yy, strain-rate-xy, "
    "strain-rate-yx,strain-rate-zz, strain-rate-xz, strain-rate-yz, strain-rate-zx,"
    "strain-rate-zy";
// Must stay in the order of the element words above. For example, strain-rate-zz is the ninth
// entry, and 9 - 5 = 4 selects {2, 2}.
constexpr std::array<std::pair<size_t, size_t>, 9> elementKeywords{
    {{0, 0}, {1, 1}, {0, 1}, {1, 0}, {2, 2}, {0, 2}, {1, 2}, {2, 0}, {2, 1}}};
// The diagonal comes first, so three numbers after "strain-rate" give xx, yy and zz; the upper
// elements follow, then the lower ones.
constexpr std::array<std::pair<size_t, size_t>, 9> strainRateOrder{
    {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}, {1, 0}, {2, 0}, {2, 1}}};
#endif

constexpr const char* axisLetters = "XYZ";

// A vector of the build in scientific notation with the current precision.
std::string vectorText(const DVect& v)
{
    return kelvor::fw(v, format::evector(), 'e', format::precision());
}

// The condition name of an axis; "Unknown" for an index outside the names.
QString conditionName(const IDomain& domain, uint32_t axis)
{
    const int index = domain.getCondition(axis);
    const QStringList names = domain.getConditionNames();
    return index >= 0 && index < names.size() ? names[index] : QStringLiteral("Unknown");
}

// The callback's arguments given must be as many as its function declares.
void checkArguments(const TaviCallback& callback, const char* message)
{
    // The test is for equality, so too many arguments are refused as well as too few.
    const uint32_t declared = callback.declaredArguments();
    if (callback.args_.size() != declared)
        throw Exception(message, declared, callback.symbolName());
}

// A target for a clause; none means the processes do not offer the keyword after all.
void appendTarget(SolveTargetList* targets, SolveTarget* target, const QString& keyword)
{
    // Checked before the push, so that the target list does not receive a null pointer from here.
    if (!target)
        throw Exception("Limit '%1' not recognized by any active process.", keyword);
    targets->push_back(target);
}

} // namespace

// Members are destroyed in reverse order, so the module list goes first, while the domain and the
// globals still exist. Keep modules_ last if modules may use either of them as they go.
struct CommandModule::Private {
    explicit Private(kelvor::IProgram* program) : modules_(program) {}
    Globals globals_;
    Domain domain_;
    ModuleList modules_;
};

CommandModule* CommandModule::global_ = nullptr;

CommandModule::CommandModule(kelvor::IProgram* program)
{
    // Set before the other objects are made, so that it is available during their construction;
    // destroyOwned clears it again if the construction fails.
    global_ = this;
    KernelFull* engine = KernelFull::global_;
    if (!program)
        program = engine;
    try {
        p_ = std::make_unique<Private>(program);
        // The results of these new expressions are not kept: destroyOwned finds the objects
        // through the global_ pointer of each class, so those constructors have to set it.
        new CycleList();
        new TaviCallList();
        auto* processes = new ProcessList();
        processes->add(new ProcessMechanical());
        processes->add(new ProcessThermal());
        new Solver(program);
        // Without an engine the services are not registered, and the solver and module list get
        // whatever program the caller passed, which may be null.
        if (engine) {
            engine->registerService<IGlobals>(&p_->globals_);
            engine->registerService<IDomain>(&p_->domain_);
            engine->registerService<IProcessList>(processes);
            engine->registerService<ITaviCallList>(TaviCallList::global_);
        }
        // The global and per-process history kinds (the script kind is the tavi command's).
        if (HistoryList* histories = HistoryList::global_) {
            histories->registerHistory(new HistoryGlobal());
            for (const Process* process : processes->allProcesses(false))
                histories->registerHistory(new HistoryProcess(process->getName()));
        }
        // The three registrations come before the process list is marked ready; something
        // registered after that call would miss this point.
        ModuleLibrary::registerAll();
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

// Serves both the destructor and a constructor that failed halfway. Deleting a null pointer does
// nothing, so objects that were not reached need no test. The globals, domain and modules in p_ go
// after the solver and the lists, which may still refer to them while they are destroyed.
void CommandModule::destroyOwned() noexcept
{
    delete ProcessList::global_;
    delete TaviCallList::global_;
    delete Solver::global_;
    delete CycleList::global_;
    p_.reset();
    // The test keeps a pointer that by now belongs to another instance.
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

// Searches the list in order and compares the name the module object reports, not the key it is
// stored under. Returns null when no module matches.
const Module* CommandModule::findModule(const QString& name) const
{
    for (const auto& [key, info] : p_->modules_) {
        if (toQString(info.object_->getName()) == name)
            return info.object_;
    }
    return nullptr;
}

// Runs the const search and casts the result, so both overloads follow one matching rule.
Module* CommandModule::findModule(const QString& name)
{
    return const_cast<Module*>(std::as_const(*this).findModule(name));
}

// In a keyword table a comma separates entries and a blank separates synonyms of one entry:
// "cycle" and "step" both give index 1, "solve" gives 2 and "domain" 3. pcBad tells the caller
// that no word matched.
Command::ProcessCode CommandModule::processCommand(Parse& parse)
{
    uint32_t index = 0;
    if (parse.isKeyword("-cycle -step,-solve,-domain", &index) != RC::rcOK)
        return pcBad;
    switch (index) {
    case 1:
        cycleCommand(parse);
        break;
    case 2:
        solveCommand(parse);
        break;
    default:
        domainCommand(parse);
        break;
    }
    return pcOK;
}

bool CommandModule::setCommand(Parse& parse)
{
    uint32_t index = 0;
    if (parse.isKeyword("-gravity,-display", &index) != RC::rcOK)
        return false;
    // Gravity is read here without the end-of-line check and the report, since the set form may
    // carry more settings.
    if (index == 1)
        gravityCommand(parse, false);
    else
        displayCommand(parse);
    return true;
}

bool CommandModule::listCommand(Parse& parse) const
{
    uint32_t index = 0;
    if (parse.isKeyword("module,domain,globals", &index) != RC::rcOK)
        return false;
    // A request for help counts as handled but prints no values.
    if (parse.hasHelpToken())
        return true;
    switch (index) {
    case 1:
        listModules(parse);
        break;
    case 2:
        listDomain(parse, p_->domain_);
        break;
    default:
        listGlobals(parse, p_->globals_);
        break;
    }
    return true;
}

bool CommandModule::modelListCommand(Parse& parse) const
{
    if (parse.isKeyword("domain") != RC::rcOK)
        return false;
    if (!parse.hasHelpToken())
        listDomain(parse, p_->domain_);
    return true;
}

bool CommandModule::programListCommand(Parse& parse) const
{
    if (parse.isKeyword("module") != RC::rcOK)
        return false;
    if (!parse.hasHelpToken())
        listModules(parse);
    return true;
}

// The order of this table is tied to the case numbers in modelCommand, which matches against the
// same string: "precision" is the eighth entry and is handled by case 8. An entry inserted in the
// middle needs every later case renumbered.
std::string_view CommandModule::modelKeywords() const
{
    return "cycle step,deterministic,display,domain,gravity,-maximum-clock,-maximum-cycles,"
           "precision,solve,timestep,energy,orientation-tracking,-largestrain large-strain,"
           "-simple-saturation";
}

bool CommandModule::modelCommand(Parse& parse)
{
    uint32_t index = 0;
    if (parse.isKeyword(modelKeywords(), &index) != RC::rcOK)
        return false;
    Globals& g = p_->globals_;
    // A single setting is read whole, the line's end included, before anything changes.
    switch (index) {
    case 1:
        cycleCommand(parse);
        break;
    case 2:
        // With "default" the value goes to the separate default setting, which persistantCommand
        // writes out; without it, the current setting changes.
        if (parse.isKeyword("default") == RC::rcOK)
            g.setDeterministicDefault(parse.finalValue(parse.toBool()));
        else
            g.setDeterministic(parse.finalValue(parse.toBool()));
        break;
    case 3:
        displayCommand(parse);
        break;
    case 4:
        domainCommand(parse);
        break;
    case 5:
        gravityCommand(parse, true);
        break;
    case 6:
        // These two set the solver's default limits. The limits of a single run are given in the
        // cycle and solve commands and start from resetLimits.
        solver().setDefaultClockLimit(parse.finalValue(parse.toDouble(nullptr, 0.0, DBL_MAX)));
        break;
    case 7:
        solver().setDefaultCycleLimit(parse.finalValue(parse.toUInt(nullptr, 1, UINT_MAX)));
        break;
    case 8:
        // Bounded, so that listings keep sane field widths.
        g.setPrecision(parse.finalValue(parse.toUInt(nullptr, 0, Globals::maxPrecision)));
        break;
    case 9:
        solveCommand(parse);
        break;
    case 10:
        break;
    case 11:
        processList().energyCommand(parse);
        break;
    case 12:
        g.setOrientTracking(parse.finalValue(parse.toBool()));
        break;
    case 13:
        g.setLargeStrain(parse.finalValue(parse.toBool()));
        break;
    case 14:
        g.setSimpleSaturation(parse.finalValue(parse.toBool()));
        break;
    default:
        break;
    }
    return true;
}

void CommandModule::cycleCommand(Parse& parse)
{
    Solver& s = solver();
    kelvor::Poll poll;
    // Comes before the count is read; a reset after it would drop the limit this line sets.
    s.resetLimits();
    poll.interruptCheck();
    // The count comes first: any word here is read as the count.
    if (parse.isToken())
        s.setCycleLimit(parse.toUInt(nullptr, 0, UINT_MAX));
    poll.interruptCheck();
    if (parse.isKeyword("calm") == RC::rcOK)
        s.setCalmInterval(parse.toUInt(nullptr, 1, UINT_MAX));
    poll.interruptCheck();
    const SolveTargetList none;
    // The target list is empty, so only the solver's own limits can come from this line. The third
    // argument is true, as for a solve without "elastic".
    s.solve(parse.getStack(), none, true, false, false, &s);
    poll.interruptCheck();
}

// Reads clauses in any order until a word matches none of them, then runs one or two solves.
// Solver limits are set as they are read, while targets and callbacks collect in local lists that
// live until the last solve has returned.
void CommandModule::solveCommand(Parse& parse)
{
    Solver& s = solver();
    const ProcessList& processes = processList();
    s.resetLimits();
    // Limits are joined as by "or" unless the line says "and", since this is the value the "or"
    // clause sets.
    s.andCheck(false);
    const QStringList limitKeywords = processes.getLimitKeywords();
    // Declared before the callbacks: the callbacks go first, then the targets.
    SolveTargetList targets;
    AddTaviCalls calls;
    bool elastic = false;
    bool elasticOnly = false;
    bool andSeen = false;
    bool orSeen = false;
    for (;;) {
        uint32_t index = 0;
        if (parse.isKeyword("tavi-call") == RC::rcOK) {
            const double position = parse.toDouble(nullptr, -DBL_MAX, DBL_MAX);
            TaviCallback callback(nullptr);
            callback.parse(parse, false, true);
            // Checked while the line is being read, so a callback with the wrong number of
            // arguments stops the command before any solving.
            checkArguments(callback, "Must provide {} arguments to {}.");
            calls.add(position, callback);
            continue;
        }
        if (parseSolveLimit(parse, &targets, limitKeywords))
            continue;
        if (parse.isKeyword("calm,elastic", &index) == RC::rcOK) {
            if (index == 1) {
                s.setCalmInterval(parse.toUInt(nullptr, 1, UINT_MAX));
            } else {
                elastic = true;
                if (parse.isKeyword("only") == RC::rcOK)
                    elasticOnly = true;
            }
            continue;
        }
        // The two flags remember which joining word came before. In "cycles 100 or clock 1 and
        // ...", "or" sets orSeen, so the later "and" throws; the opposite order fails through
        // andSeen.
        if (parse.isKeyword("or,and", &index) == RC::rcOK) {
            if (index == 1) {
                if (andSeen)
                    throw Exception("Cannot mix AND and OR in a single solve command.");
                s.andCheck(false);
                orSeen = true;
                andSeen = false;
            } else {
                if (orSeen)
                    throw Exception("Cannot mix AND and OR in a single solve command.");
                s.andCheck(true);
                andSeen = true;
            }
            continue;
        }
        if (parse.isKeyword("cycles-super") == RC::rcOK) {
            s.setSuperCycleLimit(parse.toULong(nullptr, 1, UINT64_MAX));
            continue;
        }
        break;
    }
    // The loop ends at the first word it does not know; this reports such a word instead of
    // solving with half of the line.
    if (parse.isToken())
        parse.checkError(RC::rcBad);
    // The default ratio of 1e-05 steps in only when the line gave no target and the solver reports
    // no limit. "solve ratio 1e-4" leaves one target in the list, so the default is not added.
    if (targets.empty() && !s.hasLimits()) {
        SolveTarget* ratio = processes.createTarget(defaultRatio(), QStringLiteral("ratio"), nullptr);
        if (!ratio)
            throw Exception("RATIO is not available as a default solve limit keyword using the "
                            "current combination of active processes and modules.\n    Please "
                            "specify an available solve target limit.");
        targets.push_back(ratio);
    }
    // Plain solves run once with true. With "elastic" the first run passes false and a second
    // passes true, using the same targets; "elastic only" stops after the first. The limits are
    // not reset between the two runs.
    s.solve(parse.getStack(), targets, !elastic, false, false, &s);
    if (elastic && !elasticOnly)
        s.solve(parse.getStack(), targets, true, false, false, &s);
}

// Tries three forms in turn: a limit held by the solver, a limit prefixed with a process name, and
// a limit keyword without a process. Returns false when none matches, so that solveCommand can try
// its other clauses on the same word.
bool CommandModule::parseSolveLimit(Parse& parse, SolveTargetList* targets,
                                    const QStringList& limitKeywords)
{
    Solver& s = solver();
    const ProcessList& processes = processList();
    uint32_t index = 0;
    if (parse.isKeyword("-max_cycles cycles,clock,-tavihalt tavi-halt", &index) == RC::rcOK) {
        switch (index) {
        case 1:
            s.setCycleLimit(parse.toUInt(nullptr, 0, UINT_MAX));
            break;
        case 2:
            s.setClockLimit(parse.toDouble(nullptr, 0.0, DBL_MAX));
            break;
        default: {
            TaviCallback callback(nullptr);
            callback.parse(parse, false, false);
            s.setTaviHaltLimit(callback);
            break;
        }
        }
        return true;
    }
    // A process that is named but not active is an error rather than a mismatch, so the line does
    // not fall through to the unprefixed keywords.
    if (const Process* process = processes.findProcess(parse)) {
        if (!process->isActive())
            throw Exception("Process %1 is not active.", process->name());
        const QStringList own = process->getLimitKeywords();
        const uint32_t entry = parse.toKeyword(own.join(QLatin1Char(',')));
        const QString keyword = own.value(int(entry) - 1);
        // Read as a variant because the kind of value depends on the target, which createTarget
        // makes from the keyword.
        const QVariant value = parse.toVariant();
        appendTarget(targets, processes.createTarget(value, keyword, process), keyword);
        return true;
    }
    if (limitKeywords.isEmpty() ||
        parse.isKeyword(limitKeywords.join(QLatin1Char(',')), &index) != RC::rcOK)
        return false;
    // An entry's synonyms name one target: its first word.
    const QString keyword =
        limitKeywords.value(int(index) - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
    const QVariant value = parse.toVariant();
    // The null process leaves the choice of process to the list, where the prefixed form names
    // one.
    appendTarget(targets, processes.createTarget(value, keyword, nullptr), keyword);
    return true;
}

// Takes several clauses on one line and applies each as soon as it has been read, so an error in a
// later clause leaves the earlier ones in force.
void CommandModule::domainCommand(Parse& parse)
{
    Domain& d = p_->domain_;
    // Joined in the order of getConditionNames, so a keyword index less 1 is the condition's
    // index. conditionName looks names up by the same numbering.
    const QString conditions = d.getConditionNames().join(QLatin1Char(',')).toLower();
    uint32_t index = 0;
    while (parse.isKeyword(domainTable, &index) == RC::rcOK) {
        switch (index) {
        case 1: {
            // Two numbers give every axis; further pairs give the next axes.
            DVect lower;
            DVect upper;
            for (uint32_t axis = 0; axis < KELVOR_DIM; ++axis) {
                // In three dimensions "extent -1 1" gives every axis -1 to 1, while "extent -1 1
                // -2 2" gives x the first pair and both y and z the second.
                if (axis > 0 && !parse.isNumber()) {
                    lower[axis] = lower[axis - 1];
                    upper[axis] = upper[axis - 1];
                    continue;
                }
                lower[axis] = parse.toDouble();
                // The lower bound just read is the minimum for the upper one, so an axis cannot be
                // given reversed bounds; equal bounds stay within the range.
                upper[axis] = parse.toDouble(nullptr, lower[axis], DBL_MAX);
            }
            d.setDomainExtent(DExtent(lower, upper), false);
            break;
        }
        case 2: {
            // A name not given repeats the one before it.
            int condition = int(parse.toKeyword(conditions)) - 1;
            // The loop carries the last condition forward: with two names in three dimensions, x
            // takes the first and both y and z take the second.
            d.setCondition(0, condition);
            for (uint32_t axis = 1; axis < KELVOR_DIM; ++axis) {
                uint32_t next = 0;
                if (parse.isKeyword(conditions, &next) == RC::rcOK)
                    condition = int(next) - 1;
                d.setCondition(axis, condition);
            }
            break;
        }
        case 3: {
            DMatrix<3, 3> rate;
            for (size_t i = 0; i < strainRateOrder.size(); ++i) {
                // The first number is required; the list then ends at the first token that is not
                // a number, and the remaining elements keep what the matrix was constructed with.
                if (i > 0 && !parse.isNumber())
                    break;
                rate(strainRateOrder[i].first, strainRateOrder[i].second) = parse.toDouble();
            }
            d.setStrainRate(rate);
            break;
        }
        case 4:
            d.setRemapTolerance(parse.toDouble(nullptr, 0.0, DBL_MAX));
            break;
        default: {
            // Starts from the current matrix, so a single-element keyword changes one entry and
            // keeps the others, unlike "strain-rate", which builds a new one.
            DMatrix<3, 3> rate = d.getStrainRate();
            const auto [r, c] = elementKeywords[index - 5];
            rate(r, c) = parse.toDouble();
            d.setStrainRate(rate);
            break;
        }
        }
    }
}

// Accepts a vector, used with its signs as given, or a single number, taken as a magnitude against
// the last axis. The vector is tried first, and its return code decides whether the number form is
// tried at all.
void CommandModule::gravityCommand(Parse& parse, bool report)
{
    DVect gravity(0.0);
    DVect given;
    // A vector with a component out of range is that error, not a number and a word left.
    const RC vector = parse.isDVect(&given);
    if (vector == RC::rcOK) {
        gravity = given;
    } else if (vector == RC::rcRange || parse.getSkipped().find('(') != std::string::npos) {
        // A bracket opens a vector, also one of the other dimension's size.
        parse.checkError(vector);
    } else {
        double value = 0.0;
        const RC number = parse.isDouble(&value);
        if (number == RC::rcRange)
            parse.checkError(number);
        if (number != RC::rcOK) {
            // Neither: the error names the vector, as the first form read.
            parse.isDVect(&given);
            parse.checkError(vector);
        }
        // A positive number points down the last axis: 9.81 gives (0, 0, -9.81) in three
        // dimensions and (0, -9.81) in two.
        gravity[KELVOR_DIM - 1] = -value;
    }
    // The whole line is read before the gravity changes (the legacy "set" form may go on with
    // further settings).
    if (report)
        parse.requireEnd();
    Globals& g = p_->globals_;
    g.setGravity(gravity);
    if (!report)
        return;
    // Read back from the globals, so the message shows the stored value and not the input.
    const DVect now = g.getGravity();
    const int p = format::precision();
    QString text = QStringLiteral("Gravity has been set to: (");
    for (uint32_t i = 0; i < KELVOR_DIM; ++i)
        text += QLatin1Char(' ') + QString::number(now[i], 'e', p);
    text += QStringLiteral(").");
    if (Terminal* term = parse.getTerm())
        term->information("{}", text);
}

void CommandModule::displayCommand(Parse& parse)
{
    Solver& s = solver();
    switch (parse.toKeyword("active,history,tavi")) {
    case 1:
        // Only a false value acts: it clears both the displayed history and the displayed
        // callback.
        if (!parse.toBool()) {
            s.setDisplayHist(nullptr);
            s.setDisplayTavi(TaviCallback(nullptr));
        }
        break;
    case 2: {
        // No history list exists in this engine, so no name is found.
        const QString name = parse.toName();
        throw Exception("History %1 not found", name);
    }
    default: {
        // A second "tavi" may stand before the callback; the result is ignored because the
        // callback follows either way.
        parse.isKeyword("tavi");
        TaviCallback callback(nullptr);
        callback.parse(parse, false, false);
        checkArguments(callback, "Must provide {} argumenst to {}.");
        s.setDisplayTavi(callback);
        break;
    }
    }
}

void CommandModule::listDomain(kelvor::TextStream& ts, const IDomain& domain)
{
    const int p = format::precision();
    const DExtent extent = domain.getDomainExtent();
    ts << "-------------------\n"
       << "Domain Information\n"
       << "-------------------\n";
    ts << "  Domain Lower : " << vectorText(extent.lowerBound()) << "\n";
    ts << "  Domain Upper : " << vectorText(extent.upperBound()) << "\n";
    for (uint32_t axis = 0; axis < KELVOR_DIM; ++axis)
        ts << "    Domain " << std::string(1, axisLetters[axis]) << "-Cond : "
           << conditionName(domain, axis) << "\n";
    ts << "  Domain Strain Rate : \n";
    // The matrix is 3 by 3 in both builds, but only the rows and columns of the build's dimension
    // are printed.
    const DMatrix<3, 3> rate = domain.getStrainRate();
    for (size_t r = 0; r < KELVOR_DIM; ++r) {
        DVect row;
        for (size_t c = 0; c < KELVOR_DIM; ++c)
            row[uint32_t(c)] = rate(r, c);
        ts << "               : " << vectorText(row) << "\n";
    }
    ts << "  Domain Remap Tol.  : " << kelvor::fw(domain.getRemapTolerance(), p + 9, 'e', p)
       << "\n";
}

void CommandModule::listGlobals(kelvor::TextStream& ts, const Globals& g)
{
    const int p = format::precision();
    ts << "-------------------\n"
       << "Global Values\n"
       << "-------------------\n";
    ts << "     Total Cycles : " << kelvor::fw(g.totalCycles()) << "\n";
    ts << "     Super Cycles : " << kelvor::fw(g.superCycles()) << "\n";
    ts << "        Time Step : " << kelvor::fw(g.timestep()) << "\n";
    ts << "          Gravity : " << vectorText(g.gravity()) << "\n";
    ts << "   Target Threads : " << kelvor::fw(g.threads()) << "\n";
    ts << "    Deterministic : " << (g.deterministic() ? "true" : "false") << "\n";
    ts << " Factor Of Safety : " << kelvor::fw(g.factorOfSafety(), p + 4, 'f', p) << "\n";
}

void CommandModule::listModules(kelvor::TextStream& ts) const
{
    kelvor::Pagination page(ts, "Modules");
    {
        // The inner block ends the Header object before the first module name is written, while
        // the Pagination object lasts for the whole list.
        kelvor::Header header(ts);
        ts << "List modules loaded:\n"
           << "--------------------\n";
    }
    for (const auto& [key, info] : p_->modules_)
        ts << info.object_->getName() << "\n";
}

IString CommandModule::listModelInformation(kelvor::TextStream& ts) const
{
    const Globals& g = p_->globals_;
    const Domain& d = p_->domain_;
    const int p = format::precision();
    const DExtent extent = d.getDomainExtent();
    ts << "        Large Strain : "
       << (g.largeStrain() == Globals::LargeStrain::On ? "on" : "off") << "\n";
    ts << "        Domain Lower : " << vectorText(extent.lowerBound()) << "\n";
    ts << "        Domain Upper : " << vectorText(extent.upperBound()) << "\n";
    for (uint32_t axis = 0; axis < KELVOR_DIM; ++axis)
        ts << "       Domain " << std::string(1, axisLetters[axis]) << "-Cond : "
           << conditionName(d, axis) << "\n";
    ts << "        Total Cycles : " << kelvor::fw(g.totalCycles()) << "\n";
    ts << "        Super Cycles : " << kelvor::fw(g.superCycles()) << "\n";
    // The width p + 7 just fits a sign, one digit, the point, p decimals and a four-character
    // exponent: with p = 2, "-1.23e+05" has 9 characters.
    ts << "           Time Step : " << kelvor::fw(g.timestep(), p + 7, 'e', p) << "\n";
    ts << "             Gravity : " << vectorText(g.gravity()) << "\n";
    ts << "       Deterministic : " << (g.deterministic() ? "on" : "off") << "\n";
    ts << "    Factor Of Safety : ";
    const double tolerance = g.factorOfSafetyTol();
    if (tolerance == 0.0) {
        ts << "Not Available.\n";
    } else {
        // As many decimals as the tolerance resolves.
        const double digits = -std::floor(std::log10(std::fabs(tolerance)));
        // A tolerance of 0.005 gives 3 decimals and one of 20 gives none. The cap of 308 applies
        // before the conversion to int, so a minute tolerance cannot ask for more, and a NaN fails
        // the comparison and gives 0.
        const int decimals = digits > 0.0 ? int(std::min(digits, 308.0)) : 0;
        ts << kelvor::fw(g.factorOfSafety(), 0, 'f', decimals) << "\n";
    }
    return IString("General");
}

void CommandModule::listProgramInformation(Terminal& term) const
{
    term << "   Target Threads : " << kelvor::fw(p_->globals_.threads()) << "\n";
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

// Drops the displayed callback and history ahead of the reset, so neither is still attached to the
// solver when resetModel runs.
void CommandModule::preResetModel()
{
    if (Solver* solver = Solver::global_) {
        solver->setDisplayTavi(TaviCallback(nullptr));
        solver->setDisplayHist(nullptr);
    }
}

// Modules stay loaded: only the globals, the domain and, if there is one, the solver are reset.
void CommandModule::resetModel()
{
    p_->globals_.reset();
    p_->domain_.reset();
    if (Solver* solver = Solver::global_)
        solver->reset();
}

// Writes the defaults, not the current values, as ordinary model commands that modelCommand can
// read. With the default on and a precision of 6 the lines are "model deterministic on" and "model
// precision 6".
QList<kelvor::InputLine> CommandModule::persistantCommand()
{
    const Globals& g = p_->globals_;
    return {persistentLine(QStringLiteral("model deterministic %1")
                               .arg(g.getDeterministicDefault() ? "on" : "off"),
                           1),
            persistentLine(QStringLiteral("model precision %1").arg(g.getPrecisionDefault()), 2)};
}

// The two names are the labels that restore compares against, so a name changed here must change
// there too, or the object is no longer recognised.
void CommandModule::save(kelvor::Archive2& a) const
{
    a.saveObj("Globals", p_->globals_);
    a.saveObj("Domain", p_->domain_);
}

// Handles one labelled object per call and returns false for a label it does not know. The base
// class sees each label first.
bool CommandModule::restore(kelvor::Archive2& a, uint64_t label)
{
    Command::restore(a, label);
    if (label == kelvor::Label("Globals").encode_)
        return a.restoreObj(p_->globals_);
    if (label == kelvor::Label("Domain").encode_)
        return a.restoreObj(p_->domain_);
    return false;
}

// Covers the same two objects as save, after the base class; an object added to one belongs in the
// other and in restore.
void CommandModule::remap(kelvor::Archive2& a)
{
    Command::remap(a);
    p_->globals_.remap(a);
    p_->domain_.remap(a);
}

} // namespace kelvorxd
