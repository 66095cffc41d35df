// PlotItemRange: the base of the filter plot items, which preview a range over the engine's
// objects of one type (keyword "plotitemfilter"). It uses a range and transparency. The range
// it previews comes from its owner through setFilter (guarded: a range destroyed meanwhile
// reads as none), its colouring from a render filter (the element being edited): the colour
// title names the category of the item's colour map, and each object's colour label is looked
// up (and added) there.
//
// scanRequired and colorUpdateRequired mark work for the next drawing: a derived item tests
// the objects against the filter again (scan) or only recolours them, and clears the marks
// when done. Each mark set asks for a redraw; the base generate, which derived items call,
// sets both, since freshly read objects are neither tested nor coloured yet.
#pragma once

#include "drawitem/src/plotitem.h"

#include "viewframe/src/attcolormap.h"

#include <QtCore/QPointer>
#include <QtCore/QVariant>

namespace kelvorxd {

class ClaimProgram;
class IRenderFilter;

class PlotItemRange : public PlotItem {
    Q_OBJECT
public:
    explicit PlotItemRange(QObject* parent = nullptr, uint32_t type = 0);
    ~PlotItemRange() override;

    QString getKeyword() const override;
    bool usesRange() const override;
    void setFilter(GuiRange* range) override;
    void generate(RenderTarget* target) override;

    // The owner's data for the preview; the base keeps it.
    virtual void setData(const QVariant& data);
    // Whether the objects to draw stay within the item's limit; the base has none.
    virtual bool withinPlotLimit(ClaimProgram& claim);
    // The most objects to draw; 0 (the default) for no limit.
    virtual void setMaxObjects(int count);

    GuiRange* getFilter() const { return filter_; }
    const QVariant& getData() const { return data_; }
    int getMaxObjects() const { return maxObjects_; }
    void setRenderFilter(IRenderFilter* filter);
    IRenderFilter* getRenderFilter() const { return renderFilter_; }
    void scanRequired(bool on);
    bool getScanRequired() const { return scan_; }
    void colorUpdateRequired(bool on);
    bool getColorUpdateRequired() const { return colorUpdate_; }
    // The colour map's category from the render filter's title ("Uniform" without one).
    void setColorTitle();
    // The colour-map index of the object's colour label (added when new).
    int getColorIndex(const PickObject& object);
    AttColorMap& getColorMap() { return colors_; }

private:
    QPointer<GuiRange> filter_;
    IRenderFilter* renderFilter_ = nullptr;
    QVariant data_;
    int maxObjects_ = 0;
    bool scan_ = true;
    bool colorUpdate_ = true;
    AttColorMap colors_;
};

} // namespace kelvorxd
