// The module layer's model-wide objects: globals (defaults, one notice per change, reset, the
// block, the user's thread count), random numbers (a seed fixes the sequence, a restore
// continues it), the listing widths, processes and their solve targets, the cycle sequence
// and scripting callbacks, and the factor-of-safety element registry.
#include "module/src/cyclelist.h"
#include "module/src/domain.h"
#include "module/src/format.h"
#include "module/src/fosregistry.h"
#include "module/src/globals.h"
#include "module/src/parse.h"
#include "module/src/process.h"
#include "module/src/random.h"
#include "module/src/tavicallback.h"

#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "shared/src/stream.h"
#include "shared/tests/testsettings.h"
#include "threadpool/include/threadpool.h"

#include "base/tests/errorof.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kelvorxd {
namespace {

using kelvor::Archive2;

// Writes one object as a block labelled "Block" into a text archive held in memory and returns its
// bytes. The calls keep a fixed order: init() before the object is saved, cleanup() before the
// bytes are taken from the buffer.
template <typename T> std::string saveBlock(const T& object)
{
    shared::StreamBuffer buffer;
    Archive2 a(buffer, Archive2::State::Save, Archive2::Text, Archive2::Save);
    a.init();
    a.saveObj("Block", object);
    a.cleanup();
    return buffer.data();
}

// Counterpart of saveBlock(). The label has to be read first, since restoreObj() continues from
// where restoreLabel() stopped. The object is filled in place, so a caller can give it other
// values beforehand and see them replaced.
template <typename T> void restoreBlock(const std::string& bytes, T& object)
{
    shared::StreamBuffer buffer(bytes);
    Archive2 a(buffer, Archive2::State::Restore, Archive2::Text, Archive2::Save);
    a.init();
    EXPECT_EQ(a.restoreLabel(), kelvor::Label("Block").encode_);
    a.restoreObj(object);
    a.cleanup();
}

TEST(Globals, DefaultsAndTheThreadsOfTheUserAreApplied)
{
    shared::test::SettingsRedirect settings;
    // The pool's thread count belongs to the whole process, not to a Globals object, so it is
    // noted here and put back at the end for the tests that follow.
    const uint32_t before = kelvor::ThreadPool::threadCount();
    {
        Globals g;
        EXPECT_EQ(Globals::global_, &g);
        EXPECT_EQ(g.getPrecision(), 6u);
        EXPECT_EQ(g.getPrecisionDefault(), 6u);
        EXPECT_FALSE(g.getCompressFiles());
        EXPECT_TRUE(g.getDeterministicDefault());
        EXPECT_EQ(g.getThreads(), 0u);
        // With no choice made getThreads() reads 0, which stands for one thread per processor.
        EXPECT_EQ(kelvor::ThreadPool::threadCount(), kelvor::ThreadPool::numberOfProcessors());
        g.setThreads(3);
        EXPECT_EQ(kelvor::ThreadPool::threadCount(), 3u);
    }
    EXPECT_EQ(Globals::global_, nullptr);
    {
        // The user's choice outlives the object and is applied by the next one.
        kelvor::ThreadPool::setThreadCount(1);
        // The pool was set to 1 just before, so the 3 read below can only come from this
        // constructor applying the kept choice.
        Globals g;
        EXPECT_EQ(g.getThreads(), 3u);
        EXPECT_EQ(kelvor::ThreadPool::threadCount(), 3u);
        // Back to 0, so the choice of 3 is not left behind.
        g.setThreads(0);
    }
    kelvor::ThreadPool::setThreadCount(before);
}

TEST(Globals, EachChangeIsAnnouncedOnceAndResetKeepsTheSessionValues)
{
    shared::test::SettingsRedirect settings;
    Globals g;
    std::vector<unsigned> precisions;
    std::vector<bool> determinism;
    // The lambdas write to the two vectors by reference. The receiver is declared after the
    // vectors and therefore ends before them.
    struct Receiver : shared::Connector {
    } receiver;
    g.precisionChanged.connect(&receiver, [&](unsigned p) { precisions.push_back(p); });
    g.determinismChanged.connect(&receiver, [&](bool on) { determinism.push_back(on); });
    // Only a real change is announced. The precision starts at 6, so setting 6 is silent, the
    // first 0 is announced, the second is not, and 9 is: the receiver sees 0 and 9.
    g.setPrecision(6);
    g.setPrecision(0);
    g.setPrecision(0);
    g.setPrecision(9);
    // Determinism starts on, so the first call is a change and the second is none.
    g.setDeterministic(false);
    g.setDeterministic(false);
    EXPECT_EQ(precisions, (std::vector<unsigned>{0, 9}));
    EXPECT_EQ(determinism, (std::vector<bool>{false}));

    g.setTotalCycles(12);
    g.setGravity(DVect(-9.81));
    g.setLargeStrain(true);
    g.setCluster(true);
    g.setDeterministicDefault(false);
    // reset() clears what belongs to the model: cycles, gravity and the large strain choice. The
    // cluster flag, the determinism default and the precision of 9 belong to the session and stay.
    g.reset();
    EXPECT_EQ(g.getTotalCycles(), 0u);
    EXPECT_EQ(g.getGravity(), DVect(0.0));
    // Large strain has a state for "not chosen", distinct from Off. A reset must lead back to that
    // state and not to Off.
    EXPECT_EQ(g.largeStrain(), Globals::LargeStrain::NotSet);
    EXPECT_TRUE(g.getCluster());
    EXPECT_FALSE(g.getDeterministicDefault());
    EXPECT_EQ(g.getPrecision(), 9u);
    // A precision beyond what a listing can show is the largest it shows.
    g.setPrecision(4000000000u);
    // 4000000000 still fits in 32 unsigned bits, so the setter receives the number intact and the
    // limit is its own doing.
    EXPECT_EQ(g.getPrecision(), Globals::maxPrecision);
}

TEST(Globals, TheBlockCarriesTheModelValues)
{
    shared::test::SettingsRedirect settings;
    std::string bytes;
    {
        // The saving object lives in a block of its own because Globals::global_ points to a
        // single live object: it has to be gone before the restoring one is made.
        Globals g;
        g.setTimestep(1e-3);
        g.setTotalCycles(400);
        g.setSuperCycles(20);
        g.setGravity(DVect(0.5));
        g.setPrecision(3);
        g.setFactorOfSafety(1.25);
        g.setLargeStrain(false);
        g.setOrientTracking(true);
        bytes = saveBlock(g);
    }
    // A new object has precision 6, as the first test shows, so the 3 read below must come from
    // the block.
    Globals g;
    restoreBlock(bytes, g);
    EXPECT_EQ(g.getTimestep(), 1e-3);
    EXPECT_EQ(g.getTotalCycles(), 400u);
    EXPECT_EQ(g.getSuperCycles(), 20u);
    EXPECT_EQ(g.getGravity(), DVect(0.5));
    EXPECT_EQ(g.getPrecision(), 3u);
    EXPECT_EQ(g.getFactorOfSafety(), 1.25);
    // Saved from setLargeStrain(false), this must return as Off. NotSet would mean that the choice
    // was lost.
    EXPECT_EQ(g.largeStrain(), Globals::LargeStrain::Off);
    EXPECT_TRUE(g.getOrientTracking());
}

TEST(Domain, TheBlockCarriesExtentConditionsRateAndTolerance)
{
    std::string bytes;
    {
        Domain d;
        d.setDomainExtent(DExtent(DVect(-3.0), DVect(4.0)), false);
        d.setCondition(1, 2);
        // Axis and condition names match in any case: "X" and "Reflect" set axis 0 to condition 1.
        // An axis that does not exist, such as "w", returns false and changes nothing checked
        // below.
        EXPECT_TRUE(d.setCondition(QStringLiteral("X"), QStringLiteral("Reflect")));
        EXPECT_FALSE(d.setCondition(QStringLiteral("w"), QStringLiteral("reflect")));
        d.setCondition(0, 7); // no such condition: ignored
        DMatrix<3, 3> rate;
        rate(0, 1) = 2.5;
        d.setStrainRate(rate);
        d.setRemapTolerance(0.25);
        bytes = saveBlock(d);
    }
    Domain d;
    restoreBlock(bytes, d);
    EXPECT_EQ(d.getDomainExtent(), DExtent(DVect(-3.0), DVect(4.0)));
    // Still 1 from "Reflect": the attempt to set condition 7 on this axis left it alone.
    EXPECT_EQ(d.getCondition(0u), 1);
    EXPECT_EQ(d.getCondition(1u), 2);
    // The same condition read by name: code 2, set by number on axis 1, is "stop" on axis y.
    EXPECT_EQ(d.getCondition(QStringLiteral("y")), QStringLiteral("stop"));
    EXPECT_EQ(d.getStrainRate()(0, 1), 2.5);
    EXPECT_EQ(d.getRemapTolerance(), 0.25);
    d.reset();
    EXPECT_EQ(d.getDomainExtent(), DExtent(DVect(-1.0), DVect(1.0)));
    EXPECT_EQ(d.getCondition(1u), 0);
}

TEST(Random, ASeedFixesTheSequenceAndARestoreContinuesIt)
{
    Random a(7);
    std::vector<double> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(a.uniform());
    // Setting the same seed again starts the sequence over, although five numbers have been drawn
    // since the first time.
    a.setSeed(7);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a.uniform(), first[size_t(i)]);
    // The range is half open: 0 can occur, 1 cannot.
    for (double v : first) {
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 1.0);
    }
    // Mid-pair of normal numbers: the saved state includes the spare one.
    a.gauss();
    const std::string bytes = saveBlock(a);
    // Drawn from the saved generator itself after the save, as the reference for the restored one.
    // Values in a braced list are evaluated from left to right, so both lists make their draws in
    // the same order. The first gauss() uses up the spare number; a restore that dropped the spare
    // would differ from there on.
    const std::vector<double> expected{a.gauss(), a.gauss(), a.uniform(), a.gauss()};
    // Another seed on purpose, so that agreement can only come from the restored state.
    Random b(1);
    restoreBlock(bytes, b);
    EXPECT_EQ(b.getSeed(), 7);
    const std::vector<double> continued{b.gauss(), b.gauss(), b.uniform(), b.gauss()};
    EXPECT_EQ(continued, expected);
}

