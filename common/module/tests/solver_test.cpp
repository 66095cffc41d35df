// The solver: targets end a run before its cycle limit, the cycle counts grow by the run, the
// kernel base sees the in-cycle flag and one results-interval check per step, an interrupt
// ends the run, the limits combine by OR or AND, and a run without limits still ends.
#include "module/src/solver.h"

#include "module/src/cyclelist.h"
#include "module/src/globals.h"
#include "module/src/inputstack.h"
#include "module/src/kernelbase.h"
#include "module/src/process.h"
#include "module/src/terminal.h"
#include "module/tests/fakekernelinput.h"

#include "shared/tests/testsettings.h"
#include "utility/src/interruptexception.h"
#include "utility/src/pollservice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kelvorxd {
namespace {

class CountingKernel : public KernelBase {
public:
    using KernelBase::KernelBase;
    kelvor::IProgram* getIProgram() override { return nullptr; }
    void resultsIntervalInit() override { ++inits; }
    void checkResultsInterval() override
    {
        ++checks;
        EXPECT_TRUE(getInCycle());
    }
    int inits = 0;
    int checks = 0;
};

// The module layer around a solver: a fake module's ratio shrinks by 10 % a step.
struct Fixture {
    Fixture()
    {
        processes.add(new ProcessMechanical);
        ProcessMechanical::global_->supply("ratio", this, [this] { return ratio; });
        cycles.addPoint(0.0, "decay", this, [this] { ratio *= 0.9; });
    }
    shared::test::SettingsRedirect settings;
    kelvor::test::FakeKernelInput input;
    CountingKernel kernel{&input};
    Globals globals;
    CycleList cycles;
    ProcessList processes;
    Solver solver{nullptr};
    double ratio = 1.0;
};

TEST(Solver, ARatioTargetEndsTheRunBeforeItsCycleLimit)
{
    Fixture f;
    f.globals.setTotalCycles(50);
    std::vector<bool> cycling;
    struct Receiver : shared::Connector {
    } receiver;
    f.kernel.cyclingChangeNotice.connect(&receiver, [&](bool on) { cycling.push_back(on); });
    SolveTargetList targets;
    targets.append(f.processes.createTarget(1e-5, "ratio", nullptr));
    f.solver.resetLimits();
    f.solver.setCycleLimit(1000);
    const uint64_t run = f.solver.solve(nullptr, targets, true, false, false, &f.solver);
    // 0.9^n <= 1e-5 first at n = 110.
    EXPECT_EQ(run, 110u);
    EXPECT_LT(run, 1000u);
    EXPECT_LE(f.ratio, 1e-5);
    EXPECT_EQ(f.globals.getTotalCycles(), 160u);
    EXPECT_EQ(f.globals.getSuperCycles(), 110u);
    EXPECT_EQ(f.kernel.inits, 1);
    EXPECT_EQ(f.kernel.checks, 110);
    EXPECT_EQ(cycling, (std::vector<bool>{true, false}));
    EXPECT_FALSE(f.kernel.getInCycle());
}

TEST(Solver, AnInterruptEndsTheRunAndLeavesTheCycleFlagClear)
{
    Fixture f;
    kelvor::pollservice::setRaiserEnabled(false);
    int steps = 0;
    f.cycles.addPoint(1.0, "interrupt", &steps, [&] {
        if (++steps == 5) {
            f.input.interrupted = true;
            kelvor::pollservice::raiseAll();
        }
    });
    f.solver.setCycleLimit(100);
    EXPECT_THROW(f.solver.solve(nullptr, SolveTargetList(), true, false, false, nullptr),
                 kelvor::InterruptException);
    kelvor::pollservice::setRaiserEnabled(true);
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(f.globals.getTotalCycles(), 5u);
    EXPECT_FALSE(f.kernel.getInCycle());
}

TEST(Solver, ASafeInterruptEndsTheRunAfterTheStepThatWasRunning)
{
    Fixture f;
    kelvorxd::Terminal term(nullptr, nullptr, nullptr);
    InputStack stack(&term);
    f.input.safeInterrupted = true;
    f.solver.setCycleLimit(100);
    try {
        f.solver.solve(&stack, SolveTargetList(), true, false, false, nullptr);
        ADD_FAILURE() << "no interrupt";
    } catch (const kelvor::InterruptException& e) {
        EXPECT_TRUE(e.safe_);
    }
    EXPECT_EQ(f.globals.getTotalCycles(), 1u);
    EXPECT_FALSE(f.kernel.getInCycle());
}

TEST(Solver, LimitsCombineByOrUnlessAndIsAsked)
{
    struct Case {
        const char* name;
        bool andRule;
        uint64_t cycles;
        uint64_t super;
        double ratioLimit; // 0: no target
        uint64_t expected;
    };
    const Case cases[] = {
        {"or: the cycle limit comes first", false, 20, 0, 1e-5, 20},
        {"or: the target comes first", false, 500, 0, 0.5, 7},
        {"or: the smaller of two counts", false, 30, 12, 0.0, 12},
        {"and: the target waits for the cycle limit", true, 20, 0, 0.5, 20},
        {"and: the cycle limit waits for the target", true, 3, 0, 0.5, 7},
        {"and: both counts", true, 30, 12, 0.0, 30},
        {"cycle 0 runs nothing", false, 0, 0, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        SolveTargetList targets;
        if (c.ratioLimit > 0.0)
            targets.append(f.processes.createTarget(c.ratioLimit, "ratio", nullptr));
        f.solver.resetLimits();
        f.solver.andCheck(c.andRule);
        f.solver.setCycleLimit(c.cycles);
        if (c.super)
            f.solver.setSuperCycleLimit(c.super);
        EXPECT_TRUE(f.solver.hasLimits());
        EXPECT_EQ(f.solver.solve(nullptr, targets, true, false, false, &f.solver), c.expected);
    }
}

TEST(Solver, ARunWithoutLimitsEndsAtTheDefaultCycleLimit)
{
    Fixture f;
    f.solver.resetLimits();
    EXPECT_FALSE(f.solver.hasLimits());
    f.solver.setDefaultCycleLimit(40);
    EXPECT_EQ(f.solver.solve(nullptr, SolveTargetList(), true, false, false, nullptr), 40u);
    // A target that is never met is capped the same way; reset brings the default back.
    SolveTargetList targets;
    targets.append(f.processes.createTarget(-1.0, "ratio", nullptr));
    EXPECT_EQ(f.solver.solve(nullptr, targets, false, false, false, nullptr), 40u);
    EXPECT_TRUE(f.solver.lastRunElastic());
    f.solver.reset();
    EXPECT_EQ(f.solver.getDefaultCycleLimit(), Solver::defaultCycleLimit);
}

TEST(Solver, EachStepAnnouncesTheModelsTotalCycleCount)
{
    Fixture f;
    f.globals.setTotalCycles(100);
    std::vector<uint64_t> seen;
    shared::Connector receiver;
    f.solver.stepped.connect(&receiver, [&seen](uint64_t step) { seen.push_back(step); });
    f.solver.setCycleLimit(3);
    f.solver.solve(nullptr, SolveTargetList(), true, false, false, nullptr);
    EXPECT_EQ(seen, (std::vector<uint64_t>{101, 102, 103}));
}

} // namespace
} // namespace kelvorxd
