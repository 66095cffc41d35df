// The script callback list on its own (a runtime, a cycle sequence, no engine): the three
// kinds of call, removal, and the list through an archive with its argument values and
// settings, the functions found again by name.
#include "module/src/cyclelist.h"
#include "module/src/globals.h"
#include "module/src/tavicallback.h"

#include "base/tests/errorof.h"
#include "shared/src/archive.h"
#include "shared/src/stream.h"
#include "tavi/lang/language.h"
#include "tavi/src/functioninfo.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/symbol.h"
#include "utility/tests/restoreprotocol.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

namespace {

using kelvor::Archive2;
using kelvorxd::CycleList;
using kelvorxd::TaviCallback;
using kelvorxd::TaviCallList;

class TaviCallListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the functions are defined, as define() passes no runtime along.
        tavi::Main::global_ = main_.get();
        // Each call adds its argument to the global "sum".
        f_ = define({"define f a", "    global sum", "    sum = sum + a", "end"}, "f", {"a"});
        g_ = define({"define g", "end"}, "g", {});
        // Registered in this order, but getRegEvents lists the events by name, with cycle_start
        // first. The tests address them by position, 0 and 1, and count on exactly two being
        // registered.
        list_.registerGETaviCallEvent("solve_complete", "after a solve");
        list_.registerGETaviCallEvent("cycle_start", "before a step");
    }
    void TearDown() override { tavi::Main::global_ = nullptr; }

    // Turns the lines into a script function and returns its symbol. The argument names are passed
    // apart from the "define" line and have to agree with it. Source lines are numbered from 1.
    tavi::Symbol* define(const std::vector<std::string>& lines, const std::string& name,
                         const std::vector<std::string>& arguments)
    {
        tavi::FunctionInfo info;
        info.name_ = name;
        info.arguments_ = arguments;
        for (std::size_t i = 0; i < lines.size(); ++i)
            info.source_.emplace_back(QString::fromStdString(lines[i]), QStringLiteral("test"),
                                      std::uint32_t(i + 1), false, false);
        return tavi::lang::define(info);
    }

    // Keeps split_ as long as args_, with one false for each argument. The length is read from
    // c.args_ because args has been moved from by then.
    TaviCallback call(tavi::Symbol* s, std::vector<tavi::Parameter> args = {})
    {
        TaviCallback c(s);
        c.args_ = std::move(args);
        c.split_.assign(c.args_.size(), false);
        return c;
    }

    // Gives 0 while the runtime has no "sum", so a test can ask before f has ever run.
    double sum() const
    {
        tavi::Symbol* s = main_->globalRuntime()->findSymbol("sum");
        return s ? s->value().toDouble() : 0.0;
    }

    // The name "List" has to be the one used for the restore. The archive is closed with cleanup()
    // before the bytes are taken from the buffer.
    std::string save(Archive2::Mode mode) const
    {
        shared::StreamBuffer buffer;
        Archive2 a(buffer, Archive2::State::Save, mode, Archive2::Save);
        a.init();
        a.saveObj("List", list_);
        a.cleanup();
        return buffer.data();
    }

    // Declared first and so destroyed last: the list and the cycle sequence go before the runtime
    // whose symbols they refer to. f_ and g_ are plain pointers to such symbols and own nothing.
    std::unique_ptr<tavi::Main> main_ = std::make_unique<tavi::Main>();
    CycleList cycles_;
    TaviCallList list_;
    tavi::Symbol* f_ = nullptr;
    tavi::Symbol* g_ = nullptr;
};

TEST_F(TaviCallListTest, AGlobalCallAnnouncesItsFunctionWhileSomethingListens)
{
    struct Listener : shared::Connector {
        std::vector<IString> names;
    } listener;
    TaviCallback global = call(f_, {tavi::Parameter(1.0)});
    global.global_ = true;
    const TaviCallback plain = call(f_, {tavi::Parameter(2.0)});

    global.execute(nullptr); // nothing listens yet
    TaviCallback::globalExecution.connect(&listener, [&listener](const IString& name) {
        listener.names.push_back(name);
    });
    global.execute(nullptr);
    plain.execute(nullptr);
    // The signal is static while the listener is local to this test and captured by reference.
    // Without the disconnect, a later execution would call into a dead object.
    TaviCallback::globalExecution.disconnect(&listener);
    global.execute(nullptr);
    EXPECT_EQ(listener.names, std::vector<IString>{IString("f")});
    // Every execution runs the function, announced or not: three global calls add 1 each and the
    // plain one adds 2. Only the global call made while the listener was connected left a name.
    EXPECT_EQ(sum(), 5.0);
}

