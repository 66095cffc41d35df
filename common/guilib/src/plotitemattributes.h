// PlotItemAttributes: the attribute area of a plot pane's control panel. Each slot shows the
// controls of what the plot item tree selected (a plot item, its cut plane, clip box, range or
// range element, the page's legend or display, the global page properties), clearing those
// shown before; bringToTop makes the area the current page of a stacked parent.
#pragma once

#include "viewframe/src/attributewidget.h"

namespace kelvorxd {

class ClipBox;
class CutPlaneInformation;
class GuiRangeElement;
class PlotItem;
class PlotPage;

class PlotItemAttributes : public AttributeWidgetContainer {
    Q_OBJECT
public:
    explicit PlotItemAttributes(QWidget* parent = nullptr);

public Q_SLOTS:
    void bringToTop();
    void displayPlotItemAttributes(PlotItem* item);
#if KELVOR_DIM == 3
    void displayCutPlaneAttributes(CutPlaneInformation* plane);
    void displayClipBoxAttributes(ClipBox* box);
#endif
    void displayFilterAttributes(PlotItem* item);
    void displayFilterElementAttributes(PlotItem* item, GuiRangeElement* element);
    void displayLegendAttributes(PlotPage* page);
    void displayPlotPageAttributes(PlotPage* page);
    void displayGlobalPlotPageAttributes();
    void displayNoAttributes();

private:
    // Clears the area, then (hidden while it fills, when hide) lets fill make the controls
    // under the box's content widget and shows every panel fill left there.
    template <class F>
    void show(bool hide, F fill);
    // show with the object's own controls (a null object: none).
    template <class T>
    void showControlsOf(bool hide, T* object);
};

} // namespace kelvorxd
