// Shared and linked data behind scripting values: copy on write of lists, list growth by
// getForSet, maps, release of the last holder (also of deeply nested data, and from several
// threads), arrays and memory references with their errors.
#include "tavi/src/parameter.h"

#include "base/src/baseexception.h"
#include "base/tests/errorof.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

using tavi::Array;
using tavi::ArrayIndex;
using tavi::List;
using tavi::Map;
using tavi::Memory;
using tavi::Parameter;

namespace {

using kelvor::test::errorOf;

List numbers(std::initializer_list<int> values)
{
    List l;
    for (int v : values)
        l.append(Parameter(v));
    return l;
}

std::vector<std::int64_t> ints(const List& l)
{
    std::vector<std::int64_t> out;
    for (const Parameter& p : l)
        out.push_back(p.asInt());
    return out;
}

} // namespace

TEST(List, WriteIntoSharedDataCopiesFirst)
{
    List a = numbers({1, 2, 3});
    List b = a;
    ASSERT_TRUE(a.sharesData(b));
    EXPECT_EQ(a.d_->ref_.load(), 2);
    EXPECT_EQ(b.d_.id_, 0u);

    b.getForSet(1) = Parameter(7);
    EXPECT_FALSE(a.sharesData(b));
    EXPECT_EQ(ints(a), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(ints(b), (std::vector<std::int64_t>{1, 7, 3}));
    EXPECT_EQ(a.d_->ref_.load(), 1);

    // Unshared data is written in place.
    tavi::ListBase* before = b.d_.data();
    b.getForSet(0) = Parameter(9);
    EXPECT_EQ(b.d_.data(), before);
}

TEST(List, GetForSetOutsideTheListAddsOneElement)
{
    List l = numbers({1, 2, 3});
    l.getForSet(-1) = Parameter(0);
    EXPECT_EQ(ints(l), (std::vector<std::int64_t>{0, 1, 2, 3}));

    List m = numbers({1, 2, 3});
    const List keep = m;
    m.getForSet(10) = Parameter(4);
    EXPECT_EQ(ints(m), (std::vector<std::int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(ints(keep), (std::vector<std::int64_t>{1, 2, 3}));
}

TEST(List, CountConstructor)
{
    const List empty(0);
    EXPECT_TRUE(empty.empty());
    EXPECT_NE(empty.d_.data(), nullptr);
    const List three(3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[2].list(), "0 (integer)");
    EXPECT_EQ(three.hint(), 0u);
    EXPECT_THROW(List(std::numeric_limits<std::uint64_t>::max()), std::length_error);
    EXPECT_EQ(errorOf([&] { three.at(3); }), "Index 4 is outside the list of 3 elements.");
}

// Releasing a list nested a hundred thousand deep must not recurse as deep as the nesting.
TEST(List, DeeplyNestedDataIsReleasedWithoutDeepRecursion)
{
    List l;
    for (int i = 0; i < 100000; ++i) {
        List outer(1);
        outer.getForSet(0) = Parameter(l);
        l = std::move(outer);
    }
    l = List();
    SUCCEED();
}

// A list passes over the places that may hold data alone when it is freed or grows; every value
// it holds must still be released, wherever and however it came in, and stay in its place.
TEST(List, HeldValuesAreReleasedWhereverTheyCameIn)
{
    const Parameter probe{List(1)};
    auto holders = [&] { return probe.asList().d_->ref_.load() - 1; };
    auto plains = [](List& l, int n) {
        for (int i = 0; i < n; ++i)
            l.pushPlain().setInt(i);
    };
    struct Case {
        const char* name;
        std::function<void(List&)> build;
        std::vector<std::uint64_t> at; // where the probe is then
    };
    const std::vector<Case> cases = {
        {"written into a list of zeros",
         [&](List& l) {
             l = List(300);
             l.getForSet(120) = probe;
         },
         {120}},
        {"pushed between plain values, then grown past it",
         [&](List& l) {
             plains(l, 50);
             l.push() = probe;
             plains(l, 5000);
         },
         {50}},
        {"appended twice, apart",
         [&](List& l) {
             l.append(probe);
             plains(l, 40);
             l.append(probe);
             plains(l, 40);
         },
         {0, 41}},
        {"pushed in front of plain values, then more in front",
         [&](List& l) {
             plains(l, 30);
             l.pushFront() = probe;
             for (int i = 0; i < 3; ++i)
                 l.pushFront().setInt(i);
             plains(l, 200);
         },
         {3}},
        {"through the element write of the language",
         [&](List& l) {
             plains(l, 10);
             tavi::listElementForWrite(l, 11, true) = probe;
             tavi::listElementForWrite(l, 4, false) = probe;
             tavi::listElementForPlainWrite(l, 12).setInt(7);
         },
         {3, 10}},
        {"written into a copy of shared data",
         [&](List& l) {
             List other;
             plains(other, 20);
             other.getForSet(2) = probe;
             l = other;
             l.getForSet(15) = probe;
         },
         {2, 15}},
        {"put in by other means, then found",
         [&](List& l) {
             auto* d = new tavi::ListBase();
             l.d_ = d;
             for (int i = 0; i < 100; ++i)
                 d->elements_.emplace_back(i);
             d->elements_[60] = probe;
             d->elements_[70] = probe;
             d->findHeld();
         },
         {60, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            List l;
            c.build(l);
            EXPECT_EQ(holders(), int(c.at.size()));
            std::vector<std::uint64_t> found;
            for (std::uint64_t i = 0; i < l.size(); ++i)
                if (l[i].is(tavi::ParameterType::List))
                    found.push_back(i);
            EXPECT_EQ(found, c.at);
        }
        EXPECT_EQ(holders(), 0);
    }
}

TEST(List, HandlesOnSeveralThreads)
{
    const List shared = numbers({1, 2, 3});
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&shared, t] {
            for (int i = 0; i < 2000; ++i) {
                List mine = shared;
                if (i % 7 == 0)
                    mine.getForSet(0) = Parameter(t);
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(shared.d_->ref_.load(), 1);
    EXPECT_EQ(ints(shared), (std::vector<std::int64_t>{1, 2, 3}));
}

TEST(Map, KeysInInsertionOrderAndCopyOnWrite)
{
    Map m;
    m.set(Parameter("b"), Parameter(1), true);
    m.set(Parameter(2), Parameter(2), true);
    m.set(Parameter(2.0), Parameter(3), true); // the same key as the integer 2
    m.set(Parameter(true), Parameter(4), true);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m.keys()[0].list(), "b (string)");
    EXPECT_EQ(m.keys()[1].list(), "2 (integer)");
    EXPECT_EQ(m.find(Parameter(2))->asInt(), 3);
    EXPECT_EQ(m.find(Parameter(3)), nullptr);

    const Map copy = m;
    EXPECT_TRUE(m.remove(Parameter("b")));
    EXPECT_FALSE(m.remove(Parameter("b")));
    EXPECT_EQ(m.size(), 2u);
    EXPECT_EQ(copy.size(), 3u);
    EXPECT_EQ(m.find(Parameter(true))->asInt(), 4);

    EXPECT_EQ(errorOf([&] { m.set(Parameter("z"), Parameter(), false); }),
              "Key z is not in the map.");
    EXPECT_EQ(errorOf([&] { m.find(Parameter(List())); }),
              "A map key must be a boolean, a number or a string, not a list.");
}

// Keys of every kind, many of them (the index grows many times, and integer keys in steps of a
// power of two land on one slot of a table that is not mixed), found again after removals in
// the middle (which move every later entry) and in a copy.
TEST(Map, ManyKeysOfEveryKindAreFoundAfterGrowthAndRemoval)
{
    const int n = 2000;
    auto keyOf = [](int i) -> Parameter {
        switch (i % 4) {
        case 0: return Parameter(std::int64_t(i) * 1024);
        case 1: return Parameter(double(i) + 0.25);
        case 2: return Parameter(IString("k" + std::to_string(i)));
        default: return Parameter(IString(std::to_string(i * 1024))); // a text, not a number
        }
    };
    Map m;
    for (int i = 0; i < n; ++i)
        m.set(keyOf(i), Parameter(i), true);
    m.set(Parameter(true), Parameter(-1), true);
    m.set(Parameter(false), Parameter(-2), true);
    ASSERT_EQ(m.size(), std::uint64_t(n) + 2);
    // An integral float is the integer key.
    EXPECT_EQ(m.find(Parameter(1024.0 * 4))->asInt(), 4);

    const Map copy = m;
    for (int i = 0; i < n; i += 3)
        ASSERT_TRUE(m.remove(keyOf(i)));
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const Parameter* inM = m.find(keyOf(i));
        if (i % 3 == 0) {
            EXPECT_EQ(inM, nullptr);
        } else {
            ASSERT_NE(inM, nullptr);
            EXPECT_EQ(inM->asInt(), i);
        }
        ASSERT_NE(copy.find(keyOf(i)), nullptr);
        EXPECT_EQ(copy.find(keyOf(i))->asInt(), i);
    }
    EXPECT_EQ(m.find(Parameter(false))->asInt(), -2);
    EXPECT_EQ(m.find(Parameter(1)), nullptr); // true is no number key
    // Insertion order survives removals.
    EXPECT_EQ(m.keyAt(0).list(), keyOf(1).list());
    EXPECT_EQ(m.keyAt(1).list(), keyOf(2).list());
}

// Texts of every length up to past the longest that is hashed from a few loads, each made in a
// buffer that held a longer text before (stale bytes after its end) and looked up in a buffer
// with other stale bytes: a key's hash depends on its bytes alone. Texts that differ in one
// byte only are different keys.
TEST(Map, TextKeysOfEveryLengthAreFoundByTheirBytesAlone)
{
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ";
    Map m;
    for (std::size_t n = 0; n <= 40; ++n) {
        IString stale(letters);
        stale.resize(n);
        m.set(Parameter(std::move(stale)), Parameter(std::int64_t(n)), true);
        for (std::size_t at = 0; at < n; ++at) {
            IString other(letters.substr(0, n));
            other[at] = '_';
            m.set(Parameter(std::move(other)), Parameter(-1), true);
        }
    }
    for (std::size_t n = 0; n <= 40; ++n) {
        SCOPED_TRACE(n);
        IString fresh(std::string(48, '#'));
        fresh.assign(letters, 0, n); // other stale bytes after the end
        const Parameter* v = m.find(Parameter(std::move(fresh)));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->asInt(), std::int64_t(n));
    }
    EXPECT_EQ(m.size(), 41u + 40u * 41u / 2u);
}

// A key or value that is itself an entry of the map, while the write adds entries (the
// entries move) or replaces one.
TEST(Map, KeysAndValuesTakenFromTheMapItself)
{
    const int n = 200;
    Map m;
    for (int i = 0; i < n; ++i)
        m.set(Parameter(IString("k" + std::to_string(i))),
              Parameter(IString("v" + std::to_string(i))), true);
    // Each value becomes a key, its key the value (the entries grow past their capacity).
    for (int i = 0; i < n; ++i)
        m.set(m.valueAt(std::uint64_t(i)), m.keyAt(std::uint64_t(i)), true);
    ASSERT_EQ(m.size(), std::uint64_t(2 * n));
    for (int i = 0; i < n; i += 37) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.find(Parameter(IString("v" + std::to_string(i))))->asString(),
                  "k" + std::to_string(i));
        EXPECT_EQ(m.keyAt(std::uint64_t(n + i)).asString(), "v" + std::to_string(i));
    }
    // Replacing a value by another entry's value, and an entry's value by its own key.
    m.set(m.keyAt(0), m.valueAt(1), true);
    EXPECT_EQ(m.find(Parameter("k0"))->asString(), "v1");
    m.getForSet(m.keyAt(2)) = m.keyAt(2);
    EXPECT_EQ(m.valueAt(2).asString(), m.keyAt(2).asString());
}

