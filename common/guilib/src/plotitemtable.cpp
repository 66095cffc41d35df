/*
 * Charts engine tables as the series of the base's chart, holding only their names between
 * generations. Adding a table, by command or from the panel, stores its name as a series ID and
 * asks for a regeneration; generate then looks each ID up under a claimed program and fills in
 * points and caption. A table's index is its series index in the chart, so there is no second list
 * to keep in step.
 */
#include "guilib/src/plotitemtable.h"

#include "guilib/src/attributewidgetselection.h"
#include "guilib/src/plotitemhist.h"

#include "drawitem/src/di2chart.h"
#include "guiengine/src/claimprogram.h"
#include "viewframe/src/attributes.h"
#include "viewframe/src/attvalues.h"

#include "kernel/interface/iparse.h"
#include "kernel/interface/iprogram.h"
#include "kernel/interface/itablelist.h"

namespace kelvorxd {

PlotItemTable::PlotItemTable(QObject* parent) : PlotItemChart(parent, 0) {}

PlotItemTable::~PlotItemTable() = default;

PlotItem* PlotItemTable::clone(QObject* parent, uint32_t code) const
{
    Q_UNUSED(code)
    return new PlotItemTable(parent);
}

QString PlotItemTable::getKeyword() const { return QStringLiteral("chart-table"); }
QString PlotItemTable::getPluginName() const { return QStringLiteral("table"); }
IString PlotItemTable::getName() const { return IString("Table"); }

QStringList PlotItemTable::getTreeNames2() const
{
    return {QStringLiteral("Charts"), QStringLiteral("Table Chart"), getPluginName(),
            QStringLiteral("2D Chart of one or more Tables.")};
}

bool PlotItemTable::isDataAvailable() const { return true; }

int PlotItemTable::getSize() const { return getChart()->getSeriesCount(); }
QString PlotItemTable::getTable(int index) const { return getChart()->getSeriesId(index); }

void PlotItemTable::removeTable(int index)
{
    // An index outside the series is ignored, and no regeneration is asked for.
    if (index < 0 || index >= getSize())
        return;
    getChart()->removeSeries(index);
    regenerateRequired();
}

int PlotItemTable::addTable(const QString& name)
{
    // The name goes in twice: as the ID that generate looks up, and as the caption until a table's
    // label replaces it.
    const int index = getChart()->addSeries(name, name);
    regenerateRequired();
    return index;
}

bool PlotItemTable::modify(const kelvor::IParse& par)
{
    if (PlotItemChart::modify(par))
        return true;
    if (!par.isToken() || !par.keywordTestEnum("table"))
        return false;
    // The name has to be read first: the words after it belong to the series whose index addTable
    // returns.
    const int index = addTable(attvalues::readString(par));
    getChart()->modifySeries(index, par);
    return true;
}

QStringList PlotItemTable::getCommandSwitches() const
{
    QStringList out;
    for (int i = 0; i < getSize(); ++i) {
        out << QStringLiteral("... table") << chartitem::idWord(getTable(i));
        out << Entity::indent(getChart()->getSeriesCommand(i));
    }
    return out + PlotItemChart::getCommandSwitches();
}

QList<QWidget*> PlotItemTable::addControls(QWidget* parent)
{
    QList<QWidget*> out;
    out << chartitem::selectionPanel(new AttributeWidgetTable(parent), [this](const QString& name) { addTable(name); });
    out += getChart()->addSeriesControls(parent);
    return out + PlotItemChart::addControls(parent);
}

void PlotItemTable::generate(RenderTarget* target)
{
    DI2Chart* chart = getChart();
    // This has to leave the series themselves in place, since the loop below reads their IDs
    // again.
    chart->clear();
    PlotItemChart::generate(target);
    chartitem::withdrawNotices(*this);
    // The claim lives to the end of the function because the loop uses pointers obtained from the
    // claimed program.
    ClaimProgram claim;
    const kelvor::ITableList* list = claim ? kelvor::findInterface<kelvor::ITableList>(claim.program()) : nullptr;
    if (!list)
        return;
    for (int i = 0; i < chart->getSeriesCount(); ++i) {
        const QString id = chart->getSeriesId(i);
        if (const kelvor::ITable* table = list->lookupWithName(id)) {
            interestedIn(table->getNotice());
            chart->getSeries(i)->setName(table->getLabel());
            chart->setPoints(i, table->getAll(), {});
        } else {
            // With no table to watch, interest goes to the list instead. The caption returns to
            // the ID so that a label from an earlier run does not linger.
            interestedIn(list->getNotice());
            chart->getSeries(i)->setName(id);
        }
    }
}

} // namespace kelvorxd
