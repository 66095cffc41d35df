// The solver: targets end a run before its cycle limit, the cycle counts grow by the run, the
// kernel base sees the in-cycle flag and one results-interval check per step, an interrupt
// ends the run, the limits combine by OR or AND, a run without limits still ends, and the
// cycling display gets its notices in the order and modes the program's panel reads.
#include "module/src/solver.h"

#include "module/src/cyclelist.h"
#include "module/src/globals.h"
#include "module/src/inputstack.h"
#include "module/src/kernelbase.h"
#include "module/src/process.h"
#include "module/src/terminal.h"
#include "module/tests/fakekernelinput.h"
#include "module/tests/recordingoutput.h"

#include "kernel/interface/iprogram.h"

#include "shared/tests/testsettings.h"
#include "utility/src/interruptexception.h"
#include "utility/src/pollservice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kelvorxd {
namespace {

// Stands in for the kernel so that a test can count the two results-interval hooks: one call of
// resultsIntervalInit() is expected for a run and one of checkResultsInterval() for a step.
class CountingKernel : public KernelBase {
public:
    using KernelBase::KernelBase;
    kelvor::IProgram* getIProgram() override { return nullptr; }
    void resultsIntervalInit() override { ++inits; }
    void checkResultsInterval() override
    {
        ++checks;
        // The flag is tested inside the hook because it is down again once solve() has returned,
        // so a check in the test body could only see it cleared.
        EXPECT_TRUE(getInCycle());
    }
    int inits = 0;
    int checks = 0;
};

// The module layer around a solver: a fake module's ratio shrinks by 10 % a step.
struct Fixture {
    Fixture()
    {
        // The mechanical process is added first, since the next line reaches it through
        // ProcessMechanical::global_.
        processes.add(new ProcessMechanical);
        // The lambda reads the member through `this`, so a target gets the ratio as it stands when
        // asked, not a value fixed at setup. Both lambdas hold the fixture's address, so a Fixture
        // must stay where it was built.
        ProcessMechanical::global_->supply("ratio", this, [this] { return ratio; });
        cycles.addPoint(0.0, "decay", this, [this] { ratio *= 0.9; });
    }
    // Members are built in this order and destroyed in reverse: the settings redirect is in place
    // before the module objects exist and outlasts them, and `input` exists before the kernel that
    // takes its address.
    shared::test::SettingsRedirect settings;
    kelvor::test::FakeKernelInput input;
    CountingKernel kernel{&input};
    Globals globals;
    CycleList cycles;
    ProcessList processes;
    // Built without a program, so tests that use this solver look at counts and flags; the display
    // test makes its own solver with an OutputProgram.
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
    // Old limits are cleared before the new one is set; the other way round, the reset would drop
    // the limit of 1000.
    f.solver.resetLimits();
    f.solver.setCycleLimit(1000);
    // 0.9^109 is about 1.03e-5, still above the target, and 0.9^110 is about 9.3e-6, so step 110
    // is the first to meet it.
    const uint64_t run = f.solver.solve(nullptr, targets, true, false, false, &f.solver);
    // 0.9^n <= 1e-5 first at n = 110.
    EXPECT_EQ(run, 110u);
    EXPECT_LT(run, 1000u);
    EXPECT_LE(f.ratio, 1e-5);
    // The total continues from the 50 set above, 50 + 110 = 160, while the value returned by
    // solve() covers this run alone.
    EXPECT_EQ(f.globals.getTotalCycles(), 160u);
    EXPECT_EQ(f.globals.getSuperCycles(), 110u);
    EXPECT_EQ(f.kernel.inits, 1);
    EXPECT_EQ(f.kernel.checks, 110);
    // The notice comes once when the run starts and once when it ends, not around each step.
    EXPECT_EQ(cycling, (std::vector<bool>{true, false}));
    EXPECT_FALSE(f.kernel.getInCycle());
}

TEST(Solver, AnInterruptEndsTheRunAndLeavesTheCycleFlagClear)
{
    Fixture f;
    // With the raiser off, the raiseAll() call below is the one that makes the run notice the
    // interrupt, which ties the stop to step 5 instead of to timing.
    kelvor::pollservice::setRaiserEnabled(false);
    int steps = 0;
    f.cycles.addPoint(1.0, "interrupt", &steps, [&] {
        if (++steps == 5) {
            // The request is set before the raise, so whoever reacts to the raise already finds
            // it.
            f.input.interrupted = true;
            kelvor::pollservice::raiseAll();
        }
    });
    f.solver.setCycleLimit(100);
    EXPECT_THROW(f.solver.solve(nullptr, SolveTargetList(), true, false, false, nullptr),
                 kelvor::InterruptException);
    // The raiser's switch is shared by the whole process, so it is turned on again for the tests
    // that follow.
    kelvor::pollservice::setRaiserEnabled(true);
    EXPECT_EQ(steps, 5);
    // The step in which the interrupt arrived is counted too: the total is 5, not 4.
    EXPECT_EQ(f.globals.getTotalCycles(), 5u);
    EXPECT_FALSE(f.kernel.getInCycle());
}

TEST(Solver, ASafeInterruptEndsTheRunAfterTheStepThatWasRunning)
{
    Fixture f;
    kelvorxd::Terminal term(nullptr, nullptr, nullptr);
    InputStack stack(&term);
    // The request is already pending when the run starts, yet one full step is still made and
    // counted before the exception.
    f.input.safeInterrupted = true;
    f.solver.setCycleLimit(100);
    // A plain try block instead of EXPECT_THROW, because the exception's safe_ member has to be
    // read.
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
    // With a target of 0.5 the ratio is 0.531 after six steps and 0.478 after seven, hence 7.
    // Under the AND rule the later condition decides: a cycle limit of 20 holds a target met at 7
    // back until 20, and a limit of 3 is passed until the target is met at 7.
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
        // A new fixture for each case, since the ratio and the cycle counts would otherwise carry
        // over from the run before.
        Fixture f;
        SolveTargetList targets;
        if (c.ratioLimit > 0.0)
            targets.append(f.processes.createTarget(c.ratioLimit, "ratio", nullptr));
        f.solver.resetLimits();
        f.solver.andCheck(c.andRule);
        f.solver.setCycleLimit(c.cycles);
        // A zero here means that no such limit is set. It is not passed on, because zero can be a
        // real limit: in the last case a cycle limit of 0 counts as a limit and ends the run with
        // no step.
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
    // The ratio is multiplied by 0.9 and stays positive, so it can't reach -1.
    targets.append(f.processes.createTarget(-1.0, "ratio", nullptr));
    // Again 40 and not 80: the cap counts the steps of this run, not those of the run before it.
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
    // The signal carries the model's total, 100 plus the step, and not the step's number within
    // the run.
    EXPECT_EQ(seen, (std::vector<uint64_t>{101, 102, 103}));
}


// An engine object that only hands out the program's output.
class OutputProgram : public kelvor::IProgram {
public:
    IString getName() const override { return IString(); }
    uint32_t getCodeVersion() const override { return 0; }
    uint32_t getUpdateVersion() const override { return 0; }
    kelvor::IKernelInput* getIKernelInput() const override { return nullptr; }
    kelvor::IKernelOutput* getIKernelOutput() const override { return &output; }
    uint64_t getStep() const override { return 0; }
    DExtent3 getModelExtent() const override { return DExtent3(); }
    kelvor::IKernel* getIKernel() override { return nullptr; }
    const kelvor::IKernel* getIKernel() const override { return nullptr; }
    void* findInterface(const QString&) override { return nullptr; }
    const void* findInterface(const QString&) const override { return nullptr; }
    void registerInterface(const QString&, void*, bool) override {}
    void destroy() override {}
    bool isModelMapped() const override { return false; }
    QString getHomePath() const override { return QString(); }