TEST(Format, VectorWidthsFollowThePrecision)
{
    shared::test::SettingsRedirect settings;
    // This has to come before a Globals object exists. Each of the three components adds one
    // column per digit of precision, so the width is 25 + 3 * 6 = 43.
    EXPECT_EQ(format::evector3(), 25 + 18); // no globals: precision 6
    Globals g;
    g.setPrecision(0);
    EXPECT_EQ(format::evector3(), 25);
    EXPECT_EQ(format::fvector3(), 16);
    g.setPrecision(4);
    // 25 + 3 * 4 = 37, and for the fixed form below 16 + 3 * 4 = 28.
    EXPECT_EQ(format::evector3(), 37);
    EXPECT_EQ(format::fvector3(), 28);
}

TEST(Processes, MechanicalTargetsExistOnlyWhileAModuleSuppliesThem)
{
    ProcessList list;
    auto* mechanical = new ProcessMechanical;
    auto* thermal = new ProcessThermal;
    list.add(mechanical);
    list.add(thermal);
    EXPECT_EQ(list.getProcessNames(false), (QStringList{"mechanical", "thermal"}));
    // With true, thermal is left out although it is in the list.
    EXPECT_EQ(list.getProcessNames(true), (QStringList{"mechanical"}));
    EXPECT_TRUE(list.getLimitKeywords().isEmpty());
    // The word "ratio" alone is not enough: without a supplier there is no value to compare, and
    // the answer is null rather than an error.
    EXPECT_EQ(list.createTarget(1e-5, "ratio", nullptr), nullptr);

    double ratio = 0.5;
    int owner = 0;
    // The keywords come back in the process's own order, not in the order supplied: convergence is
    // given first here but listed second. A name the process does not know, such as "unknown", is
    // not listed.
    mechanical->supply("convergence", &owner, [] { return 2.0; });
    mechanical->supply("ratio", &owner, [&ratio] { return ratio; });
    mechanical->supply("unknown", &owner, [] { return 0.0; });
    EXPECT_EQ(list.getLimitKeywords(), (QStringList{"ratio", "convergence"}));
    {
        // The targets sit in an inner block so that they are gone before the suppliers are
        // withdrawn below.
        SolveTargetList targets;
        targets.append(list.createTarget(QVariant(1e-3), "RATIO", nullptr));
        targets.append(list.createTarget(QVariant("2"), "convergence", mechanical));
        ASSERT_NE(targets[0], nullptr);
        EXPECT_EQ(targets[0]->keyword(), "ratio");
        // The supplier reads ratio by reference, so the target follows it: 0.5 is above the limit
        // of 1e-3. Once ratio equals the limit the target is met, so the comparison includes
        // equality.
        EXPECT_FALSE(targets[0]->met());
        ratio = 1e-3;
        EXPECT_TRUE(targets[0]->met());
        EXPECT_TRUE(targets[1]->met());
        // Naming a process restricts the search to it, and thermal supplies no ratio. A limit that
        // is not a number is an error instead of a null result.
        EXPECT_EQ(list.createTarget(QVariant(1.0), "ratio", thermal), nullptr);
        EXPECT_EQ(kelvor::test::errorOf([&] { list.createTarget(QVariant("x"), "ratio", nullptr); }),
                  "The solve limit x is not a number.");
    }
    // One call takes back everything supplied under this owner's address.
    mechanical->withdraw(&owner);
    EXPECT_TRUE(list.getLimitKeywords().isEmpty());
}

