// The table chart, offscreen, over a fake engine holding an in-memory table list: every point
// of a table in its order with no breaks, captions from the label or the ID, a table made
// after its series is drawn once the list's notice regenerates the item, the words (series
// words apply to the new series only) and their round trip, the notices, the exported points.
#include "guilib/src/plotitemtable.h"

#include "guilib/tests/chartfakes.h"

#include "guihost/src/fakeprogram.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/plotitemhist.h"
#include "viewgrund/tests/suiteapplication.h"

#include "drawitem/src/di2chart.h"
#include "drawitem/src/iplotdata.h"
#include "drawitem/src/plotitemregistry.h"
#include "viewframe/src/attributes.h"

#include "module/src/parse.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace tablecharttest {

std::unique_ptr<Parse> parseOf(const QString& text)
{
    return std::make_unique<Parse>(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
}

// Takes words one call at a time, as the item does; false when a word was left over.
bool modifyAll(PlotItemTable& item, const QString& text)
{
    auto par = parseOf(text);
    while (par->isToken() && item.modify(*par)) {
    }
    return !par->isToken();
}

std::vector<DVect2> pointsOf(const QVector<DVect2>& v) { return std::vector<DVect2>(v.begin(), v.end()); }

// The words as one command line: a data file's lines joined, their continuation marks
// ("..." that begins an entry ends the line before it) dropped.
QString oneLine(const QStringList& words)
{
    return QStringList(words).replaceInStrings(QStringLiteral("..."), QString()).join(QLatin1Char(' '));
}

class RecordedData : public IPlotData {
public:
    QList<QStringList> headings_;
    std::vector<std::vector<double>> records_;
    void addColumnHeadings(const QStringList& headings) override { headings_ << headings; }
    void addRecord(const kelvor::FArray<double, 32>& record) override
    {
        records_.emplace_back(record.begin(), record.end());
    }
};

class TableChart : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("plotitemtable_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        program_.registerInterface(QString::fromLatin1(tableListName), static_cast<kelvor::ITableList*>(&list_),
                                   false);
        GuiProgram::global_->setProgram(&program_);
    }
    void TearDown() override { GuiProgram::global_->setProgram(nullptr); }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    FakeProgram program_;
    FakeTableList list_;
};

TEST_F(TableChart, SeriesHoldTheTablesPointsInOrder)
{
    // Not sorted by x, with a repeated x: the order is the table's.
    const QVector<DVect2> load{DVect2(0.0, 1.0), DVect2(3.0, 2.0), DVect2(1.0, -4.0), DVect2(1.0, 5.0)};
    list_.add(QStringLiteral("load"), QStringLiteral("Load curve"), load);
    list_.add(QStringLiteral("bare"), QString(), {DVect2(2.0, 2.0)});
    struct Case {
        const char* id;
        std::vector<DVect2> points;
        const char* caption;
    } cases[] = {
        {"load", pointsOf(load), "Load curve"},
        {"LOAD", pointsOf(load), "Load curve"}, // names ignore case
        {"1", pointsOf(load), "Load curve"},    // or give the ID
        {"bare", {DVect2(2.0, 2.0)}, ""},        // an empty label is an empty caption
        {"missing", {}, "missing"},
    };
    PlotItemTable item;
    for (const Case& c : cases)
        item.addTable(QString::fromLatin1(c.id));
    item.generate(nullptr);
    const DI2Chart& chart = *item.getChart();
    ASSERT_EQ(chart.getSeriesCount(), int(std::size(cases)));
    for (int i = 0; i < chart.getSeriesCount(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.id);
        EXPECT_EQ(item.getTable(i), QString::fromLatin1(c.id));
        EXPECT_EQ(chart.getPoints(i), c.points);
        EXPECT_TRUE(chart.getBreaks(i).empty());
        EXPECT_EQ(chart.getSeries(i)->getName(), QString::fromLatin1(c.caption));
    }
    // The chart keeps naming a series without caption by its ID in the legend and export.
    EXPECT_TRUE(chart.idForEmptyCaption_);
    EXPECT_EQ(chart.getSeriesCaption(3), QStringLiteral("bare"));
    // Interest in each found table's notice, and in the list's for the missing one.
    EXPECT_TRUE(item.isInterestedIn(list_.tables_[0].notice_));
    EXPECT_TRUE(item.isInterestedIn(list_.tables_[1].notice_));
    EXPECT_TRUE(item.isInterestedIn(FakeTableList::notice_));
    EXPECT_EQ(item.getInterestedIn().size(), 3u);

    // The export holds every series' points.
    RecordedData data;
    item.getData(data);
    ASSERT_EQ(data.headings_.size(), 5);
    EXPECT_EQ(data.headings_[0].last(), QStringLiteral("Load curve"));
    EXPECT_EQ(data.records_.size(), 4u + 4u + 4u + 1u);
    EXPECT_EQ(data.records_[2], (std::vector<double>{1.0, -4.0}));
}

