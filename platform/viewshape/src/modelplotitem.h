// ModelPlotItem: a plot item that shows the objects of a model object type in the Model pane
// (a PlotItem, so a dynamic cast from the display's items finds it). It reports the object
// under the mouse by id, sub-id, group slot and colour-by, and tells the page of clicks, of
// its colour map and of requests to disambiguate or hide what lies under the mouse.
//
// The clicked signal carries the sub-id in 32 bits, as the page's slot takes it; everything
// else carries it in 64 bits.
#pragma once

#include "viewshape/src/modelobject.h"

#include "drawitem/src/plotitem.h"
#include "viewframe/src/attcolormap.h"

#include <QtCore/QPoint>

class QMouseEvent;

namespace kelvorxd {

class RenderTarget;

class ModelPlotItem : public PlotItem {
    Q_OBJECT
public:
    explicit ModelPlotItem(QObject* parent = nullptr, uint32_t type = 0);
    ~ModelPlotItem() override;

    PlotItem* piPtr() { return this; }
    const PlotItem* piPtr() const { return this; }

    // The id of the model object type shown; 0 in the base.
    virtual int getMpiType() const;
    // The engine type code a range of the item filters; 0 in the base.
    virtual uint32_t getFilterType() const;
    virtual bool getUseHidden() const;
    // The object under pos: true with its id, sub-id, the slot coloured by and the colour-by.
    // The base takes the nearest pick of the item's block, reports its pick object's id with
    // sub-id 0 and the item's colour-by.
    virtual bool getObjectAtMousePos(RenderTarget* target, const QPoint& pos, quint64* id,
                                     quint64* subId, QString* slot, StandardColorBy* colorBy);
    virtual StandardColorBy convertColorByToStandard() const;
    // The colour-by, with the slot when it colours by group (else slot is emptied).
    virtual StandardColorBy getColorByGroupSlot(QString* slot) const;
    virtual bool supportsColorMap() const;
    virtual bool canSelectAll() const;
    virtual bool isShowingParentDataType() const;
    virtual ModelPlotItem* parentPlotItem() const;
    virtual void showSelected(bool show);
    virtual void setActivatedByUser();
    virtual void setEnabled(bool enabled);

Q_SIGNALS:
    void colorMapUpdate(const AttColorMap::ColorMap* map);
    void clicked(PlotItem* item, QMouseEvent* event, quint64 id, quint32 subId, const QString& slot,
                 StandardColorBy colorBy);
    void disambiguate(ModelPlotItem* item);
    void hide(ModelPlotItem* item);
    // The item can be drawn again, or no longer (what decides is the derived type's).
    void plotItemEnabled(kelvorxd::PlotItem* item);
    void plotItemDisabled(kelvorxd::PlotItem* item);
};

} // namespace kelvorxd