TEST(Processes, SettingsAreTheProcessesOwnAndTheBlockKeepsThem)
{
    std::string bytes;
    {
        ProcessList list;
        list.add(new ProcessMechanical);
        list.add(new ProcessThermal);
        ParseTavi parse(kelvor::InputLine("mechanical active off energy on thermal", "t", 1,
                                          false, false));
        Process* p = list.findProcess(parse);
        ASSERT_NE(p, nullptr);
        // Each command() reads one setting with its value: "active off", then "energy on". The
        // third call meets "thermal", which is no setting, and returns false without moving, so
        // findProcess() can read that word next.
        EXPECT_TRUE(p->command(parse));
        EXPECT_TRUE(p->command(parse));
        EXPECT_FALSE(p->command(parse));
        EXPECT_EQ(list.findProcess(parse), ProcessThermal::global_);
        EXPECT_FALSE(p->isOn());
        EXPECT_TRUE(p->energyOn());
        bytes = saveBlock(list);
    }
    // The list that was saved has ended with its block, so global_ now refers to the processes
    // added here.
    ProcessList list;
    list.add(new ProcessMechanical);
    list.add(new ProcessThermal);
    restoreBlock(bytes, list);
    EXPECT_FALSE(ProcessMechanical::global_->isOn());
    EXPECT_TRUE(ProcessMechanical::global_->energyOn());
    list.reset();
    EXPECT_FALSE(ProcessMechanical::global_->energyOn());
}