TEST_F(TableChart, TableMadeLaterIsDrawnAfterTheListsNotice)
{
    PlotItemTable item;
    EXPECT_EQ(item.addTable(QStringLiteral("late")), 0);
    item.generate(nullptr);
    EXPECT_TRUE(item.getChart()->getPoints(0).empty());
    EXPECT_TRUE(item.isInterestedIn(FakeTableList::notice_));
    EXPECT_FALSE(item.isInterestedIn(FakeTableList::notice_ + 1));
    list_.add(QStringLiteral("late"), QStringLiteral("Later"), {DVect2(1.0, 1.0), DVect2(2.0, 4.0)});
    item.generate(nullptr);
    EXPECT_EQ(item.getChart()->getPoints(0).size(), 2u);
    EXPECT_EQ(item.getChart()->getSeries(0)->getName(), QStringLiteral("Later"));
    // Found now: its own notice replaces the list's.
    EXPECT_FALSE(item.isInterestedIn(FakeTableList::notice_));
    EXPECT_TRUE(item.isInterestedIn(list_.tables_[0].notice_));

    // Without a program, nothing is drawn and nothing listened to.
    GuiProgram::global_->setProgram(nullptr);
    item.generate(nullptr);
    EXPECT_TRUE(item.getChart()->getPoints(0).empty());
    EXPECT_TRUE(item.getInterestedIn().empty());
}

TEST_F(TableChart, WordsApplyToTheNewSeriesAndRoundTrip)
{
    PlotItemTable item;
    item.addTable(QStringLiteral("first"));
    const QStringList before = item.getChart()->getSeriesCommand(0);
    ASSERT_TRUE(modifyAll(item, QStringLiteral("table second name \"Two\" width 3 grid on table \"it's\"")));
    ASSERT_EQ(item.getSize(), 3);
    EXPECT_EQ(item.getChart()->getSeriesCommand(0), before);
    EXPECT_EQ(item.getChart()->getSeries(1)->getName(), QStringLiteral("Two"));
    EXPECT_EQ(item.getChart()->getSeries(1)->getWidth(), 3);
    EXPECT_TRUE(item.getChart()->getGrid());

    const QStringList words = item.getCommandSwitches();
    EXPECT_EQ(words.mid(0, 2), (QStringList{QStringLiteral("... table"), QStringLiteral("'first'")}));
    PlotItemTable copy;
    ASSERT_TRUE(modifyAll(copy, oneLine(words)));
    EXPECT_EQ(copy.getCommandSwitches(), words);
    EXPECT_EQ(copy.getTable(2), item.getTable(2));

    item.removeTable(1);
    EXPECT_EQ(item.getSize(), 2);
    EXPECT_EQ(item.getTable(1), QStringLiteral("it's"));
    EXPECT_TRUE(item.getRegenerate());
}

class StartWindow : public FullMainWindow {
public:
    void build() { initialize(); }
};

TEST_F(TableChart, StartUpRegistersBothPrototypes)
{
    GuiProgram::global_->setProgram(nullptr);
    {
        StartWindow window;
        window.build();
    }
    GuiProgram::global_->setProgram(&program_);
    const PlotItemRegistry* registry = PlotItemRegistry::instance();
    struct Case {
        const char* key;
        const char* keyword;
        QStringList tree;
    } cases[] = {
        {"CHART-HISTORY", "chart-history",
         {"Charts", "History Chart", "history", "2D Chart of the values of quantities over time."}},
        {"history", "chart-history", {}},
        {"chart-table", "chart-table", {"Charts", "Table Chart", "table", "2D Chart of one or more Tables."}},
        {"Table", "chart-table", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const PlotItem* prototype = registry->find(QString::fromLatin1(c.key));
        ASSERT_NE(prototype, nullptr);
        EXPECT_EQ(prototype->getKeyword(), QString::fromLatin1(c.keyword));
        EXPECT_EQ(prototype->dimension(), 2);
        EXPECT_TRUE(prototype->isDataAvailable());
        if (!c.tree.isEmpty()) {
            EXPECT_EQ(prototype->getTreeNames2(), c.tree);
        }
    }
    // An item made from its command line reads the words after the keyword.
    auto par = parseOf(QStringLiteral("chart-table table t name \"T\""));
    std::unique_ptr<PlotItem> made(registry->createFromParse(nullptr, *par));
    auto* table = dynamic_cast<PlotItemTable*>(made.get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getTable(0), QStringLiteral("t"));
    EXPECT_EQ(table->getChart()->getSeries(0)->getName(), QStringLiteral("T"));
}

} // namespace tablecharttest
