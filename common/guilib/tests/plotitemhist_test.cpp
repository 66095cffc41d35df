// The history chart, offscreen, over a fake engine holding an in-memory history list: the
// step window and record interval, the x history with its gaps and reversal, the X axis label,
// captions, series without a history, the words (the parser's range error for values above
// 2^31-1) and their round trip, the archive, the notices, the legend lines and the Skip panel
// that shows values above its range without writing them back.
#include "guilib/src/plotitemhist.h"

#include "guilib/tests/chartfakes.h"

#include "guihost/src/fakeprogram.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "viewgrund/tests/suiteapplication.h"

#include "drawitem/src/di2chart.h"
#include "viewframe/src/attributes.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/src/legendbase.h"

#include "base/tests/errorof.h"
#include "module/src/parse.h"
#include "shared/src/archivebuffer.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace histcharttest {

std::unique_ptr<Parse> parseOf(const QString& text)
{
    return std::make_unique<Parse>(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
}

// Reads every word of the text; false when a word was left over.
bool modifyAll(PlotItemHist& item, const QString& text, bool legend = false)
{
    auto par = parseOf(text);
    if (legend)
        item.modifyLegend(*par);
    else
        item.modify(*par);
    return !par->isToken();
}

std::vector<double> xs(const DI2Chart& chart, int series)
{
    std::vector<double> out;
    for (const DVect2& p : chart.getPoints(series))
        out.push_back(p.x());
    return out;
}

// The words as one command line: a data file's lines joined, their continuation marks
// ("..." that begins an entry ends the line before it) dropped.
QString oneLine(const QStringList& words)
{
    return QStringList(words).replaceInStrings(QStringLiteral("..."), QString()).join(QLatin1Char(' '));
}

class LinesLegend : public LegendBase {
public:
    QSize getSize() const override { return QSize(400, 400); }
};

class HistChart : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("plotitemhist_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        program_.registerInterface(QString::fromLatin1(historyListName), static_cast<IHistoryList*>(&list_), false);
        GuiProgram::global_->setProgram(&program_);
        // "a" (storage 0, value 2 * step), "b" (1, named by its label only: valid every other
        // record), "x" (2, the x quantity: value 10 * record number, invalid at record 4).
        list_.add(QStringLiteral("a"), QStringLiteral("Alpha"));
        list_.add(QString(), QStringLiteral("Beta"));
        list_.add(QStringLiteral("x"), QStringLiteral("Ex"));
        // Steps in storage order; the last goes back below 100 so that stopping at "end" and
        // skipping past it differ.
        const std::vector<uint64_t> steps{90, 95, 100, 101, 102, 103, 104, 105, 110, 120, 130, 140, 99};
        for (size_t n = 0; n < steps.size(); ++n) {
            const double s = double(steps[n]);
            list_.records_.push_back({steps[n], {2.0 * s, s, 10.0 * double(n)}, {true, n % 2 == 0, n != 4}});
        }
    }
    void TearDown() override { GuiProgram::global_->setProgram(nullptr); }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    FakeProgram program_;
    FakeHistoryList list_;
};

