// The control-panel entry of a plot page.
#include "guilib/src/controlpanelentryplotpage.h"

#include "guilib/src/plotpage.h"

#include "viewshape/src/controlsets.h"

namespace kelvorxd {

ControlPanelEntryPlotPage::ControlPanelEntryPlotPage(QWidget* page, const QString& name,
                                                     DisplayModule* module)
    : kelvor::ControlPanelEntrySetContainer(page, name, name, QStringLiteral("View"))
{
    viewStats_ = new ControlSetViewStats(module, this, name);
    shift_ = new ControlSetShift(this, name);
    addControl(viewStats_, true);
    addControl(shift_, false);
}

ControlPanelEntryPlotPage::~ControlPanelEntryPlotPage() = default;

kelvor::IPage* ControlPanelEntryPlotPage::getPage() { return page_.data(); }

void ControlPanelEntryPlotPage::add(PlotPage* page)
{
    page_ = page;
    if (!page)
        return;
    // Activated with its page; once the page goes the view sets point nowhere.
    connect(page, &Page::hasBeenActivated, this, [this]() { updateCurrentPlotPage(page_.data()); });
    connect(page, &QObject::destroyed, this, [this]() { updateCurrentPlotPage(nullptr); });
}

void ControlPanelEntryPlotPage::updateCurrentPlotPage(PlotPage* page)
{
    View* view = page ? page->getView() : nullptr;
    viewStats_->setView(view);
    shift_->setView(view);
}

void ControlPanelEntryPlotPage::focusOnLastAdded()
{
    if (itemList_)
        QMetaObject::invokeMethod(itemList_.data(), "focusOnLastAdded");
}

void ControlPanelEntryPlotPage::addItemListSet(kelvor::ControlSet* set)
{
    itemList_ = set;
    addControl(set, true);
}

} // namespace kelvorxd
