// Solver (Solver::global_): the cycling driver. A solve runs steps until its limits say stop:
// - a step polls for interrupts (an interrupt raises and ends the solve), runs the cycle
//   sequence (CycleList::step), adds one total and one super cycle to the globals, calms the
//   model every calm interval, asks the halt callback, asks the kernel base to check the
//   results interval, then takes a pending safe interrupt (on the stack's terminal, where the
//   command's line allows one);
// - the limits are the cycle limit and super-cycle limit (counted in this run), the clock
//   limit (seconds of this run), the halt callback (stops when it answers true) and the
//   targets (checked after the first step); with andCheck(true) all of them must hold, else
//   any one;
// - whatever they say, a run stops at the default cycle limit (100000 steps unless set) when
//   it has no cycle limit of its own, and at the default clock limit (seconds, 0: none) when it
//   has no clock limit, so a run without limits still ends.
// While it runs the kernel base's in-cycle flag is set (cyclingChangeNotice), and the program's
// cycling output gets, at the start, mode 0 with the run's description (its limits, one a
// line, and the rule "or"/"and"), mode 1 with the update handler's column headers and, when the
// handler has any, mode 3 with its limits row; then mode 2 with the status row every update
// interval of steps and after the last step (also when the run ends by an exception), and
// mode 4 with an empty list: the end of the run, which closes the display. Exceptions pass
// through; the in-cycle flag is cleared on the way out.
#pragma once

#include "module/src/process.h"
#include "module/src/tavicallback.h"

#include "shared/src/signal.h"
#include "tavi/src/parameter.h"

#include "base/src/istring.h"

#include <QtCore/QStringList>

#include <cstdint>
#include <vector>

namespace kelvor {
class IProgram;
}

namespace kelvorxd {

class History;
class InputStack;

// What the cycling display shows of a running solve.
class SolveUpdate {
public:
    virtual ~SolveUpdate() = default;
    virtual QStringList getCycleStatusHeader() const = 0;
    virtual QStringList getCycleStatus() const = 0;
    virtual QStringList getCycleLimits() const = 0;
};

class Solver : public SolveUpdate {
public:
    static constexpr uint64_t defaultCycleLimit = 100000;

    explicit Solver(kelvor::IProgram* program);
    ~Solver() override;
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    static Solver* global_;
    static Solver* instance() { return global_; }

    // Clears the limits of the last run (not the defaults, not the display).
    virtual void resetLimits();
    // Whether a cycle, clock, super-cycle or halt limit is set.
    virtual bool hasLimits() const;
    void setCycleLimit(uint64_t cycles) { cycleLimit_ = cycles, hasCycleLimit_ = true; }
    void setClockLimit(double seconds) { clockLimit_ = seconds, hasClockLimit_ = true; }
    void setSuperCycleLimit(uint64_t cycles) { superLimit_ = cycles, hasSuperLimit_ = true; }
    void setCalmInterval(uint64_t cycles) { calmInterval_ = cycles; }
    void andCheck(bool on) { and_ = on; }
    void setTaviHaltLimit(const TaviCallback& callback) { halt_ = callback; }
    void setDefaultCycleLimit(uint64_t cycles) { defaultCycles_ = cycles; }
    void setDefaultClockLimit(double seconds) { defaultClock_ = seconds; }
    uint64_t getDefaultCycleLimit() const { return defaultCycles_; }
    double getDefaultClockLimit() const { return defaultClock_; }
    void setDisplayHist(const History* history) { displayHist_ = history; }
    void setDisplayTavi(const TaviCallback& callback) { displayTavi_ = callback; }
    const History* displayHist() const { return displayHist_; }
    const TaviCallback& displayTavi() const { return displayTavi_; }
    // The model's reset: limits, defaults and display back to the start.
    virtual void reset();

    // Runs the model (see above); returns the number of steps run. elastic (flag1 false) is
    // recorded for the processes (lastRunElastic); flag2 and flag3 are not used.
    virtual uint64_t solve(InputStack* stack, const SolveTargetList& targets, bool flag1,
                           bool flag2, bool flag3, SolveUpdate* update);
    bool lastRunElastic() const { return elastic_; }
    uint64_t cyclesRun() const { return run_; }

    // The display's columns: "Step" (steps of this run), "Total" (the model's total cycles),
    // then one per target (its keyword). The limits row has an entry per column: the cycle
    // limit that applies (the run's own, else the default), nothing for "Total", each target's
    // limit.
    QStringList getCycleStatusHeader() const override;
    QStringList getCycleStatus() const override;
    QStringList getCycleLimits() const override;

    // After each step's cycle count: the model's total cycle count (what samples recorded data).
    shared::Signal<uint64_t> stepped;
    // Scripting events by name, with their values.
    shared::Signal<const IString&, const std::vector<tavi::Parameter>&> namedEvent;

private:
    bool shouldStop(const SolveTargetList& targets, double elapsed) const;
    // The run's limits as description lines.
    QStringList describeRun() const;

    kelvor::IProgram* program_;
    uint64_t cycleLimit_ = 0;
    bool hasCycleLimit_ = false;
    double clockLimit_ = 0.0;
    bool hasClockLimit_ = false;
    uint64_t superLimit_ = 0;
    bool hasSuperLimit_ = false;
    uint64_t calmInterval_ = 0;
    bool and_ = false;
    TaviCallback halt_;
    bool halted_ = false;
    uint64_t defaultCycles_ = defaultCycleLimit;
    double defaultClock_ = 0.0;
    const History* displayHist_ = nullptr;
    TaviCallback displayTavi_;
    bool elastic_ = false;
    uint64_t run_ = 0;
    const SolveTargetList* targets_ = nullptr;
};

} // namespace kelvorxd