    // Mutable because getIKernelOutput() is const but must return a pointer through which events
    // can be recorded.
    mutable kelvor::test::RecordingOutput output;
};

// A display with fixed rows, as another driver of the solver (a search) offers them.
class FixedUpdate : public SolveUpdate {
public:
    QStringList getCycleStatusHeader() const override { return {"A", "B"}; }
    QStringList getCycleStatus() const override { return {"x", "y"}; }
    QStringList getCycleLimits() const override { return limits; }
    // An empty list means that no second row is sent. An empty entry still holds its column: {"",
    // "9"} arrives as "\n9".
    QStringList limits;
};

// The panel reads mode 0 as the run's description, 1 as the column headers, 2 as the values
// (shown at most every 100 ms, so the last ones must come before the end), 3 as a second row
// under them and 4 with an empty list as the end of the run, which writes the summary and
// closes the display; without the end notice the display stays open.
TEST(Solver, TheCyclingDisplayGetsDescriptionHeadersRowsAndAnEnd)
{
    using Notices = std::vector<std::pair<uint32_t, std::string>>;
    struct Case {
        const char* name;
        // Gets the solver, the processes and the target list, since a case may either set a limit
        // on the solver or append a target.
        std::function<void(Solver&, ProcessList&, SolveTargetList&)> limits;
        bool ownDisplay;     // the solver's rows, else FixedUpdate's
        QStringList limitRow; // FixedUpdate's limits
        int interruptAt;     // 0: none
        // Pairs of mode and text, with the entries of a row joined by newlines as RecordingOutput
        // stores them; the limits "25" and an empty total thus read "25\n".
        Notices expected;
    };
    const Case cases[] = {
        {"a cycle: values every ten steps and at the end",
         [](Solver& s, ProcessList&, SolveTargetList&) { s.setCycleLimit(25); },
         true,
         {},
         0,
         {{0, "cycles 25\nor"},
          {1, "Step\nTotal"},
          {3, "25\n"},
          {2, "10\n10"},
          {2, "20\n20"},
          {2, "25\n25"},
          {4, ""}}},
        {"the last values are not sent twice",
         [](Solver& s, ProcessList&, SolveTargetList&) { s.setCycleLimit(20); },
         true,
         {},
         0,
         {{0, "cycles 20\nor"},
          {1, "Step\nTotal"},
          {3, "20\n"},
          {2, "10\n10"},
          {2, "20\n20"},
          {4, ""}}},
        {"a solve to a target: the default cycle limit and the target's limit",
         [](Solver&, ProcessList& p, SolveTargetList& t) {
             // No cycle limit is set here, so the second row shows the default of 100000 under
             // Step, nothing under Total and the target's limit under its own column. The run ends
             // at step 7, before the first ten-step row, so the one row of values is the final
             // one, with 0.9^7 = 0.4782969.
             t.append(p.createTarget(0.5, "ratio", nullptr));
         },
         true,
         {},
         0,
         {{0, "ratio 0.5\nor"},
          {1, "Step\nTotal\nratio"},
          {3, "100000\n\n5.000000e-01"},
          {2, "7\n7\n4.782969e-01"},
          {4, ""}}},
        {"another display without limits sends no second row",
         [](Solver& s, ProcessList&, SolveTargetList&) { s.setCycleLimit(3); },
         false,
         {},
         0,
         {{0, "cycles 3\nor"}, {1, "A\nB"}, {2, "x\ny"}, {4, ""}}},
        {"another display's limits are its second row",
         [](Solver& s, ProcessList&, SolveTargetList&) { s.setCycleLimit(3); },
         false,
         {"", "9"},
         0,
         {{0, "cycles 3\nor"}, {1, "A\nB"}, {3, "\n9"}, {2, "x\ny"}, {4, ""}}},
        {"an interrupt still shows where the run stopped and ends the display",
         [](Solver& s, ProcessList&, SolveTargetList&) { s.setCycleLimit(100); },
         true,
         {},
         5,
         {{0, "cycles 100\nor"}, {1, "Step\nTotal"}, {3, "100\n"}, {2, "5\n5"}, {4, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        OutputProgram program;
        // This solver, unlike the fixture's, is given a program, and its notices land in
        // program.output.
        Solver solver(&program);
        FixedUpdate fixed;
        fixed.limits = c.limitRow;
        int steps = 0;
        if (c.interruptAt) {
            kelvor::pollservice::setRaiserEnabled(false);
            f.cycles.addPoint(1.0, "interrupt", &steps, [&] {
                if (++steps == c.interruptAt) {
                    f.input.interrupted = true;
                    kelvor::pollservice::raiseAll();
                }
            });
        }
        SolveTargetList targets;
        solver.resetLimits();
        c.limits(solver, f.processes, targets);
        // The cast gives both branches a common type; Solver* and FixedUpdate* don't convert to
        // each other.
        SolveUpdate* update = c.ownDisplay ? static_cast<SolveUpdate*>(&solver) : &fixed;
        if (c.interruptAt) {
            EXPECT_THROW(solver.solve(nullptr, targets, true, false, false, update),
                         kelvor::InterruptException);
            // Reached even though the run throws, because EXPECT_THROW catches the exception.
            kelvor::pollservice::setRaiserEnabled(true);
        } else {
            solver.solve(nullptr, targets, true, false, false, update);
        }
        Notices seen;
        // Filtering by kind leaves other messages of the run out of the comparison, while the
        // order of the cycling notices is kept.
        for (const auto& e : program.output.of(kelvor::test::RecordingOutput::Cycling))
            seen.emplace_back(e.level, e.text.toStdString());
        EXPECT_EQ(seen, c.expected);
    }
}

} // namespace
} // namespace kelvorxd
