/*
 * Drives the model step by step until shouldStop() finds the limits reached. The setters record
 * the limits first; solve() then zeroes the step count and loops: test the limits, poll for
 * interrupts, cycle, count, signal, ask the halt callback, check the kernel base's intervals,
 * update the display. run_, halted_ and targets_ carry the state of the run between the loop, the
 * limit test and the column methods, so the columns include targets only during a run. Guard
 * objects clear the in-cycle flag and targets_ on return and on exception alike.
 */
#include "module/src/solver.h"

#include "module/src/cyclelist.h"
#include "module/src/globals.h"
#include "module/src/inputstack.h"
#include "module/src/kernelbase.h"
#include "module/src/kernelsettings.h"
#include "module/src/terminal.h"

#include "kernel/interface/ikernel.h"
#include "kernel/interface/ikerneloutput.h"
#include "kernel/interface/iprogram.h"
#include "utility/src/poll.h"

#include <chrono>
#include <limits>

namespace kelvorxd {

namespace {

// Clears the in-cycle flag however the run ends.
struct InCycle {
    KernelBase* kernel;
    explicit InCycle(KernelBase* k) : kernel(k)
    {
        if (kernel)
            kernel->setInCycle(true);
    }
    ~InCycle()
    {
        if (kernel)
            kernel->setInCycle(false);
    }
    // A copy would clear the flag at its own destruction, while the run is still going.
    InCycle(const InCycle&) = delete;
    InCycle& operator=(const InCycle&) = delete;
};

} // namespace

Solver* Solver::global_ = nullptr;

Solver::Solver(kelvor::IProgram* program) : program_(program)
{
    global_ = this;
}

Solver::~Solver()
{
    if (global_ == this)
        global_ = nullptr;
}

// Has to run before the limits of a new solve are set: solve() does not clear them, so those of
// the last run would still count.
void Solver::resetLimits()
{
    cycleLimit_ = 0;
    hasCycleLimit_ = false;
    clockLimit_ = 0.0;
    hasClockLimit_ = false;
    superLimit_ = 0;
    hasSuperLimit_ = false;
    calmInterval_ = 0;
    and_ = false;
    halt_ = TaviCallback();
    halted_ = false;
}

bool Solver::hasLimits() const
{
    // Targets are not considered here, since they are passed to solve() and not kept between runs.
    return hasCycleLimit_ || hasClockLimit_ || hasSuperLimit_ || !halt_.empty();
}

void Solver::reset()
{
    resetLimits();
    defaultCycles_ = defaultCycleLimit;
    defaultClock_ = 0.0;
    displayHist_ = nullptr;
    displayTavi_ = TaviCallback();
    elastic_ = false;
    run_ = 0;
}

bool Solver::shouldStop(const SolveTargetList& targets, double elapsed) const
{
    // The default caps are tested apart from the counted conditions, so where they apply they end
    // the run even under the "and" rule.
    if (!hasCycleLimit_ && run_ >= defaultCycles_)
        return true;
    if (!hasClockLimit_ && defaultClock_ > 0.0 && elapsed >= defaultClock_)
        return true;
    // Counted as they come, so that a step allocates nothing.
    int conditions = 0;
    int met = 0;
    auto condition = [&](bool c) {
        ++conditions;
        met += c ? 1 : 0;
    };
    if (hasCycleLimit_)
        condition(run_ >= cycleLimit_);
    if (hasSuperLimit_)
        condition(run_ >= superLimit_);
    if (hasClockLimit_)
        condition(elapsed >= clockLimit_);
    if (!halt_.empty())
        condition(halted_);
    for (const SolveTarget* target : targets) {
        // run_ > 0 keeps a target from ending the run on values left from before its first step.
        // The cycle limit has no such guard: a limit of 0 stops before any step.
        if (target && !target->skip())
            condition(run_ > 0 && target->met());
    }
    // Under "and", 0 met of 0 conditions would pass as all met and stop the run at once.
    if (conditions == 0)
        return false;
    // With a cycle limit of 50 and one unmet target, step 50 gives conditions 2 and met 1: "or"
    // stops there, "and" goes on.
    return and_ ? met == conditions : met > 0;
}

uint64_t Solver::solve(InputStack* stack, const SolveTargetList& targets, bool flag1, bool, bool,
                       SolveUpdate* update)
{
    elastic_ = !flag1;
    run_ = 0;
    halted_ = false;
    targets_ = &targets;
    // targets_ points at the caller's list and must not outlive this call. It is cleared on
    // leaving the function, after endDisplay() has had its last use of the columns.
    struct ClearTargets {
        const SolveTargetList*& t;
        ~ClearTargets() { t = nullptr; }
    } clearTargets{targets_};

    KernelBase* kernel = KernelBase::instance();
    kelvor::IKernelOutput* output = program_ ? program_->getIKernelOutput() : nullptr;
    // An interval of 0 falls back to 10, which also keeps run_ % interval from dividing by zero.
    const uint32_t interval =
        Settings::instance() && Settings::instance()->getUpdateInterval()
            ? Settings::instance()->getUpdateInterval()
            : 10;
    InCycle inCycle(kernel);
    if (kernel) {
        kernel->resultsIntervalInit();
        kernel->autoModelSaveInit();
    }
    const bool display = output && update;
    if (display) {
        output->cyclingOutput(0, describeRun());
        output->cyclingOutput(1, update->getCycleStatusHeader());
        const QStringList limits = update->getCycleLimits();
        if (!limits.isEmpty())
            output->cyclingOutput(3, limits);
    }
    // The display shows where the run stopped and is closed however the run ends.
    uint64_t shownAt = std::numeric_limits<uint64_t>::max();
    auto endDisplay = [&]() {
        if (!display)
            return;
        // With an interval of 10, a run of 25 steps shows rows at 10 and 20 and gets the one for
        // 25 here; after 20 steps the last row is already out. shownAt starts at a value no real
        // count reaches, so a run of zero steps gets a row too.
        if (shownAt != run_)
            output->cyclingOutput(2, update->getCycleStatus());
        output->cyclingOutput(4, QStringList());
    };

    kelvor::Poll poll;
    const auto start = std::chrono::steady_clock::now();
    // The clock is read only where a clock limit can end the run.
    const bool timed = hasClockLimit_ || defaultClock_ > 0.0;
    auto elapsed = [&start, timed]() {
        if (!timed)
            return 0.0;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    try {
        while (!shouldStop(targets, elapsed())) {
            poll.interruptCheck();
            if (CycleList* cycles = CycleList::global_)
                cycles->step();
            ++run_;
            if (Globals* globals = Globals::global_) {
                globals->setTotalCycles(globals->totalCycles() + 1);
                globals->setSuperCycles(globals->superCycles() + 1);
            }
            // Emitted after the counters have moved, so receivers get a total that includes this
            // step; without Globals they get the count of this run.
            stepped(Globals::global_ ? Globals::global_->totalCycles() : run_);
            if (calmInterval_ && run_ % calmInterval_ == 0 && program_ && program_->getIKernel())
                program_->getIKernel()->calmModel();
            if (!halt_.empty()) {
                tavi::Parameter answer;
                halt_.execute(&answer);
                // The answer takes effect at the next shouldStop(), so the rest of this step still
                // runs.
                halted_ = answer.toBool();
            }
            if (kernel) {
                kernel->checkResultsInterval();
                kernel->checkAutoModelSave();
            }
            // A safe interrupt ends the run between steps, where the command's line allows one.
            if (stack && stack->getTerm())
                stack->getTerm()->safeInterruptCheck(InputStackStateCalculator(stack));
            if (display && run_ % interval == 0) {
                output->cyclingOutput(2, update->getCycleStatus());
                shownAt = run_;
            }
        }
    } catch (...) {
        // The run's own failure is what passes on, not one of the display.
        try {
            endDisplay();
        } catch (...) {
        }
        throw;
    }
    endDisplay();
    return run_;
}

QStringList Solver::getCycleStatusHeader() const
{
    // Header, status and limits build their columns in the same order; a column added to one has
    // to be added to all three, or the rows shift against their headings.
    QStringList header{QStringLiteral("Step"), QStringLiteral("Total")};
    if (targets_) {
        for (const SolveTarget* t : *targets_)
            header << t->header();
    }
    return header;
}

QStringList Solver::getCycleStatus() const
{
    QStringList row{QString::number(run_),
                    QString::number(Globals::global_ ? Globals::global_->totalCycles() : 0)};
    if (targets_) {
        // Asking for the row calls each target's quantity anew. A value of 0.00001 shows as
        // 1.000000e-05.
        for (const SolveTarget* t : *targets_)
            row << QString::number(t->currentValue(), 'e', 6);
    }
    return row;
}

QStringList Solver::getCycleLimits() const
{
    QStringList limits{QString::number(hasCycleLimit_ ? cycleLimit_ : defaultCycles_), QString()};
    if (targets_) {
        for (const SolveTarget* t : *targets_)
            limits << QString::number(t->limit(), 'e', 6);
    }
    return limits;
}

QStringList Solver::describeRun() const
{
    QStringList limits;
    if (hasCycleLimit_)
        limits << QStringLiteral("cycles %1").arg(cycleLimit_);
    if (hasSuperLimit_)
        limits << QStringLiteral("cycles-super %1").arg(superLimit_);
    if (hasClockLimit_)
        limits << QStringLiteral("clock %1").arg(clockLimit_);
    if (!halt_.empty())
        limits << QStringLiteral("tavi-halt %1").arg(toQString(halt_.symbolName()));
    if (targets_) {
        for (const SolveTarget* t : *targets_)
            limits << QStringLiteral("%1 %2").arg(t->keyword()).arg(t->limit());
    }
    // The default caps are not listed, so a run without targets or limits of its own is described
    // by this rule line alone.
    limits << QString::fromLatin1(and_ ? "and" : "or");
    return limits;
}

} // namespace kelvorxd