TEST(CycleList, CallsRunInPositionOrderAndReservedPlacesAreRefused)
{
    CycleList cycles;
    TaviCallList calls;
    std::string order;
    int owner = 0;
    // Added as late, early, call, but run by position: -5, 0, 10, hence "EcL".
    cycles.addPoint(10.0, "late", &owner, [&] { order += "L"; });
    cycles.addPoint(-5.0, "early", &owner, [&] { order += "E"; });
    cycles.addCall(0.0, "call", [&] { order += "c"; });
    cycles.step();
    EXPECT_EQ(order, "EcL");
    // addPoint() reserves its position, addCall() does not. That is why the call at 0 is not
    // reported and a call at -5 is refused.
    EXPECT_TRUE(cycles.isReserved(10.0));
    EXPECT_FALSE(cycles.isReserved(0.0));
    EXPECT_EQ(kelvor::test::errorOf([&] { cycles.addCall(-5.0, "x", [] {}); }),
              "Cannot add a tavi call at a reserved location.");
    // A callback without a function is ignored; a reserved place is refused before anything.
    calls.addCycleTaviCall(1.0, TaviCallback(nullptr));
    EXPECT_TRUE(calls.getTaviCalls().isEmpty());
    EXPECT_EQ(cycles.cyclePoints(),
              (QList<QPair<QString, QString>>{{"-5", "early"}, {"10", "late"}}));
    // Both points carry this owner and go together. The call was added without an owner and stays.
    cycles.removeOwner(&owner);
    EXPECT_EQ(cycles.cycleEntries(), (QList<QPair<double, QString>>{{0.0, "call"}}));
}

// A step runs the sequence as it was when the step began; what an action adds or removes
// counts from the next step, also after the step was run unchanged before (and kept).
TEST(CycleList, AChangeMadeByAnActionCountsFromTheNextStep)
{
    CycleList cycles;
    std::string order;
    uint64_t added = 0;
    // Placed after the changer, so that in the first step it is removed before its turn and must
    // still run.
    uint64_t victim = cycles.addCall(2.0, "victim", [&] { order += "v"; });
    cycles.addCall(1.0, "changer", [&] {
        order += "c";
        // The handle is zeroed after use, so the exchange happens in the first step only. Later
        // steps just append "c".
        if (victim) {
            cycles.removeCall(victim);
            victim = 0;
            added = cycles.addCall(3.0, "added", [&] { order += "a"; });
        }
    });
    cycles.step();
    EXPECT_EQ(order, "cv");
    order.clear();
    // Now the exchange shows: the victim is gone and the added call runs, giving "ca". The third
    // step repeats this with nothing changed in between.
    cycles.step();
    EXPECT_EQ(order, "ca");
    order.clear();
    cycles.step();
    EXPECT_EQ(order, "ca");
    order.clear();
    cycles.removeCall(added);
    cycles.step();
    EXPECT_EQ(order, "c");
    // A step started from inside an action runs the sequence too.
    int inner = 0;
    cycles.addCall(5.0, "nested", [&] {
        // The counter ends the recursion. The outer step runs "c" and the nested action, which
        // starts an inner step; that runs "c" again and reaches this action with inner at 1, so it
        // goes no deeper. The result is "cc" with inner at 2.
        if (inner++ == 0)
            cycles.step();
    });
    order.clear();
    cycles.step();
    EXPECT_EQ(order, "cc");
    EXPECT_EQ(inner, 2);
}

