// Intrinsic arguments: reading them, and turning an assignment through further target levels
// (indices, accessors, operators, splits) into the new value of the target.
#include "tavi/src/arith.h"
#include "tavi/src/arguments.h"

#include "base/src/baseexception.h"
#include "base/tests/errorof.h"

#include <gtest/gtest.h>

#include <stdexcept>

using tavi::GetArgument;
using tavi::LocalRuntime;
using tavi::Parameter;
using tavi::SetArgumentList;
using tavi::SetArgumentStore;
using Level = SetArgumentStore::Type;
using Op = SetArgumentStore::Operator;

namespace {

using kelvor::test::errorOf;

// An assignment "target(args)[levels] = source": the stack holds the source, then the
// intrinsic's arguments, then each further level's arguments.
struct Assignment {
    // The list that list() makes refers to this stack rather than to copies of its values, so an
    // Assignment has to outlive the lists made from it.
    LocalRuntime local;
    SetArgumentStore store;

    Assignment(const Parameter& source, std::vector<Parameter> args)
    {
        // With this value at index 0, the source is at index 1 and the first argument at index 2;
        // a reader that counted from the bottom of the stack would pick up "below" instead.
        local.stack_.push_back(Parameter("below")); // the caller's own values
        local.stack_.push_back(source);
        for (auto& a : args)
            local.stack_.push_back(a);
        // The first entry stands for the intrinsic's own arguments, so the entries number one more
        // than the calls of level().
        SetArgumentStore::Entry e;
        e.args_ = int(args.size());
        store.list_.push_back(e);
    }
    void level(Level type, std::vector<Parameter> args = {}, Op op = Op::None,
               const tavi::Access* acc = nullptr)
    {
        SetArgumentStore::Entry e;
        e.entry_ = type;
        e.args_ = int(args.size());
        // The offset is taken before the level's arguments are pushed and counts from index 2,
        // where the arguments begin. With one intrinsic argument the stack holds three values
        // here, so the level's first argument has offset 1.
        e.offset_ = int(local.stack_.size()) - 2;
        e.operator_ = op;
        e.acc_ = acc;
        for (auto& a : args)
            local.stack_.push_back(a);
        store.list_.push_back(e);
    }
    // The 2 is the stack index of the first argument; the source is found just below it.
    SetArgumentList list() { return SetArgumentList(store, local, 2); }
};

} // namespace

TEST(GetArgument, ReadsFromTheStackAndReportsMissingArguments)
{
    LocalRuntime local;
    // The 9 lies below the window of two arguments starting at index 1, so args[0] is "a". Indices
    // count from 0 but the message counts from 1, hence "Argument 3" for args[2].
    local.stack_ = {Parameter(9), Parameter("a"), Parameter(2.5)};
    const GetArgument args(local, 2, 1);
    EXPECT_EQ(args[0].asString(), "a");
    EXPECT_EQ(args[1].asDouble(), 2.5);
    EXPECT_EQ(errorOf([&] { args[2]; }), "Argument 3 is missing (2 given).");
}

TEST(SetArgumentList, PlainAssignmentReturnsTheSourceItself)
{
    Assignment a(Parameter(2.0), {Parameter(1)});
    const SetArgumentList set = a.list();
    EXPECT_EQ(set.size(), 1);
    EXPECT_EQ(set[0].asInt(), 1);
    EXPECT_EQ(&set.source(), &a.local.stack_[1]);
    // The addresses are compared, not the values: without a further level the source is handed
    // back by reference, and temp_ keeps its default integer 0.
    EXPECT_EQ(&set.newValue(3.0), &set.source());
    EXPECT_EQ(set.temp_.list(), "0 (integer)"); // untouched
    bool called = false;
    // The callable supplies the target's current value. A plain assignment does not need that
    // value, so the callable must not run.
    EXPECT_EQ(&set.newValueFunc([&] {
        called = true;
        return IString("x");
    }),
              &set.source());
    EXPECT_FALSE(called);
}

