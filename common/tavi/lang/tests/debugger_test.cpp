// The debugger engine of the VM: where a script stops (start, breakpoints, steps, errors), what a
// stop sees (position, locals, call stack), and that nothing stops while the debugger is not
// engaged or while a stop lasts.
#include "tavi/lang/language.h"

#include "tavi/lang/tests/testsupport.h"
#include "tavi/lang/vm.h"

#include "tavi/interface/idebug.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/symbol.h"

#include "base/tests/errorof.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using kelvor::test::errorOf;
using tavi::IDebug;
using tavi::Parameter;
using tavi::test::definition;

using Action = std::function<void(IDebug&)>;

// A host whose debugger records each stop as "function:line" (and its message) and answers it
// with the next action (none left: the stop ends without resuming).
class DebugHost : public tavi::test::TestHost {
public:
    // Everything is recorded before the action runs, so the entry describes the stop itself and
    // not what the action changes. When no action is left the method returns without telling the
    // debugger to go on, and that aborts the script.
    void debug(IDebug* d, const IString& message) override
    {
        stops_.push_back(std::string(d->getFunction()) + ":" + std::to_string(d->getLineNumber()));
        const auto [first, end] = d->getColumnRange();
        places_.push_back(std::to_string(d->getLineNumber()) + ":" + std::to_string(first) + "-" +
                          std::to_string(end));
        messages_.push_back(message);
        if (next_ < actions_.size())
            actions_[next_++](*d);
    }
    std::vector<Action> actions_;
    // Index of the next action to use. A test that installs a new list after some were used must
    // set it back to 0.
    std::size_t next_ = 0;
    std::vector<std::string> stops_;
    std::vector<std::string> places_; // "line:first-end" of each stop
    std::vector<std::string> messages_;
};

class Debugger : public testing::Test {
protected:
    void SetUp() override
    {
        tavi::test::reset();
        tavi::vm::clearBreakpoints();
        tavi::vm::setHost(&host_);
        tavi::lang::define(definition(
            {"define f a", "    local x", "    x = g(a)", "    x = x + 1", "    return x", "end"},
            "src", 1));
        tavi::lang::define(definition(
            {"define g v", "    local w", "    w = v * 2", "    return w", "end"}, "src", 7));
        tavi::lang::define(definition(
            {"define bad", "    local l", "    l = [1]", "    return l[3]", "end"}, "src", 20));
    }
    // Breakpoints and the debug flags are kept outside the fixture, so they are cleared here to
    // keep one test from stopping the scripts of the next.
    void TearDown() override
    {
        g().debugEngaged(false);
        g().debugStopAtStart(false);
        tavi::vm::clearBreakpoints();
        tavi::test::reset();
    }
    tavi::GlobalRuntime& g() { return *tavi::test::runtime().globalRuntime(); }
    // Runs name(1) as "tavi debug" does; the error text, or empty.
    std::string debugRun(const char* name, bool engage = true,
                         std::vector<Parameter> args = {Parameter(std::int64_t(1))})
    {
        // Engaging also asks for a stop at the start, so an engaged run has its first stop at the
        // first statement, before any breakpoint is needed. Both flags go off again after the run,
        // even when the script failed, since errorOf turns the error into text.
        g().debugEngaged(engage);
        g().debugStopAtStart(engage);
        const std::string error = errorOf([&] { g().findSymbol(name)->execute(args, &result_); });
        g().debugEngaged(false);
        g().debugStopAtStart(false);
        return error;
    }
    DebugHost host_;
    Parameter result_;
};

