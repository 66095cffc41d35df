// Tests of the history list with the counter kind: definitions through the prototypes, the
// walk of the record store in step order, histories added later, purge, lookups, sampling by
// interval and a failing sample.
#include "fakekinds.h"

#include "base/src/baseexception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kelvor::InputLine;
using kelvorxd::History;
using kelvorxd::HistoryList;
using listtest::CounterHistory;

// The lines built here differ only in their text; the other arguments stay fixed, so a test result
// depends on the words alone.
InputLine historyLine(const char* text)
{
    return InputLine(QString::fromUtf8(text), QStringLiteral("test.dat"), 1, false, false);
}

class HistoryListTest : public ::testing::Test {
protected:
    HistoryListTest()
    {
        // Registration order matters: a definition is offered to the prototypes in turn, so
        // "counter down" is declined by the first (step 1) and taken by the second (step -1).
        list.registerHistory(new CounterHistory(QString(), 1));
        list.registerHistory(new CounterHistory(QString(), -1));
    }
    // Parses one definition, which also adds the new history to the list. The static_cast holds
    // because the fixture registers CounterHistory prototypes and no other kind. The expectation
    // checks that the kind consumed the whole line.
    CounterHistory* define(const char* text)
    {
        kelvorxd::Parse p(historyLine(text));
        auto* h = static_cast<CounterHistory*>(list.parseAll(p));
        EXPECT_FALSE(p.isToken()) << text;
        return h;
    }
    // Every record as (step, value or "-" per storage index).
    std::vector<std::string> walk() const
    {
        std::vector<std::string> rows;
        std::vector<double> values;
        std::vector<bool> valid;
        std::uint64_t step = 0;
        // The returned position serves as both cursor and end mark: passing 0 reads the first
        // record and returns 1, passing 1 reads the second, and a return of 0 means nothing was
        // read. The arrays are reused between calls, so they can grow when a later record holds
        // more histories.
        for (std::int64_t p = list.getData(0, &values, &valid, &step); p;
             p = list.getData(p, &values, &valid, &step)) {
            std::string row = std::to_string(step) + ":";
            for (std::size_t k = 0; k < values.size(); ++k)
                row += valid[k] ? " " + std::to_string(int(values[k])) : std::string(" -");
            rows.push_back(row);
        }
        return rows;
    }

    HistoryList list;
};

