// The chart item on a display under Xvfb: the pick pass finds each shown point at its place in
// the window (the overlay's y runs up, the window's down), and the painter pass draws the
// series over the frame.
#include "drawitem/src/di2chart.h"
#include "drawitem/src/plotitemchart.h"
#include "drawitem/tests/chartpixels.h"

#include "viewframe/src/attributes.h"
#include "viewshape/src/display.h"
#include "viewshape/tests/glapplication.h"

#include <gtest/gtest.h>

using namespace kelvorxd;

namespace chartgltest {

class GlChartItem : public PlotItemChart {
public:
    QString getPluginName() const override { return QStringLiteral("glchart"); }
    IString getName() const override { return IString("GL Chart"); }
    PlotItem* clone(QObject* parent, uint32_t code) const override
    {
        auto* c = new GlChartItem;
        c->setParent(parent);
        c->setType(code);
        return c;
    }
    QString getKeyword() const override { return QStringLiteral("chart-gl"); }
};

class ChartGlTest : public viewshapetest::GlApplicationTest {};

// The window pixel of a chart point.
QPoint pixelOf(const DI2Chart& chart, const QSize& window, const DVect2& p)
{
    const QRectF area = DI2Chart::plotArea(window);
    const double u = chart.getXScale().unit(p.x());
    const double v = chart.getYScale().unit(p.y());
    return QPointF(area.left() + u * area.width(), area.bottom() - v * area.height()).toPoint();
}

TEST_F(ChartGlTest, PicksFindThePointsAndThePainterDrawsTheSeries)
{
    Display d;
    const QSize window(400, 300);
    d.resize(window);
    auto* item = new GlChartItem;
    DI2Chart& chart = *item->getChart();
    chart.addSeries(QStringLiteral("Hidden"), QStringLiteral("h"));
    chart.addSeries(QStringLiteral("Up"), QStringLiteral("u"));
    chart.addSeries(QStringLiteral("Down"), QStringLiteral("d"));
    chart.getSeries(0)->setBool(false);
    chart.getSeries(1)->setColor(QColor(255, 0, 0));
    chart.getSeries(2)->setColor(QColor(0, 0, 255));
    const DVect2 up[] = {DVect2(1, 1), DVect2(2, 5), DVect2(3, 9)};
    const DVect2 down[] = {DVect2(1, 8), DVect2(3, 2)};
    for (const DVect2& p : up) {
        chart.addPoint(0, DVect2(p.x(), 0.5), false);
        chart.addPoint(1, p, false);
    }
    for (const DVect2& p : down)
        chart.addPoint(2, p, false);
    d.add(item, true);

    struct Case {
        int series;
        DVect2 point;
        uint64_t index;
    };
    const Case cases[] = {{1, up[0], 0}, {1, up[1], 1}, {1, up[2], 2}, {2, down[0], 0}, {2, down[1], 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.series * 10 + int(c.index));
        const std::vector<uint32_t> picks = d.getPIndices(pixelOf(chart, window, c.point), 2);
        ASSERT_FALSE(picks.empty());
        const std::vector<uint32_t> local = item->toLocalPick(picks, true);
        ASSERT_EQ(local.size(), 1u);
        const PickObject o = item->getPickObject(local[0]);
        EXPECT_EQ(o.id_, c.index);
        EXPECT_EQ(o.info_.toList().value(0).toInt(), c.series);
    }
    EXPECT_EQ(item->getLastPick() - item->getFirstPick(), 5u);
    // Between the points nothing is picked.
    EXPECT_TRUE(d.getPIndices(QPoint(200, 20), 2).empty());

    // The painter pass draws both shown series inside the frame.
    const QImage image = d.grabImage(window);
    const QRect area = DI2Chart::plotArea(window).toAlignedRect();
    EXPECT_GT(chartpixels::countColour(image, area, qRgb(255, 0, 0)), 100);
    EXPECT_GT(chartpixels::countColour(image, area, qRgb(0, 0, 255)), 100);
}

} // namespace chartgltest