TEST_F(HistChart, StepWindowAndRecordInterval)
{
    const std::vector<double> all{90, 95, 100, 101, 102, 103, 104, 105, 110, 120, 130, 140, 99};
    struct Case {
        const char* name;
        int begin, end, skip;
        std::vector<double> steps;
    } cases[] = {
        {"everything", 0, 0, 0, all},
        {"skip 1 is every record", 0, 0, 1, all},
        {"begin only", 100, 0, 0, {100, 101, 102, 103, 104, 105, 110, 120, 130, 140}},
        {"skip counts from the first stored record", 100, 0, 3, {101, 104, 120}},
        {"skip without a window", 0, 0, 5, {90, 103, 130}},
        {"steps at begin and end are plotted", 95, 101, 0, {95, 100, 101}},
        {"the first record above end stops the reading", 0, 100, 0, {90, 95, 100}},
        {"end below begin", 120, 100, 0, {}},
        {"begin beyond every step", 1000, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlotItemHist item;
        ASSERT_EQ(item.addHistory(QStringLiteral("a")), 0);
        item.setBegin(c.begin);
        item.setEnd(c.end);
        item.setSkip(c.skip);
        item.generate(nullptr);
        EXPECT_EQ(xs(*item.getChart(), 0), c.steps);
        for (const DVect2& p : item.getChart()->getPoints(0))
            EXPECT_EQ(p.y(), 2.0 * p.x());
        EXPECT_TRUE(item.getChart()->getBreaks(0).empty());
    }
}

TEST_F(HistChart, ValuesAgainstAnotherHistory)
{
    struct Case {
        const char* name;
        const char* words;
        std::vector<double> xa; // x of series "a"
        std::vector<uint32_t> breaksA;
        std::vector<double> xb; // x of series "b" (valid at even records)
        std::vector<uint32_t> breaksB;
        const char* vsName;
    } cases[] = {
        // Record 4 has no x: no point, and a new line piece after it for both started series;
        // "b" also breaks at each record where it has no value.
        {"vs a history", "end 104 vs x", {0, 10, 20, 30, 50, 60}, {4}, {0, 20, 60}, {1, 2}, "x"},
        {"reversed", "end 104 vs x reversed on", {0, -10, -20, -30, -50, -60}, {4}, {0, -20, -60}, {1, 2}, "-x"},
        {"reversed against the step", "end 95 vs step reversed on", {-90, -95}, {}, {-90}, {}, "-Step"},
        {"a name that is no history plots against the step", "end 95 vs nothing", {90, 95}, {}, {90}, {}, "Step"},
        {"vs without reversed turns reversal off", "end 95 vs x reversed on vs x", {0, 10}, {}, {0}, {}, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlotItemHist item;
        item.addHistory(QStringLiteral("a"));
        item.addHistory(QStringLiteral("2"));
        ASSERT_TRUE(modifyAll(item, QString::fromLatin1(c.words)));
        item.generate(nullptr);
        const DI2Chart& chart = *item.getChart();
        EXPECT_EQ(xs(chart, 0), c.xa);
        EXPECT_EQ(chart.getBreaks(0), c.breaksA);
        EXPECT_EQ(xs(chart, 1), c.xb);
        EXPECT_EQ(chart.getBreaks(1), c.breaksB);
        EXPECT_EQ(item.getVsName(), QString::fromLatin1(c.vsName));
    }
}

TEST_F(HistChart, XAxisLabelFollowsVsOnlyWhileUntouched)
{
    struct Case {
        const char* name;
        const char* label; // set before the change of vs
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        {"step to a history", "Step", "", "x", "X-Axis"},
        {"only the exact label", "step", "", "x", "step"},
        {"a user's label stays", "Time", "", "x", "Time"},
        {"back to step with an empty label", "", "x", "", "Step"},
        {"back to step keeps a label", "X-Axis", "x", "", "X-Axis"},
        {"history to history", "Step", "x", "a", "X-Axis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlotItemHist item;
        EXPECT_EQ(item.getXAxisLabel(), QStringLiteral("Step"));
        item.setVs(QString::fromLatin1(c.from));
        item.setXAxisLabel(QString::fromLatin1(c.label));
        QSignalSpy spy(&item, &PlotItemHist::vsChanged);
        item.setVs(QString::fromLatin1(c.to));
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(item.getXAxisLabel(), QString::fromLatin1(c.expected));
    }
}

TEST_F(HistChart, SeriesCaptionsAndMissingHistories)
{
    PlotItemHist item;
    EXPECT_FALSE(item.getChart()->idForEmptyCaption_);
    // The caption at first: the ID, and the label when the history is found.
    EXPECT_EQ(item.addHistory(QStringLiteral("a")), 0);
    EXPECT_EQ(item.addHistory(QStringLiteral("2")), 1);
    EXPECT_EQ(item.addHistory(QStringLiteral("gone")), 2);
    const DI2Chart& chart = *item.getChart();
    EXPECT_EQ(chart.getSeries(0)->getName(), QStringLiteral("a Alpha"));
    EXPECT_EQ(chart.getSeries(1)->getName(), QStringLiteral("2 Beta"));
    EXPECT_EQ(chart.getSeries(2)->getName(), QStringLiteral("gone"));
    item.generate(nullptr);
    // After generation: the name, else the label; "-" for the ID that matches nothing, which
    // keeps its series (no points) and its words.
    EXPECT_EQ(chart.getSeries(0)->getName(), QStringLiteral("a"));
    EXPECT_EQ(chart.getSeries(1)->getName(), QStringLiteral("Beta"));
    EXPECT_EQ(chart.getSeries(2)->getName(), QStringLiteral("-"));
    EXPECT_EQ(chart.getPoints(0).size(), 13u);
    EXPECT_EQ(chart.getPoints(1).size(), 7u);
    EXPECT_TRUE(chart.getPoints(2).empty());
    EXPECT_EQ(item.getSize(), 3);
    EXPECT_TRUE(item.getCommandSwitches().contains(QStringLiteral("'gone'")));
    // The history appears later: the next generation draws it.
    list_.add(QStringLiteral("gone"), QStringLiteral("Back"));
    for (auto& r : list_.records_) {
        r.values_.push_back(1.0);
        r.valid_.push_back(true);
    }
    item.generate(nullptr);
    EXPECT_EQ(chart.getSeries(2)->getName(), QStringLiteral("gone"));
    EXPECT_EQ(chart.getPoints(2).size(), 13u);

    item.removeHistory(0);
    EXPECT_EQ(item.getSize(), 2);
    EXPECT_EQ(item.getHistory(0), QStringLiteral("2"));
    EXPECT_TRUE(item.getRegenerate());
}

TEST_F(HistChart, WithoutProgramNothingIsAddedOrDrawn)
{
    PlotItemHist item;
    item.addHistory(QStringLiteral("a"));
    GuiProgram::global_->setProgram(nullptr);
    EXPECT_EQ(item.addHistory(QStringLiteral("b")), -1);
    // The series words after a history that could not be added are read and dropped.
    ASSERT_TRUE(modifyAll(item, QStringLiteral("history b name \"B\" skip 4")));
    EXPECT_EQ(item.getSize(), 1);
    EXPECT_EQ(item.getSkip(), 4);
    EXPECT_EQ(item.getChart()->getSeries(0)->getName(), QStringLiteral("a Alpha"));
    item.generate(nullptr);
    EXPECT_TRUE(item.getChart()->getPoints(0).empty());
    EXPECT_TRUE(item.getInterestedIn().empty());
}

TEST_F(HistChart, StepWordsRefuseValuesBeyondTheSignedRange)
{
    struct Case {
        const char* words;
        bool refused;
        int begin, end, skip;
    } cases[] = {
        {"begin 2147483647 end 7 skip 3", false, 2147483647, 7, 3},
        {"begin 2147483648", true, 0, 0, 0},
        {"end 4294967295", true, 0, 0, 0},
        {"skip 4294967296", true, 0, 0, 0},
        {"skip -1", true, 0, 0, 0},
        {"begin", true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        PlotItemHist item;
        const std::string error = kelvor::test::errorOf([&] { modifyAll(item, QString::fromLatin1(c.words)); });
        EXPECT_EQ(!error.empty(), c.refused) << error;
        EXPECT_EQ(item.getBegin(), c.begin);
        EXPECT_EQ(item.getEnd(), c.end);
        EXPECT_EQ(item.getSkip(), c.skip);
    }
}

TEST_F(HistChart, SettersClampStoreOnChangeAndRegenerate)
{
    PlotItemHist item;
    item.generate(nullptr);
    QSignalSpy begin(&item, &PlotItemHist::beginChanged);
    QSignalSpy range(&item, &PlotItemHist::vsRangeCaptionChanged);
    QSignalSpy changed(&item, &Entity::changed);
    item.setBegin(-5);
    EXPECT_EQ(begin.count(), 0);
    EXPECT_FALSE(item.getRegenerate());
    item.setBegin(12);
    item.setBegin(12);
    EXPECT_EQ(begin.count(), 1);
    EXPECT_TRUE(item.getRegenerate());
    item.generate(nullptr);
    // The range line is the legend's only: a change, no regeneration.
    item.setVsRangeCaption(true);
    EXPECT_EQ(range.count(), 1);
    EXPECT_GE(changed.count(), 1);
    EXPECT_FALSE(item.getRegenerate());
}

TEST_F(HistChart, WordsAndLegendWordsRoundTrip)
{
    PlotItemHist item;
    ASSERT_TRUE(modifyAll(item, QStringLiteral("history a name \"First\" color red history 2 "
                                               "vs x reversed on begin 100 end 200 skip 12 grid on")));
    ASSERT_TRUE(modifyAll(item, QStringLiteral("vs size 20 text \"Time (s)\" vs-range on"), true));
    const QStringList words = item.getCommandSwitches();
    EXPECT_EQ(words.mid(0, 2), (QStringList{QStringLiteral("... history"), QStringLiteral("'a'")}));
    EXPECT_TRUE(words.contains(QStringLiteral("... begin 100")));
    EXPECT_TRUE(words.contains(QStringLiteral("reversed on")));
    EXPECT_TRUE(item.getLegendCommandSwitches().contains(QStringLiteral("... vs-range on")));

    PlotItemHist copy;
    ASSERT_TRUE(modifyAll(copy, oneLine(words))) << oneLine(words).toStdString();
    ASSERT_TRUE(modifyAll(copy, oneLine(item.getLegendCommandSwitches()), true));
    EXPECT_EQ(copy.getCommandSwitches(), words);
    EXPECT_EQ(copy.getLegendCommandSwitches(), item.getLegendCommandSwitches());
    EXPECT_EQ(copy.getChart()->getSeries(0)->getName(), QStringLiteral("First"));
    EXPECT_EQ(copy.getVsCaption().getText(), QStringLiteral("Time (s)"));

    // An ID with a single quote goes in double quotes and comes back the same.
    PlotItemHist quoted;
    quoted.addHistory(QStringLiteral("it's"));
    PlotItemHist back;
    ASSERT_TRUE(modifyAll(back, oneLine(quoted.getCommandSwitches())));
    EXPECT_EQ(back.getHistory(0), QStringLiteral("it's"));

    // "vs" in the legend needs text words after it.
    EXPECT_FALSE(kelvor::test::errorOf([&] { modifyAll(copy, QStringLiteral("vs vs-range off"), true); }).empty());
}

TEST_F(HistChart, ArchiveRoundTrip)
{
    PlotItemHist item;
    item.addHistory(QStringLiteral("a"));
    item.setBegin(5);
    item.setEnd(50);
    item.setSkip(20000);
    item.setVs(QStringLiteral("x"));
    item.setVsReversed(true);
    item.setVsRangeCaption(true);
    item.getVsCaption().setText(QStringLiteral("own"));
    item.getVsCaption().setSize(30);
    PlotItemHist copy;
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(item), copy, false));
    EXPECT_EQ(copy.getBegin(), 5);
    EXPECT_EQ(copy.getEnd(), 50);
    EXPECT_EQ(copy.getSkip(), 20000);
    EXPECT_EQ(copy.getVs(), QStringLiteral("x"));
    EXPECT_TRUE(copy.getVsReversed());
    EXPECT_TRUE(copy.getVsRangeCaption());
    EXPECT_EQ(copy.getVsCaption().getText(), QStringLiteral("own"));
    EXPECT_EQ(copy.getVsCaption().getSize(), 30);
    EXPECT_EQ(copy.getHistory(0), QStringLiteral("a"));
    EXPECT_EQ(copy.getChart()->getSeriesFlag(0), PlotItemHist::captionFromHistory);
    EXPECT_EQ(copy.getCommandSwitches(), item.getCommandSwitches());

    // "VsCaption" is the range flag alone: the caption's text stays.
    item.setVsRangeCaption(false);
    item.getVsCaption().setText(QStringLiteral("other"));
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(item), copy, false));
    EXPECT_FALSE(copy.getVsRangeCaption());
    EXPECT_EQ(copy.getVsCaption().getText(), QStringLiteral("other"));
}