TEST(Array, GetAndErrors)
{
    const Array none;
    try {
        none.get(ArrayIndex{0});
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Attempt to access null array.");
    }

    Array a(ArrayIndex{2, 3});
    a.getForSet(ArrayIndex{1, 2}) = Parameter(12);
    const Array b = a; // shared by reference
    EXPECT_EQ(b.get(ArrayIndex{1, 2}).asInt(), 12);
    EXPECT_EQ(errorOf([&] {
                  b.get(ArrayIndex{2, 0});
              }),
              "Index 3 is outside dimension 1 of size 2.");
    EXPECT_EQ(errorOf([&] { b.get(ArrayIndex{0}); }),
              "An array of 2 dimensions was given 1 indices.");
    EXPECT_EQ(errorOf([] { Array(ArrayIndex{2, 0}); }), "An array dimension must be at least 1.");
}

TEST(Array, LastHandleDeletesTheData)
{
    auto* a = new Array(ArrayIndex{4});
    const std::uint64_t id = a->d.data()->id_;
    auto* b = new Array(*a);
    auto* c = new Array(*b);
    EXPECT_EQ(a->d.data()->handles(), 3u);
    EXPECT_EQ(tavi::ArrayBase::lookup(id), a->d.data());
    delete b;
    EXPECT_EQ(a->d.data()->handles(), 2u);
    delete a;
    EXPECT_EQ(tavi::ArrayBase::lookup(id), c->d.data());
    delete c;
    EXPECT_EQ(tavi::ArrayBase::lookup(id), nullptr);
}

