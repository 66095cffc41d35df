/*
 * Finds the factor by which strengths can be divided before the model stops settling, by narrowing
 * a bracket between a stable and an unstable factor. solve() saves the starting model, sets the
 * convergence targets and runs search(), which measures a trial length in cycles, finds or checks
 * a bracket and then bisects it. A trial sets fos_, restores the starting model, scales the
 * strengths and lets findIfStable() cycle and decide, in that order. Restoring a model replaces
 * the per-object history stored in it, so a control copy is kept outside the saved state and put
 * back after a restore. The cycling display reads the same members while the solver runs.
 */
#include "kernel/src/factorofsafety.h"

#include "kernel/src/kernel.h"
#include "module/src/fosregistry.h"
#include "module/src/globals.h"
#include "module/src/inputstack.h"
#include "module/src/tavicallback.h"
#include "module/src/terminal.h"
#include "system/include/system.h"

#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"

#include "base/src/baseexception.h"

#include <QtCore/QFile>
#include <QtCore/QVariant>

#include <cmath>
#include <memory>

namespace kelvorxd {

FactorOfSafety* FactorOfSafety::global_ = nullptr;

namespace {

// Zero gives an empty text, because a bracket end of zero means that it has not been found yet.
QString fixed3(double v)
{
    return v == 0.0 ? QString() : QStringLiteral("%1").arg(v, 4, 'f', 3);
}

// Fifteen significant digits without trailing zeros, so 1.25 stays "1.25" and 0.1 shows no binary
// rounding tail.
QString shortestNumber(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

FactorOfSafety::FactorOfSafety()
{
    // The newest instance becomes the global one; the destructor clears the pointer only if it
    // still refers to the object being destroyed.
    global_ = this;
    if (TaviCallList* calls = TaviCallList::global_) {
        calls->registerGETaviCallEvent(
            QStringLiteral("fos_start"),
            QStringLiteral("A factor-of-safety solution has started.  The model has been "
                           "restored and factor of safety scaling has occurred."));
        calls->registerGETaviCallEvent(
            QStringLiteral("fos_complete"),
            QStringLiteral("A factor-of-safety solution has completed.  Check the current "
                           "solve criteria to see if the model has converged."));
    }
    initialize();
}

FactorOfSafety::~FactorOfSafety()
{
    // The scalable elements stay with the modules that registered them: each takes its own out
    // of the registry when it unloads.
    if (global_ == this)
        global_ = nullptr;
}

// Zero stands for "not given" in the bracket, the characteristic steps, the resolution and the
// convergence limits, and the search then works out a value or picks a default. The history held
// with the model is left alone here; resetModel() clears that.
void FactorOfSafety::initialize()
{
    bracket_ = {0.0, 0.0};
    filenamePrefix_.clear();
    characteristicSteps_ = 0;
    perturbationFactor_ = 2.0;
    resolution_ = 0.0;
    associated_ = false;
    stages_ = 0;
    ratio_ = aratio_ = mratio_ = lratio_ = convergence_ = 0.0;
    // The largest double leaves the step from one trial factor to the next unrestricted.
    bracketLimit_ = std::numeric_limits<double>::max();
    operation_ = ResponseOperation;
    characteristicStepLimit_ = 50000;
    start_ = QDateTime::currentDateTime();
    controlData_.clear();
}

void FactorOfSafety::resetModel()
{
    modelData_.clear();
    modelValues_.clear();
}

// ---- The interface ----

const IFactorOfSafety::FOSDataMap& FactorOfSafety::getDataMap(const QString& name) const
{
    // A shared empty map lets an unknown name return a reference that stays valid.
    static const FOSDataMap empty;
    const auto it = modelData_.find(name);
    return it == modelData_.end() ? empty : it->second;
}

// Returns the largest factor tried at which the object moved no faster than the limit. Entry i of
// its velocities is paired with entry i of modelValues_. With factors 1, 2 and 1.5, velocities
// 1e-7, 1e-2 and 1e-6 and a limit of 1e-5, the result is 1.5. An unknown object, or one that was
// too fast in each trial, gives 0.
double FactorOfSafety::getFOSData(const QString& name, uint64_t id, double velocityLimit) const
{
    const FOSDataMap& map = getDataMap(name);
    const auto it = map.find(id);
    if (it == map.end())
        return 0.0;
    double best = 0.0;
    bool found = false;
    const std::vector<double>& velocities = it->second;
    // The shorter of the two lists bounds the loop, so neither is read past its end.
    for (size_t i = 0; i < velocities.size() && i < modelValues_.size(); ++i) {
        if (velocities[i] > velocityLimit)
            continue;
        if (!found || modelValues_[i] > best)
            best = modelValues_[i];
        found = true;
    }
    return found ? best : 0.0;
}

uint32_t FactorOfSafety::getFOSNotice() const
{
    return notice_.get();
}

// ---- The search ----

uint64_t FactorOfSafety::totalCycles() const
{
    const Globals* globals = Globals::instance();
    return globals ? globals->totalCycles() : 0;
}

// Publishes fos_ together with the tolerance, so fos_ must be set before the call.
void FactorOfSafety::updateGlobalFactorOfSafety(double tol) const
{
    if (Globals* globals = Globals::instance()) {
        globals->setFactorOfSafetyTol(tol);
        globals->setFactorOfSafety(fos_);
    }
}

void FactorOfSafety::saveModel(Terminal& term, const QString& file) const
{
    Kernel::global_->save(term, file.toStdString(), KernelBase::Quiet, false, false, false);
}

void FactorOfSafety::scale() const
{
    // The elements divide their strengths by the factor given.
    FactorOfSafetyModelElement::scaleAllActive(fos_, associated_);
}

void FactorOfSafety::solve(InputStack& stack)
{
    controlValues_.clear();
    Terminal* t = stack.getTerm();
    if (!t || !Kernel::global_)
        throw Exception("The factor-of-safety search needs a terminal and a kernel.");
    Terminal& term = *t;
    // The names come first because the save below needs one. The starting model is saved before
    // anything is perturbed or scaled, since the trials return to this file.
    findFilenames();
    FactorOfSafetyModelElement::initializeAllActive();
    saveModel(term, initFilename_);
    checkProcesses();
    SolveTargetList targets;
    setupSolveLimits(targets);
    outputStartingInformation(term);
    targets_ = &targets;
    // The display reads the target list through targets_, but the list is local to this call. The
    // guard clears the pointer on a normal return and on an exception, and being declared after
    // the list it runs before the list is destroyed.
    struct ClearTargets {
        const SolveTargetList*& t;
        ~ClearTargets() { t = nullptr; }
    } clear{targets_};
    Active active(this);
    try {
        // A quit is passed on unchanged, while another standard exception is reported as an
        // aborted search, with the published tolerance set to zero.
        search(stack, term, targets);
    } catch (const QuitException&) {
        throw;
    } catch (const std::exception& e) {
        updateGlobalFactorOfSafety(0.0);
        throw Exception(" Search for FoS aborted prematurely ({}).", QString::fromUtf8(e.what()));
    }
}

void FactorOfSafety::search(InputStack& stack, Terminal& term, const SolveTargetList& targets)
{
    stages_ = 0;
    fos_ = 0.0;
    if (characteristicSteps_ == 0)
        determineCharacteristicSteps(stack, targets, term);
    // A bracket of two zeros was not given and is looked for. One that was given is tested first,
    // and a true answer means the test has already settled and reported the outcome.
    if (bracket_.first == 0.0 && bracket_.second == 0.0) {
        determineBracket(stack, targets, term);
    } else if (checkBracket(stack, targets, term)) {
        updateGlobalFactorOfSafety(0.0);
        return;
    }
    // References, so that narrowing the bracket also updates what the display shows.
    double& lower = bracket_.first;
    double& upper = bracket_.second;
    // The default resolution is half a percent of the bracket's midpoint. For 1 to 2 it is 3 *
    // 0.005 * 0.5 = 0.0075, and plain bisection gets below that after eight trials, at a width of
    // 1/256.
    if (resolution_ == 0.0)
        resolution_ = (lower + upper) * 0.005 * 0.5;
    operation_ = BracketingOperation;
    for (int i = 0; i < 50; ++i) {
        const double midpoint = (lower + upper) * 0.5;
        // fos_ still holds the last factor tried, which is one end of the bracket, so a shortened
        // step towards the midpoint stays inside. With a bracket of 1 to 2, a last trial at 2 and
        // a limit of 0.2, the next factor is 1.8 instead of 1.5.
        if (std::abs(midpoint - fos_) > bracketLimit_)
            fos_ = midpoint < fos_ ? fos_ - bracketLimit_ : fos_ + bracketLimit_;
        else
            fos_ = midpoint;
        // Half the width is the tolerance, as the midpoint is at most that far from any factor in
        // the bracket.
        restoreInitialState(term, std::abs(lower - upper) * 0.5);
        // Read after the restore, which may change the cycle count; the display counts a trial's
        // steps from here.
        totalCyclesAtStart_ = totalCycles();
        scale();
        if (findIfStable(stack, targets)) {
            lower = fos_;
            saveModel(term, stableFilename_);
        } else {
            upper = fos_;
            saveModel(term, unstableFilename_);
        }
        if (resolution_ > std::abs(upper - lower)) {
            outputResult(term);
            return;
        }
    }
    term.warning(1, "Factor of Safety does not converge: exceeded bracketing limit of 50 "
                    "iterations ");
    restoreInitialState(term, 0.0);
    active_ = false;
    updateGlobalFactorOfSafety(resolution_);
}

void FactorOfSafety::findFilenames()
{
    // Remembered before the default prefix is set, because afterwards a prefix given by the caller
    // could not be told from the default.
    const bool derive = filenamePrefix_.isEmpty();
    if (derive)
        setFilenamePrefix(QStringLiteral("FOS"));
    const QString ext = QStringLiteral("sav");
    initFilename_ = QStringLiteral("%1-Init.%2").arg(filenamePrefix_, ext);
    stableFilename_ = QStringLiteral("%1-Stable.%2").arg(filenamePrefix_, ext);
    unstableFilename_ = QStringLiteral("%1-Unstable.%2").arg(filenamePrefix_, ext);
    if (!derive)
        return;
    // With the default prefix the files are created now to claim their names, and the names are
    // read back from the opened files because they may differ from those asked for. A prefix given
    // by the caller is used as it stands.
    for (QString* name : {&initFilename_, &stableFilename_, &unstableFilename_}) {
        QFile file(*name);
        if (!kelvor::system::openUniqueFile(&file, QIODevice::WriteOnly))
            throw Exception("Unable to create file {}.", *name);
        *name = file.fileName();
        file.close();
    }
}

// The trials judge stability by mechanical convergence alone, so another active process stops the
// search with an error.
void FactorOfSafety::checkProcesses() const
{
    const Process* mechanical = ProcessMechanical::global_;
    if (!mechanical || !mechanical->isOn())
        throw Exception("The mechanical process must be active.");
    if (mechanical->isFollower())
        throw Exception("The mechanical process must not be a followerr.");
    if (const ProcessList* processes = ProcessList::instance()) {
        for (const Process* p : processes->allProcesses(true)) {
            if (p != mechanical)
                throw Exception("Mechanical must be the only active process.  Please turn off "
                                "process {}.",
                                p->getName());
        }
    }
}

void FactorOfSafety::setupSolveLimits(SolveTargetList& list)
{
    if (Solver* solver = Solver::instance())
        solver->resetLimits();
    // Without any limit a trial would have no target to reach, so a ratio of 1e-5 is used.
    // Otherwise each nonzero limit becomes a target.
    if (ratio_ == 0.0 && aratio_ == 0.0 && mratio_ == 0.0 && lratio_ == 0.0 &&
        convergence_ == 0.0)
        ratio_ = 0.00001;
    const std::pair<double, const char*> limits[] = {{ratio_, "ratio"},
                                                     {aratio_, "ratio-average"},
                                                     {mratio_, "ratio-maximum"},
                                                     {lratio_, "ratio-local"},
                                                     {convergence_, "convergence"}};
    const ProcessList* processes = ProcessList::instance();
    for (const auto& [value, keyword] : limits) {
        if (value == 0.0)
            continue;
        SolveTarget* target =
            processes ? processes->createTarget(QVariant(value), QString::fromLatin1(keyword),
                                                nullptr)
                      : nullptr;
        if (!target)
            throw Exception("Limit '{}' not recognized by any active process.", keyword);
        list.push_back(target);
    }
}

void FactorOfSafety::outputStartingInformation(Terminal& term) const
{
    term.information("The following model elements and properties are INCLUDED in factor of "
                     "safety scaling:");
    FactorOfSafetyModelElement::outputAllActive(term);
    term << "Factor of Safety Calculation Starting At: "
         << QDateTime::currentDateTime().toString(Qt::TextDate) << "\n";
}

// Disturbs the model and counts the cycles it takes to settle again, up to the step limit. If the
// total goes from 1200 to 4700, the result is 3500, and findIfStable() uses that as the length of
// a stage. The model is left disturbed, which does no harm because the next trial restores the
// starting state.
void FactorOfSafety::determineCharacteristicSteps(InputStack& stack, const SolveTargetList& list,
                                                  Terminal& term)
{
    if (perturbationFactor_ == 0.0)
        perturbationFactor_ = 2.0;
    FactorOfSafetyModelElement::perturbAllActive(perturbationFactor_);
    operation_ = ResponseOperation;
    totalCyclesAtStart_ = totalCycles();
    Solver* solver = Solver::instance();
    if (!solver)
        throw Exception("There is no solver.");
    solver->setCycleLimit(characteristicStepLimit_);
    const uint64_t before = totalCycles();
    solver->solve(&stack, list, false, true, false, this);
    characteristicSteps_ = uint32_t(totalCycles() - before);
    term.information("Characteristic number of steps = {}.", characteristicSteps_);
}

// Starts at 1 and halves until a trial is stable, then doubles until one is unstable, with at most
// five trials each way. Stable at 1, 2 and 4 but not at 8 gives 4 to 8; unstable at 1 but stable
// at 0.5 gives 0.5 to 1 without a second loop. Both ends must be zero on entry, since zero marks
// an end not found.
void FactorOfSafety::determineBracket(InputStack& stack, const SolveTargetList& list,
                                      Terminal& term)
{
    double& lower = bracket_.first;
    double& upper = bracket_.second;
    fos_ = 1.0;
    operation_ = InitialStableOperation;
    for (int i = 0; i < 5; ++i) {
        // After a halving the unstable end is twice fos_, so the gap between them equals fos_
        // itself.
        restoreInitialState(term, i == 0 ? 1.0 : fos_);
        totalCyclesAtStart_ = totalCycles();
        scale();
        if (findIfStable(stack, list)) {
            lower = fos_;
            saveModel(term, stableFilename_);
            break;
        }
        upper = fos_;
        saveModel(term, unstableFilename_);
        fos_ *= 0.5;
    }
    if (lower == 0.0)
        throw Exception("Factor of Safety is smaller than {}.", shortestNumber(fos_));
    if (upper != 0.0)
        return;
    operation_ = InitialUnstableOperation;
    fos_ = 2.0 * lower;
    for (int i = 0; i < 5; ++i) {
        restoreInitialState(term, std::abs(fos_ - lower));
        totalCyclesAtStart_ = totalCycles();
        scale();
        if (!findIfStable(stack, list)) {
            upper = fos_;
            saveModel(term, unstableFilename_);
            break;
        }
        // Raising the lower end with each stable trial keeps the bracket to a single doubling.
        lower = fos_;
        saveModel(term, stableFilename_);
        fos_ *= 2.0;
    }
    if (upper == 0.0)
        throw Exception("Factor of Safety is greater than {}.", shortestNumber(fos_));
}

// Returns true when the search is over: the ends are equal and one trial answers the question, or
// both ends fall on the same side. False means the lower end is stable and the upper one is not,
// so bisection can begin.
bool FactorOfSafety::checkBracket(InputStack& stack, const SolveTargetList& list, Terminal& term)
{
    const double lower = bracket_.first;
    const double upper = bracket_.second;
    fos_ = lower;
    restoreInitialState(term, std::abs(lower - upper));
    scale();
    totalCyclesAtStart_ = totalCycles();
    operation_ = CheckingBracketOperation;
    const bool stableAtLower = findIfStable(stack, list);
    if (lower == upper) {
        term.information("Model is {} with reduction factor = {}.",
                         stableAtLower ? "Stable" : "UnStable", shortestNumber(fos_));
        saveModel(term, stableAtLower ? stableFilename_ : unstableFilename_);
        return true;
    }
    if (!stableAtLower) {
        term.warning(1, "Model is UnStable at maximum specified Factor of Safety {}.",
                     shortestNumber(fos_));
        saveModel(term, unstableFilename_);
        return true;
    }
    fos_ = upper;
    restoreInitialState(term, std::abs(lower - upper));
    scale();
    totalCyclesAtStart_ = totalCycles();
    if (!findIfStable(stack, list))
        return false;
    term.warning(1, "Model is stable at minimum specified Factor of Safety {}.",
                 shortestNumber(fos_));
    saveModel(term, stableFilename_);
    return true;
}

// Cycles in up to six stages of characteristicSteps_ cycles. A stage that stops short of its limit
// has met the targets, so the model is stable. A target value that falls by less than 5 percent
// from one stage to the next means it is no longer settling, so it is unstable, as it also is when
// six stages pass undecided.
bool FactorOfSafety::findIfStable(InputStack& stack, const SolveTargetList& list)
{
    std::vector<double> previous(list.size(), 0.0);
    Solver* solver = Solver::instance();
    if (!solver)
        throw Exception("There is no solver.");
    solver->namedEvent(IString("fos_start"), {});
    // The end of every trial: its data, then the event, however the trial ends.
    struct Complete {
        FactorOfSafety* f;
        Solver* solver;
        bool done = false;
        void finish()
        {
            // Set before the work, so that if the work throws, the destructor does not run it a
            // second time.
            done = true;
            // The data is stored before the event is raised, so that a handler of the event finds
            // this trial included.
            f->updateFOSData();
            solver->namedEvent(IString("fos_complete"), {});
        }
        ~Complete()
        {
            if (done)
                return;
            // The destructor may run while another exception is unwinding, and a second one
            // leaving it would end the program.
            try {
                finish();
            } catch (...) {
            }
        }
    } complete{this, solver};
    bool stable = false;
    bool decided = false;
    for (int stage = 0; stage < 6 && !decided; ++stage) {
        const uint64_t before = totalCycles();
        ++stages_;
        solver->setCycleLimit(characteristicSteps_);
        solver->solve(&stack, list, true, true, false, this);
        if (Terminal* term = stack.getTerm())
            term->safeInterruptCheck(InputStackStateCalculator(&stack));
        const uint64_t used = totalCycles() - before;
        if (used < characteristicSteps_) {
            stable = true;
            decided = true;
            break;
        }
        size_t i = 0;
        for (const SolveTarget* target : list) {
            // The index advances for skipped targets too, which keeps previous lined up with the
            // list.
            const size_t k = i++;
            if (target->skip())
                continue;
            const double current = target->currentValue();
            // The first stage has nothing to compare with, and the test for a positive value also
            // prevents a division by zero. A fall from 1e-3 to 9.8e-4 is 2 percent and ends the
            // trial, while one to 8e-4 is 20 percent and earns another stage. A rise gives a
            // negative fraction and ends it as well.
            if (previous[k] > 0.0 && (previous[k] - current) / previous[k] < 0.05) {
                decided = true;
                break;
            }
            previous[k] = current;
        }
    }
    complete.finish();
    return stable;
}

void FactorOfSafety::outputResult(Terminal& term)
{
    const Globals* globals = Globals::instance();
    const double fos = globals ? globals->factorOfSafety() : fos_;
    // Rounded to two decimals for the message, so 1.2345 is reported as 1.23.
    term.information("Factor of Safety is : {}", shortestNumber(std::round(fos * 100.0) / 100.0));
    term.information("To see failure mode restore {}", unstableFilename_);
    term.information("To see closest stable state restore {}", stableFilename_);
    // The user is left with the starting model rather than the last trial. Saving it again stores
    // the gathered history and the final factor in the initial file.
    restoreInitialState(term, resolution_);
    saveModel(term, initFilename_);
}

// Restoring brings back the history as it was when the file was saved, so the control copies are
// put over it. The factor is published last, so that the restore cannot overwrite it.
void FactorOfSafety::restoreInitialState(Terminal& term, double tol)
{
    Kernel::global_->restore(term, initFilename_.toStdString(), KernelBase::Quiet);
    modelData_ = controlData_;
    modelValues_ = controlValues_;
    updateGlobalFactorOfSafety(tol);
}

// Appends the speed of each object and the trial's factor, so it must run before the next restore
// and while fos_ is still the factor of this trial. Refreshing the model's copies lets a save made
// right after the trial include it.
void FactorOfSafety::updateFOSData()
{
    for (const auto& [name, velocities] : FactorOfSafetyModelElement::getAllVelocities()) {
        FOSDataMap& map = controlData_[name];
        for (const auto& [id, velocity] : velocities)
            map[id].push_back(velocity.mag());
    }
    controlValues_.push_back(fos_);
    modelData_ = controlData_;
    modelValues_ = controlValues_;
}

// ---- The cycling display ----

QStringList FactorOfSafety::getCycleStatusHeader() const
{
    QStringList header{QStringLiteral("   A              Operation"), QStringLiteral("   Step")};
    if (targets_) {
        for (const SolveTarget* t : *targets_)
            header << t->header();
    }
    header << QStringLiteral("Stage") << QStringLiteral("Stab.") << QStringLiteral("Curr.")
           << QStringLiteral("Unst.") << QStringLiteral("      Clock");
    return header;
}

QStringList FactorOfSafety::getCycleStatus() const
{
    // Indexed by operation_, so the order must follow the values of the operation constants.
    static const char* const names[] = {"Response time estimate", "Initial stable state",
                                        "Initial unstable state", "Checking bracket",
                                        "Bracketing"};
    // With 1000 characteristic steps and 2500 cycles done, the row shows the operation with "-3"
    // and step 500, the third stage half way through.
    const uint64_t d = totalCycles() - totalCyclesAtStart_;
    QString operation = QString::fromLatin1(names[operation_]);
    if (characteristicSteps_ && d >= characteristicSteps_)
        operation += QStringLiteral("-%1").arg(d / characteristicSteps_ + 1);
    QStringList row{operation,
                    QString::number(characteristicSteps_ ? d % characteristicSteps_ : d)};
    if (targets_) {
        for (const SolveTarget* t : *targets_)
            row << QString::number(t->currentValue(), 'e', 6);
    }
    // Never negative, even if the system clock is set back. The parts are days, hours, minutes and
    // seconds, so 93784 seconds show as 01:02:03:04.
    const qint64 s = std::max<qint64>(0, start_.secsTo(QDateTime::currentDateTime()));
    row << QString::number(stages_) << fixed3(bracket_.first) << fixed3(fos_)
        << fixed3(bracket_.second)
        << QStringLiteral("%1:%2:%3:%4")
               .arg(s / 86400, 2, 10, QLatin1Char('0'))
               .arg((s / 3600) % 24, 2, 10, QLatin1Char('0'))
               .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
               .arg(s % 60, 2, 10, QLatin1Char('0'));
    return row;
}

// The step limit stays blank until the characteristic steps are known.
QStringList FactorOfSafety::getCycleLimits() const
{
    QStringList limits{QString(),
                       characteristicSteps_ ? QString::number(characteristicSteps_) : QString()};
    if (targets_) {
        for (const SolveTarget* t : *targets_)
            limits << QString::number(t->limit(), 'e', 6);
    }
    limits << QString() << QString() << QString() << QString();
    return limits;
}

// ---- The model-save block ----

void FactorOfSafety::save(kelvor::Archive2& a) const
{
    // The control copies are left out, since they have to outlive a restore. The labels must match
    // those that restore() compares with.
    a.save("ModelData", modelData_);
    a.save("ModelValues", modelValues_);
}

// Returns false for a label that is not one of its own, and otherwise the archive's result.
bool FactorOfSafety::restore(kelvor::Archive2& a, uint64_t label)
{
    if (label == kelvor::Label("ModelData").encode_)
        return a.restore(modelData_);
    if (label == kelvor::Label("ModelValues").encode_)
        return a.restore(modelValues_);
    return false;
}

} // namespace kelvorxd