TEST(SetArgumentList, OperatorLevelCombinesCurrentAndSource)
{
    Assignment a(Parameter(2.0), {});
    a.level(Level::Operator, {}, Op::Plus);
    const SetArgumentList set = a.list();
    const Parameter& v = set.newValue(3.0);
    // A computed value lives in temp_ of the list, so the reference is good only as long as the
    // list, which is why the list is a named object here.
    EXPECT_EQ(&v, &set.temp_);
    EXPECT_EQ(v.list(), "5 (float)");

    Assignment s(Parameter(" b"), {});
    s.level(Level::Operator, {}, Op::Plus);
    bool called = false;
    const SetArgumentList sset = s.list();
    // The current value is the left operand and the source the right one: "a" plus " b" gives "a
    // b", where the other order would give " ba". Here the callable has to run.
    EXPECT_EQ(sset.newValueFunc([&] {
                      called = true;
                      return IString("a");
                  })
                  .asString(),
              "a b");
    EXPECT_TRUE(called);
}

TEST(SetArgumentList, SetParamByLevel)
{
    Assignment a(Parameter(4), {});
    a.level(Level::Split);
    const SetArgumentList set = a.list();
    Parameter target(1);
    // The second argument is the entry to start from. Entry 0 is the intrinsic's, entry 1 is the
    // split, which setParam refuses; 2 is past the last entry, so the source is simply stored.
    EXPECT_EQ(errorOf([&] { set.setParam(target, 1, set.source()); }),
              "Splitting is not allowed in this context.");
    set.setParam(target, 2, set.source()); // at the number of entries: plain
    EXPECT_EQ(target.asInt(), 4);
    EXPECT_THROW(set.setParam(target, -1, set.source()), std::out_of_range);
}

TEST(SetArgumentList, IndexLevelsThenOperator)
{
    // target(2) += 10 on the vector (1,2,3).
    Assignment a(Parameter(10), {});
    // Indices count from 1, so 2 picks the second component: 2 + 10 = 12, and the other two
    // components come back unchanged.
    a.level(Level::Argument, {Parameter(2)});
    a.level(Level::Operator, {}, Op::Plus);
    const SetArgumentList set = a.list();
    EXPECT_EQ(set.newValue(DVect3(1, 2, 3)).asVect3(), DVect3(1, 12, 3));

    // Under an intrinsic a list is written as List::getForSet does: list(4) = x appends to a
    // list of 3, list(0) = x (or any index below 1) inserts a first element, list(9) = x
    // appends too; the original is kept (the language's own strict writes: language_test).
    tavi::List l(3);
    Parameter current(l);
    const struct {
        std::int64_t index;
        std::uint64_t at;
    } writes[] = {{4, 3}, {0, 0}, {-5, 0}, {9, 3}, {2, 1}};
    for (const auto& w : writes) {
        Assignment b(Parameter("new"), {});
        b.level(Level::Argument, {Parameter(w.index)});
        // The result is copied because b.list() is a temporary: a reference into its temp_ would
        // dangle after this statement.
        const Parameter written = b.list().newValue(current);
        // Only index 2 names an existing element, so only that write keeps the size at 3; the
        // other four add one element each.
        EXPECT_EQ(written.asList().size(), w.index == 2 ? 3u : 4u) << w.index;
        EXPECT_EQ(written.asList()[w.at].asString(), "new") << w.index;
    }
    EXPECT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].asInt(), 0);
    // list(4)(1) = x: the appended element is an integer, which takes no index.
    Assignment deeper(Parameter("new"), {});
    deeper.level(Level::Argument, {Parameter(4)});
    deeper.level(Level::Argument, {Parameter(1)});
    EXPECT_FALSE(errorOf([&] { deeper.list().newValue(current); }).empty());

    // tensor(1,2) *= 3 sets the 12 component.
    Assignment c(Parameter(3), {});
    c.level(Level::Argument, {Parameter(1), Parameter(2)});
    c.level(Level::Operator, {}, Op::Mult);
    // The script's indices (1,2) are read back as (0,1), since SymTensor counts from 0. The fourth
    // constructor value, 2, is the 12 component, and 2 * 3 = 6.
    EXPECT_EQ(c.list().newValue(SymTensor(1, 1, 1, 2, 0, 0)).asTensor()(0, 1), 6.0);

    Assignment d(Parameter(1), {});
    d.level(Level::Argument, {Parameter(4)});
    EXPECT_EQ(errorOf([&] { d.list().newValue(DVect3()); }), "4 is out of range (1 to 3).");
    Assignment e(Parameter(1), {});
    e.level(Level::Argument, {Parameter(1)});
    EXPECT_EQ(errorOf([&] { e.list().newValue(IString("s")); }), "A string cannot be indexed.");
}

