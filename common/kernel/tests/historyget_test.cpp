// HistoryGet over a history list of stand-in histories: which records a selection delivers
// (skip, begin and end, steps beyond 32 bits, an x axis without values), its names and values
// with reversals, both extent paths, the command text read back, and the archive.
#include "kernel/src/historycommand.h"
#include "kernel/src/historyget.h"
#include "module/src/parse.h"
#include "pluglists/include/history.h"
#include "shared/src/archive.h"
#include "shared/src/stream.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

namespace {

using kelvorxd::History;
using kelvorxd::HistoryGet;

// Fills a history list by hand, builds HistoryGet selections from command words and compares what
// they deliver with values worked out from the step number. The step held here is the one input of
// the fake histories: sample() sets it and then stores a record, so a record's content follows
// from its step alone. A test samples first, has select() parse the words, and then drains the
// selection through xs() or steps it with getData(). The later tests rebuild a selection from its
// own command text and from an archive instead of reading records.
std::uint64_t currentStep = 0;

// Records value(step) at each sample.
class Fake : public History {
public:
    explicit Fake(std::function<double(std::uint64_t)> value, const QString& name = QString())
        : History(name), value_(std::move(value))
    {
    }
    // The copy shares the same step function, so it samples the same values under the new name.
    History* clone(const QString& name) const override { return new Fake(value_, name); }
    // Reads the shared step and not an argument, so the step has to be set before the list samples
    // its histories.
    double getCurrentValue() const override { return value_(currentStep); }
    QString getKeyword() const override { return QStringLiteral("fake"); }
    History* parseRest(kelvorxd::Parse&) const override { return nullptr; }
    // Puts the given name after the keyword, which is how a series name such as "fake ha" in the
    // tests differs from the bare name "ha".
    QString generateLabel() const override { return QStringLiteral("fake ") + givenName(); }

private:
    std::function<double(std::uint64_t)> value_;
};

class HistoryGetTest : public testing::Test {
protected:
    // ha: the step; hb: minus twice the step; hc: 10 + the step, recorded on even steps only.
    void SetUp() override
    {
        a_ = list_.add(new Fake([](std::uint64_t s) { return double(s); }, "ha"));
        b_ = list_.add(new Fake([](std::uint64_t s) { return -2.0 * double(s); }, "hb"));
        c_ = list_.add(new Fake([](std::uint64_t s) { return 10.0 + double(s); }, "hc"));
    }
    // Both the step and the active flag must be set before storeAll(), which samples the
    // histories. Step 1 switches hc off and leaves that record without an hc value; step 2
    // switches it on again and records 12.
    void sample(std::uint64_t step)
    {
        currentStep = step;
        c_->setActive(step % 2 == 0);
        list_.storeAll(step);
    }
    // Both ends are included: 1 to 10 stores ten records.
    void sample(std::uint64_t first, std::uint64_t last)
    {
        for (std::uint64_t s = first; s <= last; ++s)
            sample(s);
    }
    // Takes the selection by reference, so the caller's walk moves on and a second call continues
    // from where this one stopped. The limit is tested before getData(), which bounds the loop
    // even if a walk never reports its end.
    static std::vector<double> xs(HistoryGet& g, int limit = 1000)
    {
        std::vector<double> out;
        while (limit-- > 0 && g.getData())
            out.push_back(g.getXAxisValue());
        return out;
    }
    HistoryGet select(const char* words)
    {
        HistoryGet g;
        kelvorxd::Parse p(kelvor::InputLine(QString::fromUtf8(words), "test", 1, false, false));
        // Each call takes some of the words and the loop ends when a call takes none. The check
        // below it then fails the test if a word was left over, so a mistyped selection cannot
        // pass as a shorter one.
        while (kelvorxd::HistoryCommand::fillHistoryGet(p, g)) {
        }
        EXPECT_FALSE(p.isToken()) << words;
        return g;
    }
    kelvorxd::HistoryList list_;
    History* a_ = nullptr;
    History* b_ = nullptr;
    History* c_ = nullptr;
};

TEST_F(HistoryGetTest, DeliversTheSelectedRecords)
{
    sample(1, 10);
    struct Case {
        const char* words;
        std::vector<double> x;
    };
    // With skip 3 the records kept are 1, 4, 7 and 10, and begin 3 then drops only the 1. Testing
    // begin first would have given 3, 6 and 9. Against hc the x values are 10 plus the even steps,
    // so step 2 gives 12 and step 10 gives 20.
    const Case cases[] = {
        {"ha", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"ha skip 0", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"ha skip 1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        // Skipping thins the records before the begin test.
        {"ha skip 3", {1, 4, 7, 10}},
        {"ha skip 3 begin 3", {4, 7, 10}},
        {"ha begin 4 end 6", {4, 5, 6}},
        // An x axis without a value in a record passes the record over.
        {"ha vs hc", {12, 14, 16, 18, 20}},
        {"ha vs hc reverse", {-12, -14, -16, -18, -20}},
        {"ha vs step reverse", {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // A new selection for each case, so no walk position or bound carries over from the one
        // before.
        HistoryGet g = select(c.words);
        EXPECT_EQ(xs(g), c.x) << c.words;
    }
}

TEST_F(HistoryGetTest, AnEndStepStopsAndTheWalkReadsOn)
{
    sample(99, 102);
    HistoryGet g = select("ha end 100");
    EXPECT_EQ(xs(g), (std::vector<double>{99, 100}));
    // The walk stands on the record past the end: it reads on and stops again, then starts
    // afresh at the end of the store.
    EXPECT_FALSE(g.getData());
    // The first walk ended on 101 and the call above on 102, so this one meets the end of the
    // store. Only then does the next walk deliver 99 again.
    EXPECT_FALSE(g.getData());
    EXPECT_EQ(xs(g), (std::vector<double>{99, 100}));
}

TEST_F(HistoryGetTest, StepsBeyondThirtyTwoBitsAreBounds)
{
    sample(3000000000ull, 3000000003ull);
    // This is 2 to the power 32, which would become 0 if cut to 32 bits and then fail the begin
    // bound of the first case. Doubles hold integers of this size exactly, so comparing for
    // equality is sound.
    sample(4294967296ull);
    struct Case {
        const char* words;
        std::vector<double> x;
    };
    const Case cases[] = {
        {"ha begin 3000000002", {3000000002.0, 3000000003.0, 4294967296.0}},
        {"ha end 3000000001", {3000000000.0, 3000000001.0}},
        {"ha begin 3000000001 end 3000000002", {3000000001.0, 3000000002.0}},
    };
    for (const Case& c : cases) {
        HistoryGet g = select(c.words);
        EXPECT_EQ(xs(g), c.x) << c.words;
    }
}

TEST_F(HistoryGetTest, NamesValuesAndValidityWithReversals)
{
    // Two records are enough: hc has no value at step 1 and has 12 at step 2.
    sample(1, 2);
    // "reverse" before any series changes nothing; after two it reverses the second.
    HistoryGet g = select("reverse ha hc reverse");
    EXPECT_FALSE(g.isSeriesReversed(0));
    EXPECT_TRUE(g.isSeriesReversed(1));
    EXPECT_EQ(g.getSeriesName(0), QStringLiteral("fake ha"));
    EXPECT_EQ(g.getSeriesName(1), QStringLiteral("Rev_fake hc"));
    // Index 2 is one past the last series and gives an empty name. Further down, index 5 gives the
    // value 0 and index -1 counts as not valid.
    EXPECT_EQ(g.getSeriesName(2), QString());
    EXPECT_EQ(g.getXAxisName(), QStringLiteral("Step"));
    // Before a record: 0 and false.
    EXPECT_EQ(g.getSeriesValue(0), 0.0);
    EXPECT_FALSE(g.isSeriesValid(0));
    ASSERT_TRUE(g.getData());
    EXPECT_EQ(g.getSeriesValue(0), 1.0);
    EXPECT_TRUE(g.isSeriesValid(0));
    EXPECT_FALSE(g.isSeriesValid(1));
    ASSERT_TRUE(g.getData());
    // 10 plus step 2 is 12, and the reversal changes its sign.
    EXPECT_EQ(g.getSeriesValue(1), -12.0);
    EXPECT_TRUE(g.isSeriesValid(1));
    EXPECT_EQ(g.getSeriesValue(5), 0.0);
    EXPECT_FALSE(g.isSeriesValid(-1));
    // The x axis goes by the history's given name, without the "fake " that a series name carries.
    EXPECT_EQ(select("ha vs hb").getXAxisName(), QStringLiteral("hb"));
}

TEST_F(HistoryGetTest, ExtentsApplyTheReversals)
{
    // Gives ha the range 1 to 4 and hb the range -8 to -2. Reversing hb negates both ends and
    // swaps them, which makes it 2 to 8.
    sample(1, 4);
    const double big = DBL_MAX;
    struct Case {
        const char* words;
        double x1, x2, y1, y2;
    };
    // Bounds are listed as lower x, upper x, lower y, upper y. The empty extent is inside out,
    // with its lower bound above its upper one. In the last case skip 2 keeps steps 1 and 3, so
    // the reversed hb spans 2 to 6 and ha spans 1 to 3.
    const Case cases[] = {
        // No series: the empty extent.
        {"", big, -big, big, -big},
        // Plain: from the histories' own ranges.
        {"ha hb", 1, 4, -8, 4},
        {"hb reversed", 1, 4, 2, 8},
        {"ha vs hb reverse", 2, 8, 1, 4},
        // Walking (a bound or a skip).
        {"ha hb begin 2", 2, 4, -8, 4},
        {"hb reversed begin 2", 2, 4, 4, 8},
        {"ha vs hb reverse skip 2", 2, 6, 1, 3},
    };
    for (const Case& c : cases) {
        HistoryGet g = select(c.words);
        // A walk in progress keeps its place.
        const bool started = g.size() > 0 && g.getData();
        // Read before getExtent() so that the comparison after it shows whether the extent moved
        // the walk.
        const double x = g.getXAxisValue();
        const DExtent2 e = g.getExtent();
        EXPECT_EQ(e.lowerBound(), DVect2(c.x1, c.y1)) << c.words;
        EXPECT_EQ(e.upperBound(), DVect2(c.x2, c.y2)) << c.words;
        if (started) {
            const double before = g.getSeriesValue(0);
            EXPECT_EQ(g.getXAxisValue(), x) << c.words;
            ASSERT_TRUE(g.getData()) << c.words;
            // The first series changes at each step, so an equal value here would mean that the
            // walk had delivered the same record twice or had started over.
            EXPECT_NE(g.getSeriesValue(0), before) << c.words;
        }
    }
}

TEST_F(HistoryGetTest, TheCommandTextReadsBack)
{
    for (const char* words : {"ha begin 3 end 3000000000 skip 2 vs hb reverse",
                              "ha vs step reverse", "ha reversed hc"}) {
        // Nothing is sampled in this test: parsing the words needs the named histories, not their
        // records.
        const HistoryGet g = select(words);
        QString text;
        for (int i = 0; i < g.size(); ++i)
            text += kelvorxd::HistoryCommand::getSeriesCommand(i, g);
        // The series text comes first and the bounds and x axis follow, the same order as in the
        // selections above.
        text += kelvorxd::HistoryCommand::getCommand(g);
        const HistoryGet again = select(text.toUtf8().constData());
        EXPECT_EQ(kelvorxd::HistoryCommand::getCommand(again),
                  kelvorxd::HistoryCommand::getCommand(g))
            << words;
        EXPECT_EQ(again.size(), g.size()) << words;
        EXPECT_EQ(again.isXAxisReversed(), g.isXAxisReversed()) << words;
        for (int i = 0; i < g.size(); ++i) {
            EXPECT_EQ(again.getSeries(i), g.getSeries(i)) << words;
            EXPECT_EQ(again.isSeriesReversed(i), g.isSeriesReversed(i)) << words;
        }
    }
}

TEST_F(HistoryGetTest, ThroughAnArchive)
{
    // Names three histories, two series and one x axis, which is why the save target expects three
    // warnings.
    const HistoryGet g = select("ha hb reversed begin 2 end 9 skip 3 vs hc reverse");
    struct Case {
        kelvor::Archive2::Target target;
        std::vector<std::string> warnings;
    };
    // Handles are 0 in a buffer (no series then); a save file names histories that are not
    // restored here, which the remap warns about.
    const Case cases[] = {
        {kelvor::Archive2::Buffer, {}},
        {kelvor::Archive2::Save,
         {"Failed pointer index lookup!", "Failed pointer index lookup!",
          "Failed pointer index lookup!"}},
    };
    for (const Case& c : cases) {
        // The inner block ends the saving archive before the bytes are read back.
        shared::StreamBuffer buffer;
        {
            kelvor::Archive2 a(buffer, kelvor::Archive2::State::Save, kelvor::Archive2::Text,
                               c.target);
            a.init();
            a.saveObj("Get", g);
            a.cleanup();
        }
        shared::StreamBuffer in(buffer.toByteArray());
        kelvor::Archive2 a(in, kelvor::Archive2::State::Restore, kelvor::Archive2::Text, c.target);
        a.setRemapWarning(true);
        a.init();
        // The label has to be read before the object that follows it; a mismatch ends the test
        // here, since the restore would make no sense.
        ASSERT_EQ(a.restoreLabel(), kelvor::Label("Get").encode_);
        HistoryGet back;
        a.restoreObj(back);
        a.cleanup();
        // Pointers are resolved in a pass of its own after the restore, with the archive switched
        // to the remap state and started again.
        a.setState(kelvor::Archive2::State::Remap);
        a.setTarget(nullptr);
        a.init();
        back.remap(a);
        a.cleanup();
        // The series keep their count and reversal flags although their history pointers come back
        // null, so code that uses a restored selection has to expect a null series.
        EXPECT_EQ(back.size(), 2);
        EXPECT_EQ(back.getSeries(0), nullptr);
        EXPECT_EQ(back.getXAxis(), nullptr);
        EXPECT_TRUE(back.isSeriesReversed(1));
        EXPECT_EQ(back.getBegin(), 2u);
        EXPECT_EQ(back.getEnd(), 9u);
        EXPECT_EQ(back.getSkip(), 3);
        EXPECT_TRUE(back.isXAxisReversed());
        const StringList w = a.warnings();
        EXPECT_EQ(std::vector<std::string>(w.begin(), w.end()), c.warnings);
    }
}

} // namespace