TEST_F(HistoryListTest, DefinitionsPickTheKindByKeywordAndTheNextPrototypeWhenOneDeclines)
{
    CounterHistory* up = define("counter up");
    // Keywords match in any case and may be shortened: "COUNT" is accepted for "counter".
    CounterHistory* down = define("COUNT down");
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(up->stepSize(), 1);
    EXPECT_EQ(down->stepSize(), -1);
    EXPECT_EQ(up->getID(), 1u);
    EXPECT_EQ(down->getID(), 2u);
    EXPECT_EQ(down->getLabel(), "Counting down");
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(HistoryListTest, ADefinitionThatNoKindTakesIsTheParsersErrorAndAddsNothing)
{
    // Each line fails at a different point: no keyword at all, an unknown kind, a known kind whose
    // direction every prototype declines, and a kind with its direction left out.
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"", "Missing keyword."},
        {"bogus up", "Unrecognized keyword \"bogus\"."},
        {"counter sideways", "Unrecognized keyword \"sideways\"."},
        {"counter", "Missing keyword after \"counter\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        kelvorxd::Parse p(historyLine(c.line));
        try {
            list.parseAll(p);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    // A failed parse must leave no half-made history behind, whichever stage it failed in.
    EXPECT_EQ(list.size(), 0u);
}

TEST_F(HistoryListTest, TheKeywordReaderAndTheClassReaderUseTheGivenKind)
{
    // The kind's keyword is passed separately, so the line holds just what would follow it.
    kelvorxd::Parse byKeyword(historyLine("down"));
    auto* down = static_cast<CounterHistory*>(list.parseWithKeyword(byKeyword, "counter"));
    EXPECT_EQ(down->stepSize(), -1);
    CounterHistory up(QString(), 1);
    kelvorxd::Parse byClass(historyLine("up"));
    EXPECT_EQ(static_cast<CounterHistory*>(list.parseWithClass(byClass, up))->stepSize(), 1);
    // Only the given object is asked here. It counts up and declines "down", even though the list
    // has a registered prototype that would take it.
    kelvorxd::Parse wrong(historyLine("down"));
    EXPECT_THROW(list.parseWithClass(wrong, up), Exception);
    kelvorxd::Parse unknown(historyLine("up"));
    EXPECT_THROW(list.parseWithKeyword(unknown, "zone"), Exception);
    // The two successful reads each added a history. The local prototype is not a member, and the
    // two failed reads added nothing.
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(HistoryListTest, TheWalkGivesRecordsInStepOrderAndALaterHistoryIsInvalidInOlderOnes)
{
    CounterHistory* a = define("counter up");
    define("counter down");
    list.storeAll(10);
    list.storeAll(20);
    CounterHistory* c = define("counter up");
    list.storeAll(30);
    // The third history joins after two records, so those rows keep two columns. In the row for
    // step 30 it gives its own first count, 1, beside 3 and -3.
    EXPECT_EQ(walk(), (std::vector<std::string>{"10: 1 -1", "20: 2 -2", "30: 3 -3 1"}));
    EXPECT_EQ(a->getStartPosition(), 0);
    // Start positions count records from 0: two were stored before this history existed, so its
    // first sample is in record 2.
    EXPECT_EQ(c->getStartPosition(), 2);
    EXPECT_EQ(c->getStorageIndex(), 2);
    EXPECT_EQ(a->getValueRange(), std::make_pair(1.0, 3.0));
    EXPECT_EQ(a->getStepRange(), std::make_pair(std::uint64_t(10), std::uint64_t(30)));
    // Arrays longer than a record: the entries beyond it read invalid.
    std::vector<double> values(5, 7.0);
    std::vector<bool> valid(5, true);
    std::uint64_t step = 0;
    EXPECT_EQ(list.getData(0, &values, &valid, &step), 1);
    EXPECT_EQ(valid, (std::vector<bool>{true, true, false, false, false}));
    // Null arrays only step on; past the end and before the start there is nothing.
    EXPECT_EQ(list.getData(1, nullptr, nullptr, nullptr), 2);
    // Three records occupy positions 0 to 2, so 3 is the first position past the end.
    EXPECT_EQ(list.getData(3, &values, &valid, &step), 0);
    EXPECT_EQ(list.getData(-1, &values, &valid, &step), 0);
}

TEST_F(HistoryListTest, PurgeErasesTheSamplesAndKeepsTheHistories)
{
    CounterHistory* a = define("counter up");
    list.storeAll(1);
    list.storeAll(2);
    define("counter down");
    list.purge();
    EXPECT_EQ(list.size(), 2u);
    EXPECT_TRUE(walk().empty());
    // With no samples left, the lower bound is back at DBL_MAX, a start value that any ordinary
    // first sample would lower.
    EXPECT_EQ(a->getValueRange().first, DBL_MAX);
    list.storeAll(5);
    // Purge drops the records but not the counters' own state: the first history had reached 2 and
    // goes on to 3, while the second, never sampled before, gives -1.
    EXPECT_EQ(walk(), (std::vector<std::string>{"5: 3 -1"}));
    list.removeAll();
    EXPECT_EQ(list.size(), 0u);
    EXPECT_TRUE(walk().empty());
    // removeAll leaves the prototypes registered, so definitions still work, and storage indices
    // start again from 0.
    EXPECT_EQ(define("counter up")->getStorageIndex(), 0);
}

TEST_F(HistoryListTest, ASampleThatFailsLeavesNoRecord)
{
    CounterHistory* a = define("counter up");
    define("counter down");
    list.storeAll(1);
    // The first history throws when its count would reach 2, which happens in the second storeAll,
    // before the record is complete.
    a->failWhenReaching(2);
    EXPECT_THROW(list.storeAll(2), std::runtime_error);
    EXPECT_EQ(walk(), (std::vector<std::string>{"1: 1 -1"}));
    // Clears the failure so that the next storeAll can finish. Its row shows 2 and -2, so neither
    // count kept an advance from the failed step.
    a->failWhenReaching(0);
    list.storeAll(3);
    // The failing sample took the value before the later histories were asked.
    EXPECT_EQ(walk().back(), "3: 2 -2");
}

TEST_F(HistoryListTest, InactiveHistoriesRecordNothing)
{
    CounterHistory* a = define("counter up");
    define("counter down");
    a->setActive(false);
    list.storeAll(1);
    // An inactive history keeps its column, marked invalid, so the storage indices of the others
    // do not shift.
    EXPECT_EQ(walk(), (std::vector<std::string>{"1: - -1"}));
}

TEST_F(HistoryListTest, LookupsTryTheNameIgnoringCaseThenTheIDAndANamelessOneIsNamedByItsID)
{
    CounterHistory* a = define("counter up");
    CounterHistory* b = define("counter down");
    b->setName("Disp");
    CounterHistory* c = define("counter up");
    c->setName("1"); // a name that reads as another history's ID wins
    struct Case {
        const char* text;
        const History* found;
    } cases[] = {
        {"disp", b}, {"DISP", b}, {"1", c}, {"2", b}, {"3", c}, {"4", nullptr}, {"x", nullptr},
    };
    // With IDs 1, 2 and 3 for a, b and c, the text "1" finds c by name before a's ID is
    // considered, while "3" matches no name and finds c by ID.
    for (const Case& k : cases)
        EXPECT_EQ(list.lookup(QString::fromUtf8(k.text)), k.found) << k.text;
    // The name is derived from the ID on request and does not take part in the name lookup;
    // otherwise "1" could have found this history above.
    EXPECT_EQ(a->getName(), IString("1"));
    EXPECT_EQ(list.lookupWithName("Disp"), static_cast<const kelvorxd::IHistory*>(b));
}

TEST_F(HistoryListTest, TheSolverStepSamplesEveryNthStep)
{
    define("counter up");
    list.setNStep(3);
    for (std::uint64_t step = 0; step <= 10; ++step)
        list.stepped(step);
    // Step 0 is a multiple of 3 but is not sampled; the first record comes at step 3.
    EXPECT_EQ(walk(), (std::vector<std::string>{"3: 1", "6: 2", "9: 3"}));
    // An interval of 0 turns sampling off. Step 12 would have been due under the interval of 3, so
    // an unchanged count of three rows proves it.
    list.setNStep(0);
    list.stepped(12);
    EXPECT_EQ(walk().size(), 3u);
}

} // namespace
