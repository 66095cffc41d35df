/*
 * Gives derived items neutral answers to start from: zero ids, no colour map, no parent item, and
 * empty bodies for selection display and enabling. Picking is where the work happens: the first
 * local pick becomes an object, and the virtual colour query supplies slot and colour-by, so
 * overriding that query, or the conversion it calls, changes what a pick reports.
 */
#include "viewshape/src/modelplotitem.h"

namespace kelvorxd {

ModelPlotItem::ModelPlotItem(QObject* parent, uint32_t type) : PlotItem(parent, type) {}

ModelPlotItem::~ModelPlotItem() = default;

int ModelPlotItem::getMpiType() const
{
    return 0;
}

uint32_t ModelPlotItem::getFilterType() const
{
    return 0;
}

bool ModelPlotItem::getUseHidden() const
{
    return false;
}

bool ModelPlotItem::getObjectAtMousePos(RenderTarget* target, const QPoint& pos, quint64* id,
                                        quint64* subId, QString* slot, StandardColorBy* colorBy)
{
    // A miss returns before the outputs are touched, so the caller's values stay as they were.
    const std::vector<uint32_t> picks = getLocalPicks(target, pos, 2, true);
    if (picks.empty())
        return false;
    const PickObject object = getPickObject(picks.front());
    if (id)
        *id = object.id_;
    if (subId)
        *subId = 0;
    QString s;
    // The query fills a local string, so a caller may pass a null slot.
    const StandardColorBy by = getColorByGroupSlot(&s);
    if (slot)
        *slot = s;
    if (colorBy)
        *colorBy = by;
    return true;
}

StandardColorBy ModelPlotItem::convertColorByToStandard() const
{
    return scbColorByNone;
}

StandardColorBy ModelPlotItem::getColorByGroupSlot(QString* slot) const
{
    if (slot)
        slot->clear();
    return convertColorByToStandard();
}

bool ModelPlotItem::supportsColorMap() const
{
    return false;
}

bool ModelPlotItem::canSelectAll() const
{
    return false;
}

bool ModelPlotItem::isShowingParentDataType() const
{
    return false;
}

ModelPlotItem* ModelPlotItem::parentPlotItem() const
{
    return nullptr;
}

void ModelPlotItem::showSelected(bool) {}

void ModelPlotItem::setActivatedByUser() {}

void ModelPlotItem::setEnabled(bool) {}

} // namespace kelvorxd