TEST_F(Debugger, StopsWhereTheStepsAndBreakpointsLead)
{
    const auto lineOver = [](IDebug& d) { d.stepLine(false); };
    const auto lineInto = [](IDebug& d) { d.stepLine(true); };
    const auto insInto = [](IDebug& d) { d.stepInstruction(true); };
    const auto run = [](IDebug& d) { d.run(); };
    struct Case {
        const char* what;
        std::vector<Action> actions;
        std::vector<std::string> stops;
    };
    const Case cases[] = {
        {"over lines", {lineOver, lineOver, lineOver, run}, {"f:3", "f:4", "f:5"}},
        {"into a call", {lineInto, lineInto, lineInto, run}, {"f:3", "g:9", "g:10", "f:4"}},
        {"instructions into a call",
         {insInto, insInto, insInto, run},
         {"f:3", "f:3", "g:9", "g:10"}},
        {"a breakpoint on a function",
         {[](IDebug& d) {
              // The capital letter checks that function names match without regard to case.
              d.setBreakAtFunction("G", true);
              d.run();
          },
          run},
         {"f:3", "g:9"}},
        {"a breakpoint on a line, then cleared",
         {[](IDebug& d) {
              d.setBreakAtLine(4, true);
              d.setBreakAtLine(5, true);
              d.setBreakAtLine(5, false);
              d.run();
          },
          [](IDebug& d) {
              d.clearAllBreakpoints();
              d.run();
          }},
         {"f:3", "f:4"}},
        {"to a line index", {[](IDebug& d) { d.stepToLine(4); }, run}, {"f:3", "f:5"}},
        {"to an instruction index",
         {[](IDebug& d) { d.stepToInstruction(d.getInstruction() + 2); }, run},
         {"f:3", "f:3"}},
        {"a breakpoint on an instruction",
         {[](IDebug& d) {
              d.setBreakAtInstruction(d.getInstruction() + 3, true);
              d.run();
          },
          run},
         {"f:3", "f:4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Breakpoints outlast a run, so one left by the previous case would add stops to this one.
        tavi::vm::clearBreakpoints();
        host_.actions_ = c.actions;
        host_.next_ = 0;
        host_.stops_.clear();
        EXPECT_EQ(debugRun("f"), "");
        EXPECT_EQ(host_.stops_, c.stops);
        // Stopping must not change the outcome: g(1) is 2, and f adds 1.
        EXPECT_EQ(result_.toString(), "3");
    }
}

TEST_F(Debugger, AStopSeesItsFrameAndTheCallStack)
{
    std::vector<std::string> seen;
    host_.actions_ = {[](IDebug& d) { d.setBreakAtFunction("g", true), d.run(); },
                      [&](IDebug& d) { d.stepLine(false); },
                      [&](IDebug& d) {
                          const IStringList names = d.getLocalNames();
                          for (std::size_t i = 0; i < names.size(); ++i)
                              seen.push_back(
                                  std::string(names[i]) + "=" +
                                  std::string(d.getLocalValue(std::int64_t(i)).toString()));
                          for (const IString& s : d.getCallStack())
                              seen.push_back(s);
                          seen.push_back(std::string(d.getSource()));
                          d.run();
                      }};
    EXPECT_EQ(debugRun("f"), "");
    EXPECT_EQ(seen, (std::vector<std::string>{"v=1", "w=2", "function g at line 10 of source src",
                                              "function f at line 3 of source src", "src"}));
    EXPECT_EQ(host_.messages_.front(), "Stopped at the start of f, line 3, instruction 1.");
    EXPECT_EQ(host_.messages_[1], "Breakpoint in g, line 9, instruction 1.");
}

TEST_F(Debugger, AStopWithoutResumingEndsTheScript)
{
    // The host has no actions here, so the first stop returns without resuming. Only the beginning
    // of the error is compared, which leaves room for text after it.
    EXPECT_EQ(debugRun("f").substr(0, std::string(tavi::vm::abortedText).size()),
              tavi::vm::abortedText);
    // The abort is no error to stop at again.
    EXPECT_EQ(host_.stops_, std::vector<std::string>{"f:3"});
    // The runtime is usable after it.
    host_.actions_ = {[](IDebug& d) { d.run(); }};
    host_.next_ = 0;
    EXPECT_EQ(debugRun("f"), "");
}

TEST_F(Debugger, AnErrorStopsOnceWhereItIsRaised)
{
    host_.actions_ = {[](IDebug& d) { d.run(); }, [](IDebug& d) { d.run(); }};
    // bad takes no arguments, hence the empty list. It asks for element 3 of a list with one
    // element. Resuming from the stop at the error does not swallow it: the caller still receives
    // it.
    const std::string error = debugRun("bad", true, {});
    EXPECT_NE(error.find("In function bad at line 23 of source src."), std::string::npos) << error;
    // An assertion that ends the test is needed here, because the next line reads the second
    // message, which exists only if there were two stops.
    ASSERT_EQ(host_.stops_, (std::vector<std::string>{"bad:22", "bad:23"}));
    EXPECT_EQ(host_.messages_[1].substr(0, 7), "ERROR: ");
}

TEST_F(Debugger, NothingStopsWhileTheDebuggerIsNotEngaged)
{
    host_.actions_ = {[](IDebug& d) {
                          d.setBreakAtFunction("g", true);
                          d.setBreakAtLine(4, true);
                          d.run();
                      },
                      [](IDebug& d) { d.run(); }, [](IDebug& d) { d.run(); }};
    EXPECT_EQ(debugRun("f"), "");
    EXPECT_EQ(host_.stops_, (std::vector<std::string>{"f:3", "g:9", "f:4"}));
    host_.stops_.clear();
    EXPECT_EQ(debugRun("f", false), "");
    // The error still reaches the caller, but without a stop.
    EXPECT_NE(debugRun("bad", false, {}), "");
    EXPECT_TRUE(host_.stops_.empty());
    // Both breakpoints from the first run are still set, so the quiet runs were quiet because the
    // debugger was off and not because the breakpoints had gone.
    EXPECT_EQ(tavi::vm::breakpointCount(), 2u);
}

// Each stop names its statement's columns on its first line (the first and the one after it,
// from 0): a statement after "then" its own, a block's closing line that line's words; comments
// and continuation marks are not part of it.
TEST_F(Debugger, AStopNamesItsStatementsColumns)
{
    tavi::lang::define(definition({"define cols a", "    local x",
                                   "    x = a + 1   ; a comment",
                                   "    if a = 1 then x = 2",
                                   "    loop while x < 3",
                                   "      x = x + &",
                                   "          1",
                                   "    endloop",
                                   "    return x", "end"},
                                  "src", 30));
    // One action is used per instruction, so the list must be longer than the run. If it ran out,
    // the script would be aborted and the error check would fail.
    host_.actions_.assign(40, [](IDebug& d) { d.stepInstruction(false); });
    EXPECT_EQ(debugRun("cols"), "");
    std::vector<std::string> places;
    // A statement may take several instructions, each with its own stop at the same place. Only
    // neighbouring repeats are merged, so a return to the loop's first line still counts.
    for (const std::string& p : host_.places_) {
        if (places.empty() || places.back() != p)
            places.push_back(p);
    }
    EXPECT_EQ(places, (std::vector<std::string>{"32:4-13", "33:4-23", "33:18-23", "34:4-20",
                                                "35:6-13", "37:4-11", "34:4-20", "38:4-12"}));
}

} // namespace