TEST(SetArgumentList, AccessorLevel)
{
    // Reads and writes the first component of a vector scaled by its argument.
    class Scaled : public tavi::Access {
    public:
        Parameter get(const Parameter& whole, const Parameter* args, int) const override
        {
            return Parameter(whole.asVect3().x() * args[0].toDouble());
        }
        void set(Parameter& whole, const Parameter* args, int, const Parameter& v) const override
        {
            DVect3 w = whole.asVect3();
            // The division undoes the scaling in get, so that a value written and read with the
            // same argument comes back as it was.
            w.rx() = v.toDouble() / args[0].toDouble();
            whole.setVect3(w);
        }
    } scaled;
    Assignment a(Parameter(4.0), {});
    a.level(Level::Accessor, {Parameter(2.0)}, Op::None, &scaled);
    a.level(Level::Operator, {}, Op::Minus);
    // The operator works on what the accessor reads: get gives 5 * 2 = 10, minus 4 leaves 6, and
    // set stores 6 / 2 = 3 in the first component.
    EXPECT_EQ(a.list().newValue(DVect3(5, 0, 0)).asVect3(), DVect3(3, 0, 0));
}

TEST(Arith, IntegersAndErrors)
{
    using namespace tavi::arith;
    EXPECT_EQ(plus(Parameter(2), Parameter(3)).list(), "5 (integer)");
    // Two integers divide to an integer and drop the remainder; one float operand is enough to
    // make the result a float.
    EXPECT_EQ(div(Parameter(7), Parameter(2)).list(), "3 (integer)");
    EXPECT_EQ(div(Parameter(7.0), Parameter(2)).list(), "3.5 (float)");
    EXPECT_EQ(mult(Parameter(2), Parameter(DVect2(1, 2))).list(), "(2,4) (vector2)");
    EXPECT_EQ(errorOf([] { div(Parameter(1), Parameter(0)); }), "Division by zero.");
    // The sum is checked instead of wrapping round to a negative number.
    EXPECT_EQ(
        errorOf([] { plus(Parameter(std::numeric_limits<std::int64_t>::max()), Parameter(1)); }),
        "Integer overflow.");
    EXPECT_EQ(errorOf([] { minus(Parameter("a"), Parameter(1)); }),
              "Cannot apply - to string and integer.");
}

TEST(ThreadingLock, TakesTheLockOnlyWhileThreadsRun)
{
    // No thread is marked as running, so the guard leaves the lock alone and try_lock succeeds
    // inside its scope. That try_lock takes the lock for real, hence the unlock after it.
    SpinLock lock;
    {
        tavi::ThreadingLock guard(lock);
        EXPECT_FALSE(guard.locked());
        EXPECT_TRUE(lock.try_lock());
        lock.unlock();
    }
    LocalRuntime::threadingActive_ = 1;
    {
        tavi::ThreadingLock guard(lock);
        EXPECT_TRUE(guard.locked());
        EXPECT_FALSE(lock.try_lock());
        // With false the guard does not touch the lock even while threads run; otherwise it would
        // wait here for the lock that the first guard holds.
        tavi::ThreadingLock off(lock, false);
        EXPECT_FALSE(off.locked());
    }
    // Leaving the scope has released the lock, although the guard created last never held it.
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
    // The member is static and outlives the test, so it is put back for the tests that run
    // afterwards.
    LocalRuntime::threadingActive_ = 0;
}
