// The control-panel entry of a plot page.
#include "guilib/src/controlpanelentryplotpage.h"

#include "guilib/src/controlsetitemlist.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/taviglobalpage.h"

#include "viewshape/src/controlsets.h"

#include <QtWidgets/QVBoxLayout>

namespace kelvorxd {

namespace {

// The item list, the shift set, the view statistics set and both information sets share this owner
// text; the globals set is given "Plot Module" instead.
const QString entryOwner = QStringLiteral("PlotModule");

} // namespace

// No page or view is known yet when the sets are built. Later add hooks a page up to the item list
// and the signals, and updateCurrentPlotPage hands the page's view to the shift and statistics
// sets.
ControlPanelEntryPlotPage::ControlPanelEntryPlotPage(QWidget* parent, const QString& id,
                                                     DisplayModule* module)
    : kelvor::ControlPanelEntrySetContainer(parent, id, id, QString())
{
    setName(QStringLiteral("Plot"));

    objects_ = new kelvor::ControlSetStacker(this, QStringLiteral("Plot Items"));
    objects_->setName(QStringLiteral("Plot Objects"));
    objects_->setToolTip(QStringLiteral("Plot Objects Panel"));
    objects_->setIcon(QStringLiteral(":/Icons/plotitems.svg"), QStringLiteral(":/Icons/plotitems.svg"));
    addControl(objects_, false);
    displaySet(objects_);
    itemList_ = new ControlSetItemList(this, entryOwner);
    connect(itemList_, &ControlSetItemList::addPlotItem, this, &ControlPanelEntryPlotPage::addPlotItem);
    infoO_ = new kelvor::ControlSetInfo(this, entryOwner);
    objects_->addSet(itemList_);
    objects_->addSet(infoO_);
    // setStretchFactor finds a widget only if it is already in the layout, so it follows addSet.
    // At 10 to 1, of 110 spare pixels about 100 go to the list and 10 to the information set.
    objects_->contentLayout()->setStretchFactor(itemList_, 10);
    objects_->contentLayout()->setStretchFactor(infoO_, 1);

    views_ = new kelvor::ControlSetStacker(this, QStringLiteral("Plot Module"));
    views_->setName(QStringLiteral("Plot Views & Controls"));
    views_->setToolTip(QStringLiteral("Plot Views and Controls"));
    views_->setIcon(QStringLiteral(":/Icons/reset.svg"), QStringLiteral(":/Icons/reset.svg"));
    addControl(views_, false);
    viewShift_ = new ControlSetShift(this, entryOwner);
    viewStats_ = new ControlSetViewStats(module, this, entryOwner);
    infoV_ = new kelvor::ControlSetInfo(this, entryOwner);
    views_->addSet(viewShift_);
    views_->addSet(viewStats_);
    views_->addSet(infoV_);

    controlSetTaviGlobals_ = new guimodule::ControlSetTaviGlobals(this, QStringLiteral("Plot Module"), false);
    addControl(controlSetTaviGlobals_, false);
}

ControlPanelEntryPlotPage::~ControlPanelEntryPlotPage() = default;

// The QPointer clears itself when the page is destroyed, so no dangling pointer is returned;
// before the first add the result is null as well.
kelvor::IPage* ControlPanelEntryPlotPage::getPage() { return current_.data(); }

kelvor::ControlSet* ControlPanelEntryPlotPage::getInformationControlSet() { return infoV_; }

bool ControlPanelEntryPlotPage::onKeySequence(const QKeySequence& keys)
{
    Q_UNUSED(keys)
    return false;
}

// Call this once per page: a second call would repeat the page's connections and give the item
// list another tree for it.
void ControlPanelEntryPlotPage::add(PlotPage* page)
{
    if (!page)
        return;
    connect(page, &Page::hasBeenActivated, this, &ControlPanelEntryPlotPage::plotPageActivated);
    if (itemList_)
        itemList_->add(page);
    if (PlotDisplay* display = page->getDisplay()) {
        // The overload without arguments repaints the whole display once a named set has been
        // selected.
        connect(viewStats_, &ControlSetViewStats::namedSetSelected, display,
                qOverload<>(&QWidget::update), Qt::UniqueConnection);
        connect(display, &Display::mouseOverMessage, this, &ControlPanelEntryPlotPage::mouseOverMessage);
    }
    // Once the page goes the view sets point nowhere.
    connect(page, &QObject::destroyed, this, [this]() { updateCurrentPlotPage(nullptr); });
    // This only records the page for getPage. The shift and statistics sets keep their view until
    // updateCurrentPlotPage is called.
    current_ = page;
}

void ControlPanelEntryPlotPage::updateCurrentPlotPage(PlotPage* page)
{
    View* view = page ? page->getView() : nullptr;
    if (viewShift_)
        viewShift_->setView(view);
    if (viewStats_)
        viewStats_->setView(view);
    current_ = page;
}

void ControlPanelEntryPlotPage::plotPageActivated(kelvor::IPage* page)
{
    // The signal carries the general page interface, so a page that is not a PlotPage leaves the
    // entry's name as it is.
    if (auto* plot = dynamic_cast<PlotPage*>(page))
        setName(plot->getTabName());
}

void ControlPanelEntryPlotPage::mouseOverMessage(const QStringList& lines, const QPoint& pos)
{
    Q_UNUSED(pos)
    infoV_->displayInfo(lines);
    infoO_->displayInfo(lines);
}

void ControlPanelEntryPlotPage::focusOnLastAdded()
{
    if (itemList_)
        itemList_->focusOnLastAdded();
}

} // namespace kelvorxd
