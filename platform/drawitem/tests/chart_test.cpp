// The chart display item and the chart item bases: series and their points, ranges and axis
// scales, the series words (an index that is no series reads them and changes nothing), the
// chart's words and archive, one pick per shown point through the recording target, lines on
// targets without 2D drawing, the painter pass and the legend, the export of the points.
#include "drawitem/src/di2chart.h"
#include "drawitem/src/iplotdata.h"
#include "drawitem/src/plotitemchart.h"
#include "drawitem/src/plotitemregistry.h"
#include "drawitem/tests/chartpixels.h"

#include "viewframe/src/attributes.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/src/legendbase.h"
#include "viewframe/src/rendertargetrecord.h"
#include "viewframe/tests/widgetsuite.h"

#include "base/src/baseexception.h"
#include "base/tests/errorof.h"
#include "module/src/parse.h"
#include "shared/src/archivebuffer.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>

using namespace kelvorxd;

namespace charttest {

std::unique_ptr<Parse> parseOf(const QString& text)
{
    return std::make_unique<Parse>(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
}

// A chart item as the chart types are: a keyword and names over the chart base.
class TestChartItem : public PlotItemChart {
public:
    explicit TestChartItem(QObject* parent = nullptr, uint32_t type = 0) : PlotItemChart(parent, type) {}
    QString getPluginName() const override { return QStringLiteral("testchart"); }
    IString getName() const override { return IString("Test Chart"); }
    PlotItem* clone(QObject* parent, uint32_t code) const override { return new TestChartItem(parent, code); }
    QString getKeyword() const override { return QStringLiteral("chart-test"); }
};

// The table of exported data as the plot page's table keeps it.
class TestPlotData : public IPlotData {
public:
    QList<QStringList> headings_;
    QList<std::vector<double>> records_;
    void addColumnHeadings(const QStringList& headings) override
    {
        headings_ << headings;
        records_ << std::vector<double>();
    }
    void addRecord(const kelvor::FArray<double, 32>& record) override
    {
        for (double v : record)
            records_.last().push_back(v);
    }
};

// A recording target that draws no 2D (as an export target).
class LinesTarget : public RenderTargetRecord {
public:
    bool getSupports2D() const override { return false; }
};

// A legend with a real indent.
class TestLegend : public LegendBase {
public:
    QSize getSize() const override { return QSize(1000, 400); }
    int getIndent() const override { return 40; }
};

// A chart with two series: "a" (3 points, a gap before the third) and "b" (2 points).
void fillTwo(DI2Chart& chart)
{
    chart.addSeries(QStringLiteral("A"), QStringLiteral("a"));
    chart.addSeries(QStringLiteral("B"), QStringLiteral("b"));
    chart.addPoint(0, DVect2(0.0, 1.0), true); // a gap before the first point is no break
    chart.addPoint(0, DVect2(1.0, 3.0), false);
    chart.addPoint(0, DVect2(2.0, -1.0), true);
    chart.addPoint(1, DVect2(-4.0, 0.5), false);
    chart.addPoint(1, DVect2(10.0, 2.0), false);
}

using chartpixels::countColour;

// The tests stay inside the namespace, so its helpers come first in every lookup.

TEST(ChartTest, SeriesPointsBreaksAndRanges)
{
    DI2Chart chart;
    // An empty chart has an empty range.
    EXPECT_GT(chart.getXRange().x(), chart.getXRange().y());
    EXPECT_GT(chart.getYRange().x(), chart.getYRange().y());
    fillTwo(chart);
    EXPECT_EQ(chart.getSeriesCount(), 2);
    EXPECT_EQ(chart.getSeriesId(1), QStringLiteral("b"));
    EXPECT_EQ(chart.getSeries(1)->getName(), QStringLiteral("B"));
    EXPECT_NE(chart.getSeries(0)->getColor(), chart.getSeries(1)->getColor());
    EXPECT_EQ(chart.getBreaks(0), (std::vector<uint32_t>{2}));
    EXPECT_EQ(chart.getXRange(), DVect2(-4.0, 10.0));
    EXPECT_EQ(chart.getYRange(), DVect2(-1.0, 3.0));

    // Values that are not finite are kept but left out of the ranges; indices that are no
    // series change nothing.
    chart.addPoint(1, DVect2(std::numeric_limits<double>::quiet_NaN(), 1e9), false);
    chart.addPoint(1, DVect2(5.0, std::numeric_limits<double>::infinity()), false);
    chart.addPoint(2, DVect2(1e9, 1e9), false);
    chart.addPoint(-1, DVect2(1e9, 1e9), false);
    EXPECT_EQ(chart.getPoints(1).size(), 4u);
    EXPECT_EQ(chart.getXRange(), DVect2(-4.0, 10.0));
    EXPECT_EQ(chart.getYRange(), DVect2(-1.0, 1e9));

    // setPoints keeps the breaks inside the points, once each and in order.
    chart.setPoints(0, {DVect2(1, 1), DVect2(2, 2), DVect2(3, 3), DVect2(4, 4)}, {3, 0, 1, 3, 4, -2});
    EXPECT_EQ(chart.getBreaks(0), (std::vector<uint32_t>{1, 3}));

    // clear drops the points, not the series.
    chart.clear();
    EXPECT_EQ(chart.getSeriesCount(), 2);
    EXPECT_TRUE(chart.getPoints(0).empty());
    EXPECT_TRUE(chart.getBreaks(0).empty());
    EXPECT_GT(chart.getXRange().x(), chart.getXRange().y());

    // A chart with one point: its range is that point, and its scale is not empty.
    chart.addPoint(1, DVect2(7.0, 7.0), false);
    EXPECT_EQ(chart.getXRange(), DVect2(7.0, 7.0));
    const DI2Chart::Scale s = chart.getXScale();
    EXPECT_LT(s.min_, 7.0);
    EXPECT_GT(s.max_, 7.0);

    chart.removeSeries(0);
    chart.removeSeries(5);
    ASSERT_EQ(chart.getSeriesCount(), 1);
    EXPECT_EQ(chart.getSeriesId(0), QStringLiteral("b"));
}

TEST(ChartTest, Scales)
{
    struct Case {
        const char* name;
        QString words; // axis words
        DVect2 range;  // of the values
        double min, max;
        std::vector<double> ticks;
        int exponent;
    };
    const double none = DBL_MAX;
    const Case cases[] = {
        {"automatic, widened to nice steps", "ticks 5", DVect2(0.3, 9.2), 0.0, 10.0, {0, 2, 4, 6, 8, 10}, 0},
        {"automatic without values", "", DVect2(none, -none), 0.0, 1.0, {0, 0.2, 0.4, 0.6, 0.8, 1.0}, 0},
        {"automatic, one value", "ticks 2", DVect2(5.0, 5.0), 4.5, 5.5, {4.5, 5, 5.5}, 0},
        {"automatic, one value 0", "ticks 2", DVect2(0.0, 0.0), -1.0, 1.0, {-1, 0, 1}, 0},
        {"fixed range, ticks inside", "automatic off minimum -0.5 maximum 2.2 ticks 3", DVect2(0, 100), -0.5, 2.2,
         {0, 1, 2}, 0},
        {"fixed range given the wrong way round", "automatic off minimum 4 maximum 2 ticks 2", DVect2(0, 1), 2.0, 4.0,
         {2, 3, 4}, 0},
        {"automatic exponent", "ticks 3", DVect2(1000.0, 25000.0), 0.0, 30000.0, {0, 10000, 20000, 30000}, 3},
        {"fixed exponent", "ticks 2 exponent automatic off value -2", DVect2(0.0, 2.0), 0.0, 2.0, {0, 1, 2}, -2},
        {"log, whole decades", "log on", DVect2(3.0, 4000.0), 1.0, 1e4, {1, 10, 100, 1000, 1e4}, 0},
        {"log with fewer ticks than decades", "log on ticks 2", DVect2(1.0, 1e4), 1.0, 1e4, {1, 100, 1e4}, 0},
        {"log without positive values", "log on", DVect2(none, -none), 1.0, 10.0, {1, 10}, 0},
        {"log fixed reaching below 0", "log on automatic off minimum -5 maximum 100", DVect2(1, 2), 0.1, 100.0,
         {0.1, 1, 10, 100}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttAxis axis;
        ASSERT_NO_THROW(axis.modify(*parseOf(c.words)));
        const DI2Chart::Scale s = DI2Chart::makeScale(axis, c.range);
        EXPECT_DOUBLE_EQ(s.min_, c.min);
        EXPECT_DOUBLE_EQ(s.max_, c.max);
        ASSERT_EQ(s.ticks_.size(), c.ticks.size());
        for (size_t i = 0; i < c.ticks.size(); ++i)
            EXPECT_NEAR(s.ticks_[i], c.ticks[i], 1e-9 * std::max(1.0, std::fabs(c.ticks[i])));
        EXPECT_EQ(s.exponent_, c.exponent);
    }

    // Where values go along a scale; what a log axis cannot show is NaN.
    DI2Chart::Scale lin;
    lin.min_ = -1.0;
    lin.max_ = 3.0;
    EXPECT_DOUBLE_EQ(lin.unit(0.0), 0.25);
    EXPECT_TRUE(std::isnan(lin.unit(std::numeric_limits<double>::infinity())));
    DI2Chart::Scale lg;
    lg.log_ = true;
    lg.min_ = 1.0;
    lg.max_ = 100.0;
    EXPECT_DOUBLE_EQ(lg.unit(10.0), 0.5);
    EXPECT_TRUE(std::isnan(lg.unit(0.0)));
    EXPECT_TRUE(std::isnan(lg.unit(-3.0)));
}

TEST(ChartTest, SeriesWordsAndTheIndexOfNoSeries)
{
    DI2Chart chart;
    fillTwo(chart);
    const QStringList before0 = chart.getSeriesCommand(0);
    const QStringList before1 = chart.getSeriesCommand(1);

    struct Case {
        const char* name;
        int index;
        QString words;
        bool throws;
    };
    const Case cases[] = {
        {"no series (-1), good words", -1, "color red width 3 mark type circle", false},
        {"no series (past the end), good words", 7, "name 'x' off", false},
        {"no series, a bad value", -1, "color red width 0", true},
        {"series 1, a bad value", 1, "color red width 0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto par = parseOf(c.words + QStringLiteral(" grid"));
        if (c.throws) {
            EXPECT_FALSE(kelvor::test::errorOf<Exception>([&] { chart.modifySeries(c.index, *par); }).empty());
        } else {
            EXPECT_TRUE(chart.modifySeries(c.index, *par));
            // The series words are taken up to the first word that is not theirs.
            EXPECT_EQ(QString(par->getToken()), QStringLiteral("grid"));
        }
        EXPECT_EQ(chart.getSeriesCommand(0), before0);
        EXPECT_EQ(chart.getSeriesCommand(1), before1);
    }

    // A series reads its own words; its words read back give equal settings.
    ASSERT_TRUE(chart.modifySeries(1, *parseOf(QStringLiteral("name 'Force' color blue width 2 style dash mark type square"))));
    EXPECT_EQ(chart.getSeriesCommand(0), before0);
    const AttSeries& b = *chart.getSeries(1);
    EXPECT_EQ(b.getName(), QStringLiteral("Force"));
    EXPECT_EQ(b.getWidth(), 2);
    DI2Chart other;
    other.addSeries(QString(), QString());
    ASSERT_TRUE(other.modifySeries(0, *parseOf(chart.getSeriesCommand(1).join(QLatin1Char(' ')))));
    EXPECT_EQ(other.getSeriesCommand(0), chart.getSeriesCommand(1));
    EXPECT_TRUE(chart.getSeriesCommand(2).isEmpty());

    // The caption falls back on the id while the public flag is set.
    other.getSeries(0)->setName(QString());
    EXPECT_EQ(other.getSeriesCaption(0), QString());
    chart.getSeries(0)->setName(QString());
    EXPECT_EQ(chart.getSeriesCaption(0), QStringLiteral("a"));
    chart.idForEmptyCaption_ = false;
    EXPECT_EQ(chart.getSeriesCaption(0), QString());
}

TEST(ChartTest, ChartWordsRoundTripAndBadValuesChangeNothing)
{
    DI2Chart chart;
    QSignalSpy changed(&chart, &Entity::changed);
    ASSERT_TRUE(chart.modify(*parseOf(
        QStringLiteral("x-axis label 'Time' log on ticks 4 y-axis automatic off minimum -2 maximum 8 exponent automatic off value 3 grid on"))));
    EXPECT_GE(changed.count(), 1);
    EXPECT_TRUE(chart.getGrid());
    EXPECT_EQ(chart.getXAxis()->getLabel(), QStringLiteral("Time"));
    EXPECT_TRUE(chart.getXAxis()->getLog());
    EXPECT_FALSE(chart.getYAxis()->getAuto());
    EXPECT_EQ(chart.getYAxis()->getFixedExponent(), 3);

    DI2Chart copy;
    ASSERT_TRUE(copy.modify(*parseOf(chart.getCommandSwitches().join(QLatin1Char(' ')))));
    EXPECT_EQ(copy.getCommandSwitches(), chart.getCommandSwitches());

    const QStringList before = chart.getCommandSwitches();
    const struct {
        const char* name;
        QString words;
    } bad[] = {
        {"a bad value after good words", "grid off x-axis ticks 0"},
        {"an axis word missing", "y-axis label 'P' x-axis"},
        {"no axis word after the axis", "x-axis grid off"},
        {"a bad grid value", "x-axis label 'Q' grid maybe"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(kelvor::test::errorOf<Exception>([&] { chart.modify(*parseOf(c.words)); }).empty());
        EXPECT_EQ(chart.getCommandSwitches(), before);
    }
    EXPECT_FALSE(chart.modify(*parseOf(QStringLiteral("active off"))));
}

TEST(ChartTest, ArchiveRoundTrip)
{
    DI2Chart chart;
    fillTwo(chart);
    chart.setGrid(true);
    chart.getXAxis()->setLabel(QStringLiteral("Step"));
    chart.getYAxis()->setTicks(7);
    chart.getSeries(1)->setMarkType(AttMark::DiamondMark);
    chart.setSeriesFlag(0, 0xA5);

    // Into a chart with other series: the record's series replace them.
    DI2Chart copy;
    copy.addSeries(QStringLiteral("old"), QStringLiteral("old"));
    copy.addSeries(QStringLiteral("old2"), QStringLiteral("old2"));
    copy.addSeries(QStringLiteral("old3"), QStringLiteral("old3"));
    ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(chart), copy, false));
    EXPECT_EQ(copy.getCommandSwitches(), chart.getCommandSwitches());
    ASSERT_EQ(copy.getSeriesCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(copy.getSeriesId(i), chart.getSeriesId(i));
        EXPECT_EQ(copy.getSeriesFlag(i), chart.getSeriesFlag(i));
        EXPECT_EQ(copy.getSeriesCommand(i), chart.getSeriesCommand(i));
        // The points are data of the generation, not settings.
        EXPECT_TRUE(copy.getPoints(i).empty());
    }
    // The restored series are the chart's own: their changes reach it.
    QSignalSpy changed(&copy, &Entity::changed);
    copy.getSeries(1)->setWidth(4);
    EXPECT_EQ(changed.count(), 1);
}

TEST(ChartTest, OnePickPerShownPoint)
{
    DI2Chart chart;
    RenderTargetRecord target(nullptr, QSize(640, 480));
    // An empty chart takes no picks.
    EXPECT_EQ(chart.render(&target, 255, 10), 10u);
    fillTwo(chart);

    struct Case {
        const char* name;
        bool showFirst;
        uint32_t first;
        uint32_t next;
    };
    const Case cases[] = {
        {"both series", true, 10, 15},
        {"the first hidden", false, 10, 12},
        {"not pickable (first pick 0)", true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chart.getSeries(0)->setBool(c.showFirst);
        target.clearLog();
        EXPECT_EQ(chart.render(&target, 128, c.first), c.next);
        EXPECT_EQ(chart.getPickCount(), c.showFirst ? 5u : 2u);
        // One instanced render per shown series, in its colour at the alpha given.
        EXPECT_EQ(target.count(QStringLiteral("renderScalarsAsMarks")), c.showFirst ? 2 : 1);
        EXPECT_TRUE(target.log().contains(QStringLiteral("setColor(%1, 128)").arg(chart.getSeries(1)->getColor().name(QColor::HexArgb))));
        // A 2D target draws the rest in the painter pass.
        EXPECT_EQ(target.count(QStringLiteral("drawArray")), 0);
    }

    // The pick objects follow the points of the shown series in order.
    chart.getSeries(0)->setBool(true);
    struct Pick {
        uint32_t local;
        int series;
        uint64_t point;
        double x, y;
    };
    const Pick picks[] = {{0, 0, 0, 0.0, 1.0}, {2, 0, 2, 2.0, -1.0}, {3, 1, 0, -4.0, 0.5}, {4, 1, 1, 10.0, 2.0}};
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.local);
        const PickObject o = chart.getPickObject(p.local);
        EXPECT_EQ(o.id_, p.point);
        EXPECT_EQ(o.info_.toList(), (QVariantList{p.series, p.x, p.y}));
    }
    EXPECT_FALSE(chart.getPickObject(5).info_.isValid());
    chart.getSeries(0)->setBool(false);
    EXPECT_EQ(chart.getPickObject(0).info_.toList().value(0).toInt(), 1);
}

TEST(ChartTest, LinesOnTargetsWithout2D)
{
    DI2Chart chart;
    fillTwo(chart);
    chart.getSeries(1)->setBool(false);
    LinesTarget target;
    target.setWindowSize(QSize(400, 300));
    chart.getXAxis()->setAuto(false);
    chart.getXAxis()->setRange(0.0, 2.0);
    chart.getXAxis()->setTicks(2);
    chart.getYAxis()->setAuto(false);
    chart.getYAxis()->setRange(-1.0, 3.0);
    chart.getYAxis()->setTicks(4);

    struct Case {
        const char* name;
        bool grid;
        int arrays; // grid, frame with ticks, one series
    };
    for (const Case& c : {Case{"without grid", false, 2}, Case{"with grid", true, 3}}) {
        SCOPED_TRACE(c.name);
        chart.setGrid(c.grid);
        target.clearLog();
        const size_t before = target.primitives().size();
        EXPECT_EQ(chart.render(&target, 255, 1), 4u);
        ASSERT_EQ(target.primitives().size() - before, size_t(c.arrays));
        const auto& frame = target.primitives()[before + (c.grid ? 1 : 0)];
        EXPECT_EQ(frame.object_, RenderTarget::LineSegmentsObject);
        // Four sides and a tick at each of 3 x and 5 y values, two vertices each.
        EXPECT_EQ(frame.vertices_.size(), size_t(2 * (4 + 3 + 5)));
        const auto& line = target.primitives().back();
        EXPECT_EQ(line.object_, RenderTarget::LineStripObject);
        ASSERT_EQ(line.vertices_.size(), 3u);
        // In overlay pixels (y up): the series' corners of the plot area.
        const QRectF area = DI2Chart::plotArea(QSize(400, 300));
        EXPECT_NEAR(line.vertices_[0].x(), area.left(), 1e-3);
        EXPECT_NEAR(line.vertices_[0].y(), 300 - (area.bottom() - 0.5 * area.height()), 1e-3);
        EXPECT_NEAR(line.vertices_[2].x(), area.right(), 1e-3);
        EXPECT_NEAR(line.vertices_[2].y(), 300 - area.bottom(), 1e-3);
        // The break before the third point ends the first piece there.
        EXPECT_TRUE(target.log().filter(QStringLiteral("drawArray(3, 3, data)")).size() == 1);
    }
}

// Painting and legends need an application.
class ChartPaint : public viewframetest::WidgetSuite {};

TEST_F(ChartPaint, PainterPassDrawsTheSeriesInsideTheFrame)
{
    DI2Chart chart;
    chart.addSeries(QStringLiteral("R"), QStringLiteral("r"));
    chart.getSeries(0)->setColor(QColor(255, 0, 0));
    chart.getSeries(0)->setWidth(3);
    for (int i = 0; i < 10; ++i)
        chart.addPoint(0, DVect2(i, i * i), false);
    RenderTargetRecord target(nullptr, QSize(400, 300));
    const QRectF area = DI2Chart::plotArea(QSize(400, 300));
    const QRect inside = area.toAlignedRect().adjusted(2, 2, -2, -2);

    struct Case {
        const char* name;
        bool shown;
        bool lines; // a target without 2D: nothing in the painter pass
        bool red;
    };
    const Case cases[] = {{"shown", true, false, true}, {"hidden", false, false, false}, {"no 2D", true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chart.getSeries(0)->setBool(c.shown);
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            LinesTarget lines;
            lines.setWindowSize(QSize(400, 300));
            chart.renderDevice(painter, c.lines ? static_cast<RenderTarget*>(&lines) : &target);
        }
        EXPECT_EQ(countColour(image, inside, qRgb(255, 0, 0)) > 50, c.red);
        // Outside the frame: the ticks and labels, never the series.
        EXPECT_EQ(countColour(image, QRect(0, 0, 400, 300), qRgb(255, 0, 0)),
                  countColour(image, area.toAlignedRect().adjusted(-2, -2, 2, 2), qRgb(255, 0, 0)));
        EXPECT_EQ(countColour(image, QRect(0, 0, int(area.left()) - 8, 300), qRgb(255, 255, 255)) <
                      (int(area.left()) - 8) * 300,
                  !c.lines);
    }
}

TEST_F(ChartPaint, LegendHasALinePerShownSeries)
{
    DI2Chart chart;
    fillTwo(chart);
    chart.addSeries(QStringLiteral("C"), QStringLiteral("c"));
    chart.getSeries(1)->setBool(false);
    chart.getSeries(2)->setColor(QColor(0, 0, 255));
    chart.getSeries(2)->setMarkType(AttMark::SquareMark);
    QImage image(300, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    TestLegend legend;
    QPainter painter(&image);
    chart.renderLegend(painter, &legend);
    painter.end();
    const QFontMetrics metrics(legend.defaultCaption().getFont(1000), &image);
    EXPECT_NEAR(legend.getMark(), 2 * metrics.height(), 2);
    // The second line's sample is the third series' colour, starting at the first indent.
    const int y = legend.getMark() - metrics.height() / 2 - 1;
    EXPECT_GT(countColour(image, QRect(40, y - 3, 3 * metrics.height(), 7), qRgb(0, 0, 255)), 5);
    EXPECT_EQ(countColour(image, QRect(0, 0, 39, 400), qRgb(0, 0, 255)), 0);
}

TEST_F(ChartPaint, ControlsFollowTheChart)
{
    DI2Chart chart;
    fillTwo(chart);
    QWidget parent;
    const QList<QWidget*> panels = chart.addControls(&parent);
    QStringList titles;
    for (QWidget* w : panels)
        titles << qobject_cast<AttributeWidget*>(w)->getTitle();
    EXPECT_EQ(titles, (QStringList{"X Axis", "Y Axis", "Grid"}));
    auto* grid = qobject_cast<AttributeWidget*>(panels.last());
    grid->lastBool()->setChecked(true);
    EXPECT_TRUE(chart.getGrid());
    chart.setGrid(false);
    EXPECT_FALSE(grid->lastBool()->isChecked());

    const QList<QWidget*> series = chart.addSeriesControls(&parent);
    ASSERT_EQ(series.size(), 2);
    EXPECT_EQ(qobject_cast<AttributeWidget*>(series[1])->getTitle(), QStringLiteral("B"));
}

TEST(ChartItemTest, DimensionWordsArchiveAndExport)
{
    TestChartItem item;
    EXPECT_EQ(item.dimension(), 2);
    EXPECT_TRUE(item.isDataAvailable());
    DI2Chart& chart = *item.getChart();
    fillTwo(chart);
    item.setXAxisLabel(QStringLiteral("Time"));
    EXPECT_EQ(chart.getXAxis()->getLabel(), QStringLiteral("Time"));

    // The chart's words come before the base's, one keyword a call as the loops of the chart
    // types take them.
    auto par = parseOf(QStringLiteral("grid on transparency 20 y-axis log on"));
    while (par->isToken())
        ASSERT_TRUE(item.modify(*par));
    EXPECT_TRUE(chart.getGrid());
    EXPECT_TRUE(chart.getYAxis()->getLog());
    EXPECT_EQ(item.getTransparency(), 20);
    EXPECT_FALSE(item.modify(*parseOf(QStringLiteral("history 'x'"))));

    // The full command makes an equal item; so does a preset clone (the archive).
    PlotItemRegistry registry;
    registry.add(new TestChartItem);
    std::unique_ptr<PlotItem> made(registry.createFromParse(nullptr, *parseOf(item.getFullCommand())));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getFullCommand(), item.getFullCommand());
    std::unique_ptr<PlotItem> copy(item.safeClone(nullptr, 1, true));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getFullCommand(), item.getFullCommand());
    EXPECT_EQ(static_cast<TestChartItem*>(copy.get())->getChart()->getSeriesCount(), 2);

    // Each series' points as a column group headed by the X axis label and its caption.
    TestPlotData data;
    item.getData(data);
    EXPECT_EQ(data.headings_, (QList<QStringList>{{"Time", "A"}, {"Time", "B"}}));
    ASSERT_EQ(data.records_.size(), 2);
    EXPECT_EQ(data.records_[0], (std::vector<double>{0, 1, 1, 3, 2, -1}));
    EXPECT_EQ(data.records_[1], (std::vector<double>{-4, 0.5, 10, 2}));
    item.setXAxisLabel(QString());
    chart.getSeries(1)->setName(QString());
    TestPlotData unnamed;
    item.getData(unnamed);
    EXPECT_EQ(unnamed.headings_.value(1), (QStringList{"X", "b"}));
}

TEST(ChartItemTest, RenderInWindowPixelsAndPicks)
{
    TestChartItem item;
    fillTwo(*item.getChart());
    RenderTargetRecord target(nullptr, QSize(500, 400));
    EXPECT_EQ(item.render(&target, 255, 3), 8u);
    EXPECT_EQ(item.getPickObject(3).info_.toList().value(0).toInt(), 1);
    // The overlay transformation is set for the chart and everything is put back after.
    EXPECT_EQ(target.count(QStringLiteral("setupTwoDimensionalTransformation")), 1);
    EXPECT_EQ(target.count(QStringLiteral("pushMatrix")), target.count(QStringLiteral("popMatrix")));
    EXPECT_EQ(target.count(QStringLiteral("pushAttributes")), target.count(QStringLiteral("popAttributes")));
    const int setup = int(target.log().indexOf(QRegularExpression(QStringLiteral("setupTwoDimensional.*"))));
    const int marks = int(target.log().indexOf(QRegularExpression(QStringLiteral("renderScalarsAsMarks.*"))));
    const int pop = int(target.log().lastIndexOf(QRegularExpression(QStringLiteral("popMatrix.*"))));
    EXPECT_GE(setup, 0);
    EXPECT_LT(setup, marks);
    EXPECT_LT(marks, pop);
    // An inactive chart draws nothing and takes no picks.
    item.getChart()->setActive(false);
    EXPECT_EQ(item.render(&target, 255, 3), 3u);
    // Clearing the item drops the points, keeps the series.
    item.getChart()->setActive(true);
    item.clear();
    EXPECT_EQ(item.getChart()->getSeriesCount(), 2);
    EXPECT_EQ(item.render(&target, 255, 3), 3u);
}

} // namespace charttest
