// DisplayTargetRange: shows a range being edited in a view. It draws through its own copy (the
// preview item) of the filter plot item the plot-item registry holds for the range's object
// type, so the objects that pass the range look as that item draws them; the range element
// being edited gives the colouring (this target is the preview item's render filter) and takes
// the view's mouse as its interactive target.
//
// Without a registry or a filter item for the type the target is inert: it draws nothing, has
// empty extents and no pick objects, and its colour title is "Uniform". The element and the
// range are guarded: once destroyed they read as none.
#pragma once

#include "viewframe/src/displaytarget.h"
#include "viewframe/src/guirange.h"
#include "viewframe/src/guirangeelement.h"
#include "viewframe/src/pickobject.h"

#include <QtCore/QPointer>
#include <QtCore/QVariant>

namespace kelvorxd {

class PlotItem;
class PlotItemRange;

class DisplayTargetRange : public DisplayTarget, public IRenderFilter {
    Q_OBJECT
public:
    // range: the range shown; data: the preview item's data; standsFor: the plot item the
    // preview follows in being active (may be null: then active).
    DisplayTargetRange(GuiRange* range, const QVariant& data, PlotItem* standsFor,
                       QObject* parent = nullptr);
    ~DisplayTargetRange() override;

    bool exclusiveRender() const override;
    void initialize() override;
    void reset() override;
    void regenerateRequired() override;
    bool getRegenerate() const override;
    void generate(RenderTarget* target) override;
    DExtent getExtent() const override;
    DExtent getModelExtent() const override;
    uint32_t render(RenderTarget* target, bool transparent, uint32_t pick) override;
    void renderDevice(QPainter& painter, RenderTarget* target, int pass) override;
    void renderLegend(QPainter& painter, LegendBase* legend) override;
    InteractiveTarget* getInteractiveTarget() override;
    void sendInterestedIn(const std::vector<uint32_t>& codes) override;
    std::vector<PickObject> getPickObjects(const std::vector<uint32_t>& picks) override;
    bool getObjectPosition(RenderTarget* target, const QPoint& pos, uint32_t pick, DVect* out) override;
    bool getSurfacePosition(RenderTarget* target, const QPoint& pos, uint32_t pick, DVect* out) override;
    bool query(RenderTarget* target, const QPoint& pos, uint32_t pick, bool checkOnly) override;

    QString getColorTitle() const override;
    QString getColorLabel(const PickObject& object) const override;

    // The preview item rescans the range, or only recolours.
    void scanRequired();
    void colorUpdateRequired();
    // Whether sendInterestedIn marked the preview item for regeneration (its last answer).
    bool lastInterested() const { return lastInterested_; }

    PlotItemRange* previewItem() const { return filterPlotItem_; }
    GuiRangeElement* element() const { return element_; }
    GuiRange* range() const { return filter_; }
    bool usePlotItem() const { return usePlotItem_; }

public Q_SLOTS:
    void setGuiFilterElement(GuiRangeElement* element);
    void setUsePlotItem(bool on);

Q_SIGNALS:
    void usePlotItemChanged(bool on);

private:
    bool usable() const;
    bool active() const;
    // The preview item's local index of pick, when the item's block holds it.
    bool localPick(uint32_t pick, uint32_t* local) const;

    QPointer<GuiRangeElement> element_;
    QPointer<GuiRange> filter_;
    bool usePlotItem_ = true;
    PlotItemRange* filterPlotItem_ = nullptr;
    bool lastInterested_ = false;
};

} // namespace kelvorxd