TEST(TaviCallback, ACopyHoldsItsOwnArguments)
{
    TaviCallback a;
    a.interval_ = 4;
    a.args_.push_back(tavi::Parameter(int64_t(3)));
    a.split_.push_back(true);
    a.reduction_ = TaviCallback::Reduction::Sum;
    TaviCallback b = a;
    a.args_.clear();
    a.split_.clear();
    ASSERT_EQ(b.args_.size(), 1u);
    EXPECT_EQ(b.args_[0].toDouble(), 3.0);
    EXPECT_EQ(b.split_, std::vector<bool>{true});
    EXPECT_EQ(b.interval_, 4u);
    EXPECT_EQ(b.reduction_, TaviCallback::Reduction::Sum);
    // The copy holds an argument and still counts as empty, because no function was set.
    EXPECT_TRUE(b.empty());
    // With an interval of 4 the callback is due at multiples of 4: 0 and 8, but not 3.
    EXPECT_TRUE(b.due(0));
    EXPECT_FALSE(b.due(3));
    EXPECT_TRUE(b.due(8));
}

class Element final : public FactorOfSafetyModelElement {
public:
    Element(const QString& name, int* ended) : FactorOfSafetyModelElement(name), ended_(ended) {}
    void scale(double factor, bool) override { factor_ = factor; }
    QStringList properties() const override { return {"cohesion", "friction"}; }
    // The element deletes itself, so it must be made with new and not be used after this call. The
    // count is raised first because ended_ is a member.
    void destroy() override
    {
        ++*ended_;
        delete this;
    }
    double factor_ = 1.0;

private:
    int* ended_;
};

TEST(FactorOfSafety, TheRegistryKeepsOneElementPerNameAndScalesTheActiveOnes)
{
    int ended = 0;
    auto* a = new Element("Zone", &ended);
    auto* b = new Element("Contact", &ended);
    EXPECT_EQ(FactorOfSafetyModelElement::registerElement(a), a);
    EXPECT_EQ(FactorOfSafetyModelElement::registerElement(b), b);
    // Names are compared without regard to case, so "zone" meets "Zone". The refused element is
    // destroyed by the registry, which is why ended is already 1; the caller must not use it or
    // free it again.
    EXPECT_EQ(FactorOfSafetyModelElement::registerElement(new Element("zone", &ended)), nullptr);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(FactorOfSafetyModelElement::findRegistered("ZONE"), a);
    b->setActive(false);
    FactorOfSafetyModelElement::scaleAllActive(2.0, true);
    // Only the active element was scaled. The inactive one still has the 1.0 it started with.
    EXPECT_EQ(a->factor_, 2.0);
    EXPECT_EQ(b->factor_, 1.0);
    EXPECT_EQ(FactorOfSafetyModelElement::getAllRegistered(true).size(), 1u);
    // Property names match in any case and are kept in the spelling of properties(). A name not
    // listed there is refused.
    EXPECT_TRUE(a->exclude("Cohesion"));
    EXPECT_FALSE(a->exclude("density"));
    EXPECT_EQ(a->excluded(), QStringList{"cohesion"});
    EXPECT_TRUE(a->include("cohesion"));
    EXPECT_TRUE(a->excluded().isEmpty());
    // Back to every property, inactive elements too; the registry keeps its elements.
    EXPECT_TRUE(a->exclude("friction"));
    EXPECT_TRUE(b->exclude("cohesion"));
    FactorOfSafetyModelElement::includeAllRegistered();
    EXPECT_TRUE(a->excluded().isEmpty());
    EXPECT_TRUE(b->excluded().isEmpty());
    EXPECT_EQ(FactorOfSafetyModelElement::getAllRegistered(false).size(), 2u);
    FactorOfSafetyModelElement::destroyAllRegistered();
    // The refused duplicate and the two registered elements: 1 + 2.
    EXPECT_EQ(ended, 3);
    EXPECT_TRUE(FactorOfSafetyModelElement::getAllRegistered(false).empty());
}

} // namespace
} // namespace kelvorxd