TEST_F(TaviCallListTest, EventsAreTheRegisteredNamesAndCallsJoinThemOnce)
{
    EXPECT_EQ(list_.getRegEvents(), QStringLiteral("cycle_start,solve_complete"));
    list_.addTaviCallEvent(1, g_, QString());
    list_.addTaviCallEvent(1, g_, QString());
    list_.addTaviCallEvent(0, f_, QString());
    // Outside the events, or without a function: nothing.
    list_.addTaviCallEvent(2, g_, QString());
    list_.addTaviCallEvent(-1, g_, QString());
    list_.addTaviCallEvent(0, nullptr, QString());
    EXPECT_EQ(list_.eventCalls(1), (std::vector<const tavi::Symbol*>{g_}));
    EXPECT_EQ(list_.eventCalls(0), (std::vector<const tavi::Symbol*>{f_}));
    list_.callEvent("solve_complete");
    list_.callEvent("nothing");
    // f is not among the calls of event 1, so this removes nothing and g stays.
    list_.removeTaviCallEvent(1, f_, QString());
    EXPECT_EQ(list_.eventCalls(1).size(), 1u);
    // When removing, event -1 means every event, whereas adding with -1 did nothing. Only g is
    // taken out, and f stays at event 0.
    list_.removeTaviCallEvent(-1, g_, QString());
    EXPECT_TRUE(list_.eventCalls(1).empty());
    EXPECT_EQ(list_.eventCalls(0).size(), 1u);
}

TEST_F(TaviCallListTest, RemovingEverywhereLeavesTheFunctionNowhere)
{
    list_.addCycleTaviCall(1.0, call(f_, {tavi::Parameter(1)}));
    list_.addCycleTaviCall(2.5, call(f_, {tavi::Parameter(2)}));
    list_.addCycleTaviCall(3.0, call(g_));
    list_.addTaviCallEvent(0, f_, QString());
    list_.addTaviCallEvent(1, f_, QString());
    list_.addIndexedTaviCall(4, call(f_, {tavi::Parameter(3)}));
    // One position only.
    EXPECT_TRUE(list_.removeCycleTaviCall(2.5, f_));
    EXPECT_FALSE(list_.removeCycleTaviCall(2.5, f_));
    // Left over are f at 1.0 and g at 3.0. The second removal at 2.5 found nothing and said so
    // with false.
    EXPECT_EQ(list_.getTaviCalls().size(), 2);
    // Neither event nor position: every event, every position.
    list_.removeTaviCallEvent(-1, f_, QString());
    // DBL_MAX stands for every position, as -1 does for every event.
    list_.removeCycleTaviCall(DBL_MAX, f_);
    EXPECT_EQ(list_.getTaviCalls(), (QList<QPair<double, QString>>{{3.0, "g"}}));
    EXPECT_EQ(cycles_.cycleEntries(), (QList<QPair<double, QString>>{{3.0, "g"}}));
    EXPECT_TRUE(list_.eventCalls(0).empty() && list_.eventCalls(1).empty());
    // Indexed calls are a separate kind: the two sweeping removals above left this one in place,
    // so it can still be found and removed.
    EXPECT_TRUE(list_.removeIndexedTaviCall(4, f_));
    EXPECT_TRUE(list_.indexedCalls(4).empty());
    // The reset also has to take g's call out of the cycle sequence, which is an object of its
    // own.
    list_.reset();
    EXPECT_TRUE(list_.empty());
    EXPECT_TRUE(cycles_.cycleEntries().isEmpty());
}

class TaviCallListArchiveTest : public TaviCallListTest,
                                public ::testing::WithParamInterface<Archive2::Mode> {};

