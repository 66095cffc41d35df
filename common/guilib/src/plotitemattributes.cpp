/*
 * Fills one attribute area with the controls of whatever is selected. Every display slot goes
 * through show, which empties the box, lets a small function add controls under the content widget
 * and then collects the panels found there. Slots for objects with their own addControls share
 * showControlsOf; the page and global slots pass a function of their own.
 */
#include "guilib/src/plotitemattributes.h"

#include "guilib/src/globalplotpageproperties.h"
#include "guilib/src/plotpage.h"

#include "drawitem/src/plotitem.h"
#include "viewframe/src/clipbox.h"
#include "viewframe/src/cutplaneinformation.h"
#include "viewframe/src/guirange.h"
#include "viewframe/src/guirangeelement.h"

#include <QtWidgets/QStackedWidget>

namespace kelvorxd {

PlotItemAttributes::PlotItemAttributes(QWidget* parent) : AttributeWidgetContainer(parent) {}

template <class F>
void PlotItemAttributes::show(bool hide, F fill)
{
    AttributeWidgetBox* box = getBox();
    // Clearing comes first because the collecting step below takes every panel it finds, and old
    // ones would be mixed with the new.
    box->clearAttributeWidgets();
    if (hide)
        setVisible(false);
    fill(box->getContentWidget());
    // Controls may come back as a list or only as children of the content widget: every
    // panel there goes into the column (those already in it stay where they are).
    box->addAttributeWidgets(box->getAttributeWidgets());
    // The area ends up visible even if it was hidden before the call.
    if (hide)
        setVisible(true);
}

void PlotItemAttributes::bringToTop()
{
    // Without a stacked widget as direct parent this does nothing.
    if (auto* stack = qobject_cast<QStackedWidget*>(parentWidget()))
        stack->setCurrentWidget(this);
}

template <class T>
void PlotItemAttributes::showControlsOf(bool hide, T* object)
{
    // The pointer is captured by value and used before show returns, so the object need only live
    // for this call.
    show(hide, [object](QWidget* parent) {
        if (object)
            object->addControls(parent);
    });
}

void PlotItemAttributes::displayPlotItemAttributes(PlotItem* item) { showControlsOf(true, item); }

#if KELVOR_DIM == 3
void PlotItemAttributes::displayCutPlaneAttributes(CutPlaneInformation* plane) { showControlsOf(true, plane); }

void PlotItemAttributes::displayClipBoxAttributes(ClipBox* box) { showControlsOf(true, box); }
#endif

void PlotItemAttributes::displayFilterAttributes(PlotItem* item)
{
    // A null item is passed on as a null range, which just empties the area.
    showControlsOf(true, item ? item->getRange() : nullptr);
}

void PlotItemAttributes::displayFilterElementAttributes(PlotItem*, GuiRangeElement* element)
{
    showControlsOf(false, element);
}

void PlotItemAttributes::displayLegendAttributes(PlotPage* page)
{
    show(true, [page](QWidget* parent) {
        if (page)
            page->addLegendControls(parent);
    });
}

void PlotItemAttributes::displayPlotPageAttributes(PlotPage* page)
{
    show(true, [page](QWidget* parent) {
        if (page)
            page->addDisplayControls(parent);
    });
}

void PlotItemAttributes::displayGlobalPlotPageAttributes()
{
    show(true, [](QWidget* parent) {
        if (GlobalPlotPageProperties* global = GlobalPlotPageProperties::global_)
            global->addControls(parent, false);
    });
}

void PlotItemAttributes::displayNoAttributes()
{
    // A function that adds nothing leaves the area cleared.
    show(false, [](QWidget*) {});
}

} // namespace kelvorxd
