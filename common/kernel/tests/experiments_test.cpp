// The developer experiments whose output depends on the machine or the clock, checked for
// their form; and the handle table behind the lookup experiment.
#include "kernel/src/experiments.h"
#include "kernel/src/handlelookup.h"

#include "base/src/baseexception.h"
#include "base/src/istring.h"
#include "shared/src/stream.h"

#include <gtest/gtest.h>

#include <QtNetwork/QHostInfo>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace kelvorxd {
namespace {

// Runs the experiments into an in-memory stream and checks only what does not vary: fixed
// prefixes, line counts, digits-only fields and exact text where the input fixes it. The tests
// split the collected text into lines and look at them one by one. Handle rules are checked on a
// local table, where slot numbers and counts are known exactly. Tests that create handles through
// objects or the lookup experiment use the global handleLookup instead, so they compare its size
// with an earlier one or count the occupied entries.
class Collect : public shared::Stream {
public:
    Collect() : shared::Stream(Write) {}
    // Reports the whole size as taken, so the writer sees no short write.
    uint64_t write(const char* data, uint64_t size) override
    {
        text.append(data, size);
        return size;
    }
    bool flush() override { return true; }
    std::string text;
};

// The empty text needs its own test, because find_first_not_of gives npos for it too. "120"
// passes; "", "-1" and "1.5" do not.
bool isUnsigned(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A final newline adds no empty line: "a\nb\n" gives two entries and the empty text none, so the
// line counts below are counts of finished lines.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> r;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        r.push_back(l);
    return r;
}

TEST(HandleLookupTable, SlotsCountsAndStaleHandles)
{
    HandleLookup table;
    TestData2 a, b, c;
    // The first handle of an empty table: slot 0, count 1.
    const ThingHandle first = table.generateHandle(&a);
    // The arguments are slot index, repeat count and process, in that order.
    EXPECT_EQ(first, ThingHandle(0, 1, 0));
    EXPECT_EQ(table.lookupHandle(first), &a);
    // Returned and regenerated: slot 0 again with count 2; the old handle is stale.
    table.returnHandle(first);
    EXPECT_EQ(table.lookupHandle(first), nullptr);
    const ThingHandle second = table.generateHandle(&b);
    EXPECT_EQ(second, ThingHandle(0, 2, 0));
    // Slot 0 is occupied by b now, so the count alone, 1 against 2, keeps the old handle from
    // reaching b.
    EXPECT_EQ(table.lookupHandle(first), nullptr);
    EXPECT_EQ(table.lookupHandle(second), &b);
    // A stale return changes nothing.
    table.returnHandle(first);
    EXPECT_EQ(table.lookupHandle(second), &b);
    // Had the stale return been accepted, slot 0 would be listed as free while b still holds it,
    // and a later handle could take it over.
    EXPECT_TRUE(table.process_[0].free_.empty());

    // addHandle at slot 5 of process 2 makes slots 0 to 5 there, 0 to 4 free.
    const ThingHandle foreign(5, 7, 2);
    table.addHandle(foreign, &c);
    // Process 2 needs index 2, so the list grows to three entries, the one for process 1 included.
    ASSERT_EQ(table.process_.size(), 3u);
    EXPECT_EQ(table.process_[2].entries_.size(), 6u);
    EXPECT_EQ(table.process_[2].free_, (std::unordered_set<std::uint64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(table.lookupHandle(foreign), &c);
    table.addHandle(foreign, &c); // the same handle for the same thing is harmless
    EXPECT_EQ(table.lookupHandle(foreign), &c);
    // A clash gives the duplicate message and changes nothing.
    try {
        table.addHandle(foreign, &a);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Internal error:  Duplicate Handles!");
    }
    EXPECT_EQ(table.lookupHandle(foreign), &c);
    // Out of range: no process 3, no slot 6.
    EXPECT_EQ(table.lookupHandle(ThingHandle(0, 1, 3)), nullptr);
    EXPECT_EQ(table.lookupHandle(ThingHandle(6, 1, 2)), nullptr);
    table.returnHandle(ThingHandle(6, 1, 2));
    // The next handle of process 2 takes one of its free slots.
    table.setProcess(2);
    // The free slots are kept in an unordered set, so which of 0 to 4 is taken is not fixed; the
    // checks give only the range.
    const ThingHandle reused = table.generateHandle(&a);
    EXPECT_EQ(reused.originatingProcess(), 2u);
    EXPECT_LT(reused.index(), 5u);
    // A slot that addHandle only made on the way to slot 5 has never been given out, so its count
    // starts at 1.
    EXPECT_EQ(reused.repeatCount(), 1u);
    // Five free slots less the one just taken. The return of slot 6 above, which does not exist,
    // added none.
    EXPECT_EQ(table.process_[2].free_.size(), 4u);
}

TEST(HandleLookupTable, AnObjectFreesItsSlotSlotZeroIncluded)
{
    // The global table may already have slots from other tests, so the size is noted here and the
    // check at the end allows at most one more: the object takes a free slot or adds one.
    const std::size_t before = handleLookup.process_[0].entries_.size();
    ThingHandle held;
    {
        // The inner block ends the object's life while the copy in held stays, so the lookup after
        // it uses the handle of a destroyed object.
        TestData2 t;
        held = t.handle();
        EXPECT_EQ(&t.handle(), &t.handle()); // a second call keeps the handle
        EXPECT_EQ(handleLookup.lookupHandle(held), &t);
    }
    EXPECT_EQ(handleLookup.lookupHandle(held), nullptr);
    EXPECT_TRUE(handleLookup.process_[0].free_.count(held.index()));
    EXPECT_LE(handleLookup.process_[0].entries_.size(), before + 1);
}

TEST(Experiments, IdDomainAndSearch)
{
    {
        Collect out;
        kelvor::TextStream ts(out);
        // The time is passed in instead of read from the clock, which makes the whole output
        // predictable.
        experiment::id(ts, std::time_t(0x6b23c235));
        EXPECT_EQ(out.text, "0x6b23c235\n");
    }
    {
        Collect out;
        kelvor::TextStream ts(out);
        experiment::domain(ts);
        const auto l = lines(out.text);
        ASSERT_EQ(l.size(), 3u) << out.text;
        // rfind with start position 0 can match only at the very beginning, so a result of 0 means
        // "starts with". What follows the prefix depends on the machine's network setup and is
        // left open.
        EXPECT_EQ(l[0].rfind("QHostInfo::localDomainName() ", 0), 0u);
        EXPECT_EQ(l[1], "QHostInfo::localHostName() " + QHostInfo::localHostName().toStdString());
        EXPECT_EQ(l[2].rfind("info.hostName() ", 0), 0u);
    }
    // The result counts from the start of the text, not from the start position: "abc" in "abcABC"
    // from 1 skips the match at 0 and gives 3. An empty pattern matches even at the end, position
    // 3 of "abc", while a start beyond the end finds nothing.
    const struct {
        const char* text;
        const char* pattern;
        std::size_t from;
        std::size_t found;
    } cases[] = {
        {"shear-p", "-p", 0, 5},        {"SHEAR-P", "-p", 0, 5},
        {"SHEAR-P", "-e", 0, std::string::npos}, {"abcABC", "abc", 1, 3},
        {"abc", "abcd", 0, std::string::npos},   {"abc", "", 3, 3},
        {"abc", "a", 4, std::string::npos},
    };
    for (const auto& c : cases)
        EXPECT_EQ(caseInsensitiveFind(c.text, c.pattern, c.from), c.found)
            << c.text << " " << c.pattern << " " << c.from;
}

TEST(Experiments, LookupWritesFourLinesAndFreesItsSlots)
{
    for (std::uint64_t count : {0u, 1u, 50u}) {
        Collect out;
        kelvor::TextStream ts(out);
        experiment::lookupExperiment(ts, nullptr, count);
        const auto l = lines(out.text);
        ASSERT_EQ(l.size(), 4u) << out.text;
        // "Array lookup took <time> (baseline) using <memory>", both unsigned integers.
        const std::string head = "Array lookup took ", mid = " (baseline) using ";
        // For "Array lookup took 12 (baseline) using 400" this is 20: the head is 18 characters
        // long, so the time is the 2 characters from 18, and the memory starts at 20 + 18 = 38.
        const std::size_t at = l[0].find(mid);
        ASSERT_EQ(l[0].rfind(head, 0), 0u) << l[0];
        // Must stop the test here: adding to npos would wrap round and cut the line at a
        // meaningless place.
        ASSERT_NE(at, std::string::npos) << l[0];
        EXPECT_TRUE(isUnsigned(l[0].substr(head.size(), at - head.size()))) << l[0];
        EXPECT_TRUE(isUnsigned(l[0].substr(at + mid.size()))) << l[0];
        const char* names[] = {"Hash", "Map", "Handle"};
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(l[std::size_t(k) + 1].rfind(std::string(names[k]) + " lookup took ", 0),
                      0u)
                << l[std::size_t(k) + 1];
        // Slots may remain in the table after the experiment, so the entries that still point to a
        // thing are counted, not the slots.
        const auto& p = handleLookup.process_[0];
        std::size_t held = 0;
        for (const auto& e : p.entries_)
            held += e.thing_ != nullptr;
        EXPECT_EQ(held, 0u) << count;
    }
}

TEST(Experiments, AccumulatorHelpers)
{
    {
        Collect out;
        kelvor::TextStream ts(out);
        // The two terms stay apart in the accumulator: the printed value is their sum 0.5,
        // followed by the bit patterns of 1.0 and -0.5 and two unused places.
        kelvor::AccOnly acc(1.0);
        acc.accumulate(-0.5);
        experiment::outAcc(ts, acc);
        EXPECT_EQ(out.text, "Accum 5.0000000000000000e-01 3ff0000000000000 bfe0000000000000"
                            "                0                0 \n");
    }
    EXPECT_NO_THROW(experiment::dComp(0.1, 0.1));
    // A difference of about 1e-16 is already an error, and so is NaN against NaN, since NaN equals
    // nothing, itself included.
    const std::pair<double, double> unequal[] = {{0.1, 0.1000000000000001}, {NAN, NAN}, {0.0, NAN}};
    for (const auto& [a, b] : unequal) {
        try {
            experiment::dComp(a, b);
            ADD_FAILURE() << a << " " << b;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Accumulator Error");
        }
    }
    // Kind 2: three fresh draws, then each comes back almost negated.
    std::srand(7);
    double v[6];
    // The same argument gives different results from call to call, so the six calls must follow
    // each other directly.
    for (double& x : v)
        x = experiment::generateValue(2);
    for (int k = 0; k < 3; ++k) {
        EXPECT_GT(v[k], 0.0);
        // Each pair nearly cancels: its sum is only about 7e-16 of the draw.
        EXPECT_EQ(v[k + 3], v[k] * -0.9999999999999993);
    }
    for (int k = 0; k < 100; ++k) {
        const double u = experiment::generateValue(3);
        EXPECT_TRUE(u >= -1.0 && u <= 1.0) << u;
    }
}

TEST(Experiments, TestAccum2WritesRepetitionsAndTotals)
{
    const struct {
        std::uint32_t count, repetitions;
    } cases[] = {{0, 3}, {0, 0}, {4, 2}};
    for (const auto& c : cases) {
        Collect out;
        kelvor::TextStream ts(out);
        experiment::testAccum2(ts, c.count, c.repetitions);
        const auto l = lines(out.text);
        // Each repetition writes its values and one summary line, and three totals follow: 4
        // values and 2 repetitions give 2 * 5 + 3 = 13 lines, no repetitions just 3.
        ASSERT_EQ(l.size(), std::size_t(c.repetitions) * (c.count + 1) + 3) << out.text;
        std::size_t at = 0;
        for (std::uint32_t j = 0; j < c.repetitions; ++j) {
            for (std::uint32_t k = 0; k < c.count; ++k, ++at)
                EXPECT_EQ(l[at].rfind("Value = ", 0), 0u) << l[at];
            // "rep = " and the repetition in two characters, then the two vector texts.
            EXPECT_EQ(l[at].rfind("rep = ", 0), 0u) << l[at];
            EXPECT_EQ(l[at].find(" ref = (", 6), 8u) << l[at];
            EXPECT_NE(l[at].find(")accum = ("), std::string::npos) << l[at];
            if (c.count == 0) {
                // With nothing added both vectors must be zero, so no other digit may appear. The
                // search starts at " ref = " to leave out the repetition number before it.
                EXPECT_EQ(l[at].find_first_of("123456789", l[at].find(" ref = ")),
                          std::string::npos)
                    << l[at];
            }
            ++at;
        }
        EXPECT_EQ(l[at].rfind("TotRef = ", 0), 0u);
        EXPECT_EQ(l[at + 1].rfind("TotAccum = ", 0), 0u);
        EXPECT_EQ(l[at + 2].rfind("Increase = ", 0), 0u);
    }
}

} // namespace
} // namespace kelvorxd