TEST_F(HistChart, RegeneratesOnlyOnTheListsNotice)
{
    PlotItemHist item;
    item.addHistory(QStringLiteral("a"));
    item.generate(nullptr);
    EXPECT_TRUE(item.isInterestedIn(FakeHistoryList::notice_));
    EXPECT_FALSE(item.isInterestedIn(FakeHistoryList::notice_ + 1));
    EXPECT_EQ(item.getInterestedIn().size(), 1u);
    // Each generation starts afresh; without the list it is interested in nothing.
    GuiProgram::global_->setProgram(nullptr);
    item.generate(nullptr);
    EXPECT_TRUE(item.getInterestedIn().empty());
}

TEST_F(HistChart, LegendLines)
{
    // The lines added: the chart's one per series, then "vs." and the range.
    struct Case {
        const char* words;
        int extra;
    } cases[] = {
        {"vs off vs-range on", 0},
        {"vs on vs-range off", 1},
        {"vs on vs-range on", 2},
    };
    QImage image(400, 400, QImage::Format_ARGB32);
    int base = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        PlotItemHist item;
        item.addHistory(QStringLiteral("a"));
        ASSERT_TRUE(modifyAll(item, QString::fromLatin1(c.words), true));
        item.generate(nullptr);
        LinesLegend legend;
        QPainter painter(&image);
        item.renderLegend(painter, &legend);
        if (base < 0)
            base = legend.getMark();
        LinesLegend one;
        one.setAttText(item.getVsCaption());
        const int line = one.add(painter, QStringLiteral("vs. Step"), 2, false).height();
        EXPECT_EQ(legend.getMark(), base + c.extra * line);
    }
}