TEST(Array, HandlesOnSeveralThreads)
{
    Array shared(ArrayIndex{8});
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&shared] {
            for (int i = 0; i < 2000; ++i) {
                Array mine = shared;
                (void)mine.get(ArrayIndex{std::uint64_t(i % 8)});
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(shared.d.data()->handles(), 1u);
}

TEST(Memory, AddMovesWithinTheBlock)
{
    const char* const outOfRange = "Attempt to move memory reference out of range.";
    Memory none;
    EXPECT_NO_THROW(none.add(0));
    EXPECT_EQ(errorOf([&] { none.add(1); }), outOfRange);

    Memory m(3);
    EXPECT_EQ(errorOf([&] { m.add(-1); }), outOfRange);
    m.add(2);
    EXPECT_EQ(m.offset(), 2u);
    EXPECT_EQ(errorOf([&] { m.add(1); }), outOfRange);
    EXPECT_EQ(m.offset(), 2u);
    EXPECT_EQ(errorOf([&] { m.add(std::numeric_limits<std::int64_t>::min()); }), outOfRange);
    m.getForSet(0) = Parameter("last");
    Memory other = m;
    other.add(-2);
    EXPECT_EQ(other.get(2).asString(), "last");
    EXPECT_EQ(other.entry(2).asString(), "last");
    EXPECT_EQ(errorOf([&] { m.get(1); }), "Attempt to access memory out of range.");
}

TEST(ExecuteWithStack, NestedCallsRunAfterTheCurrentOneAndErrorsPassOn)
{
    std::vector<int> order;
    tavi::executeWithStack([&] {
        tavi::executeWithStack([&] { order.push_back(2); });
        order.push_back(1);
    });
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    order.clear();
    EXPECT_EQ(errorOf([&] {
                  tavi::executeWithStack([&] {
                      tavi::executeWithStack([&] { order.push_back(2); });
                      throw Exception("first");
                  });
              }),
              "first");
    EXPECT_EQ(order, (std::vector<int>{2}));
}
