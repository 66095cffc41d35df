/*
 * Joins a two-dimensional plot item to the chart it holds, passing commands, controls, legend,
 * archive records and picks on to chart_ while the base class handles its own share. The base's
 * render and renderDevice lead to renderTwoDim and paintTwoDim, which hand over to the chart only
 * while it is active. For export, getData walks the chart's series and writes their points as X
 * and Y records.
 */
#include "drawitem/src/plotitemchart.h"

#include "drawitem/src/di2chart.h"
#include "drawitem/src/iplotdata.h"

#include "viewframe/src/attributes.h"

#include "shared/src/archive.h"

namespace kelvorxd {

PlotItemChart::PlotItemChart(QObject* parent, uint32_t type, DI2Chart* chart)
    : PlotItemTwoDim(parent, type), chart_(chart ? chart : new DI2Chart)
{
    insertEntityPrivate(chart_, nullptr);
    // Forwarding both signals lets a change in the chart reach those who listen only to this item.
    connect(chart_, &Entity::changed, this, &Entity::changed);
    connect(chart_, &Entity::renderRequired, this, &Entity::renderRequired);
}

PlotItemChart::~PlotItemChart() = default;

QString PlotItemChart::getXAxisLabel() const { return chart_->getXAxis()->getLabel(); }

void PlotItemChart::setXAxisLabel(const QString& label) { chart_->getXAxis()->setLabel(label); }

void PlotItemChart::clear()
{
    PlotItemTwoDim::clear();
    chart_->clear();
}

PickObject PlotItemChart::getPickObject(uint32_t localPick) const { return chart_->getPickObject(localPick); }

// The chart sees the word first and the base is asked only when the chart answers false, so a word
// known to both goes to the chart.
bool PlotItemChart::modify(const kelvor::IParse& par) { return chart_->modify(par) || PlotItemTwoDim::modify(par); }

QStringList PlotItemChart::getCommandSwitches() const
{
    return chart_->getCommandSwitches() + PlotItemTwoDim::getCommandSwitches();
}

QList<QWidget*> PlotItemChart::addControls(QWidget* parent)
{
    return chart_->addControls(parent) + PlotItemTwoDim::addControls(parent);
}

void PlotItemChart::renderLegend(QPainter& painter, LegendBase* legend)
{
    PlotItemTwoDim::renderLegend(painter, legend);
    chart_->renderLegend(painter, legend);
}

void PlotItemChart::save(kelvor::Archive2& a) const
{
    PlotItemTwoDim::save(a);
    a.saveObj("Chart", *chart_);
}

bool PlotItemChart::restore(kelvor::Archive2& a, uint64_t label)
{
    // True from the base ends the search, so "Chart" is compared only with labels the base leaves.
    if (PlotItemTwoDim::restore(a, label))
        return true;
    if (label == kelvor::Label("Chart").encode_)
        return a.restoreObj(*chart_);
    return false;
}

bool PlotItemChart::isDataAvailable() const { return true; }

void PlotItemChart::getData(IPlotData& data) const
{
    QString xHeading = getXAxisLabel();
    if (xHeading.isEmpty())
        xHeading = QStringLiteral("X");
    // Headings are added before the points of their series, so a series without points still
    // exports its headings.
    for (int i = 0; i < chart_->getSeriesCount(); ++i) {
        data.addColumnHeadings({xHeading, chart_->getSeriesCaption(i)});
        for (const DVect2& p : chart_->getPoints(i))
            data.addRecord({p.x(), p.y()});
    }
}

uint32_t PlotItemChart::renderTwoDim(RenderTarget* target, int alpha, uint32_t firstPick)
{
    // An inactive chart hands firstPick back unchanged and so uses up no pick numbers.
    return chart_->getActive() ? chart_->render(target, alpha, firstPick) : firstPick;
}

void PlotItemChart::paintTwoDim(QPainter& painter, RenderTarget* target)
{
    if (chart_->getActive())
        chart_->renderDevice(painter, target);
}

} // namespace kelvorxd