TEST_F(HistChart, SkipPanelShowsLargeValuesWithoutWritingThemBack)
{
    PlotItemHist item;
    item.setSkip(20000);
    QWidget parent;
    const QList<QWidget*> panels = item.addControls(&parent);
    QSpinBox* spin = nullptr;
    QStringList titles;
    for (QWidget* w : panels) {
        auto* panel = qobject_cast<AttributeWidget*>(w);
        ASSERT_NE(panel, nullptr);
        titles << panel->getTitle();
        if (panel->getTitle() == QLatin1String("Skip"))
            spin = panel->lastInt();
    }
    EXPECT_EQ(titles.mid(0, 5), (QStringList{QStringLiteral("Histories"), QStringLiteral("Vs"), QStringLiteral("Begin"),
                                             QStringLiteral("End"), QStringLiteral("Skip")}));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->value(), 20000);
    EXPECT_EQ(item.getSkip(), 20000);
    // A command's large value, then a small one: shown, and the panel's own range comes back.
    item.setSkip(30000);
    EXPECT_EQ(spin->value(), 30000);
    EXPECT_EQ(item.getSkip(), 30000);
    item.setSkip(12);
    EXPECT_EQ(spin->maximum(), PlotItemHist::maxPanelSkip);
    spin->setValue(40);
    EXPECT_EQ(item.getSkip(), 40);
}

} // namespace histcharttest