TEST_P(TaviCallListArchiveTest, RoundTripKeepsArgumentsAndSettings)
{
    TaviCallback c = call(f_, {tavi::Parameter(10)});
    c.interval_ = 2;
    c.intervalBase_ = 1;
    c.timeInterval_ = 0.25;
    c.timeStart_ = 3.5;
    c.reduction_ = TaviCallback::Reduction::Max;
    c.asSplit_ = true;
    c.global_ = true;
    list_.addCycleTaviCall(1.5, c);
    list_.addIndexedTaviCall(-3,
                             call(f_, {tavi::Parameter("text"), tavi::Parameter(DVect3(1, 2, 3))}));
    list_.addTaviCallEvent(1, g_, QStringLiteral("note"));
    const std::string bytes = save(GetParam());

    list_.reset();
    const StringList warnings = kelvor::test::restoreWithRemap(bytes, "List", list_);
    EXPECT_TRUE(warnings.empty());
    // The reset emptied the cycle sequence too, so the restored call must be in it again before
    // cycles_.step() can run it.
    list_.reinstateTaviCalls();
    EXPECT_EQ(cycles_.cycleEntries(), (QList<QPair<double, QString>>{{1.5, "f"}}));
    const std::vector<TaviCallback> indexed = list_.indexedCalls(-3);
    ASSERT_EQ(indexed.size(), 1u);
    EXPECT_EQ(indexed[0].sym_, f_);
    EXPECT_EQ(indexed[0].toString(), "f(text,(1,2,3))");
    EXPECT_EQ(list_.eventCalls(1), (std::vector<const tavi::Symbol*>{g_}));

    // The restored cycle call runs with its argument, interval and interval base: at steps
    // 1 and 3 of 0 to 4.
    kelvorxd::Globals globals;
    // With interval 2 and base 1, f runs at steps 1 and 3 and adds 10 each time, 20 in all. Had
    // the base been lost, steps 0, 2 and 4 would give 30; without the interval, all five steps
    // would give 50.
    for (uint64_t step = 0; step <= 4; ++step) {
        globals.setTotalCycles(step);
        cycles_.step();
    }
    EXPECT_EQ(sum(), 20.0);
}

TEST_P(TaviCallListArchiveTest, AFunctionGoneBeforeRemapDropsItsCalls)
{
    list_.addCycleTaviCall(1.0, call(f_, {tavi::Parameter(1)}));
    list_.addCycleTaviCall(2.0, call(g_));
    list_.addTaviCallEvent(0, f_, QString());
    const std::string bytes = save(GetParam());
    list_.reset();
    // The callback clears every symbol and defines only g anew. That g is a different symbol under
    // the same name, so g_ is replaced as well; the old pointer is no longer usable.
    const StringList warnings = kelvor::test::restoreWithRemap(bytes, "List", list_, [this] {
        main_->globalRuntime()->clearSymbols();
        g_ = define({"define g", "end"}, "g", {});
    });
    // One warning for each lost use of f: its cycle call and its event call. The call of g is
    // found by name and stays at 2.0.
    EXPECT_EQ(warnings,
              (StringList{"Failed pointer index lookup!", "Failed pointer index lookup!"}));
    EXPECT_EQ(list_.getTaviCalls(), (QList<QPair<double, QString>>{{2.0, "g"}}));
    EXPECT_TRUE(list_.eventCalls(0).empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, TaviCallListArchiveTest,
                         ::testing::Values(Archive2::Binary, Archive2::Text), [](const auto& p) {
                             // Names the two variants of each test in the test output, in place of
                             // a plain number.
                             return p.param == Archive2::Binary ? "Binary" : "Text";
                         });

TEST_F(TaviCallListTest, AnArgumentThatCannotBeSavedRefusesTheSave)
{
    // Adding the call is allowed; it is the save that throws. The type alone decides, as the list
    // is empty.
    list_.addIndexedTaviCall(1, call(f_, {tavi::Parameter(tavi::List())}));
    EXPECT_EQ(kelvor::test::errorOf([this] { save(Archive2::Binary); }),
              "The callback f holds an argument of type list, which cannot be saved.");
}

} // namespace
