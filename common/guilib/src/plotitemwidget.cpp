/*
 * Shows a page's plot items as a tree, with cutting tool, clip box, range and range elements below
 * them and the legend last, and turns clicks, keys, menus and drags into changes on those objects.
 * Signals from the display and its items lead to regenerate(), which builds the entries anew and
 * puts expansion and selection back. itemSelectionChanged() announces the selected object and sets
 * the page's manipulate target and the range preview. A rebuild deletes the entries, so
 * regenerate() puts it off while handling_ is above zero, and code that removes objects gathers
 * what it needs from the entries first.
 */
#include "guilib/src/plotitemwidget.h"

#include "guilib/src/displaytargetrange.h"

#include "guilib/src/legend.h"
#include "guilib/src/plotdisplay.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"

#include "drawitem/src/plotitemregistry.h"
#include "plugshape/include/range.h"
#include "viewframe/src/clipbox.h"
#include "viewframe/src/cutplaneinformation.h"
#include "viewframe/src/guirange.h"
#include "viewframe/src/guirangeelement.h"

#include "base/src/baseexception.h"

#include <QtCore/QHash>
#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>

#include <algorithm>

namespace kelvorxd {

namespace {

// The icons sit in a function-local static, so they are created at the first call and not during
// static initialisation, before the application object exists. The index must be 0 to 3; it is not
// checked.
QIcon& iconSlot(int which)
{
    static QIcon icons[4];
    return icons[which];
}

// Gives the first direct child of that type, or null; a null entry is allowed and gives null too.
QTreeWidgetItem* childOfKind(QTreeWidgetItem* entry, int kind)
{
    for (int i = 0; entry && i < entry->childCount(); ++i)
        if (entry->child(i)->type() == kind)
            return entry->child(i);
    return nullptr;
}

// The entry must not be null. Entries other than range elements have nothing stored under this
// role, so they give null. The pointer is as old as the entry: compare it with the range's present
// elements before using it.
IRangeElement* elementOf(const QTreeWidgetItem* entry)
{
    return reinterpret_cast<IRangeElement*>(entry->data(0, Qt::UserRole + 1).value<quint64>());
}

} // namespace

// The four icons are shared by all widgets and stay null until the first constructor has filled
// them.
const QIcon& PlotItemWidget::visibleIcon() { return iconSlot(0); }
const QIcon& PlotItemWidget::invisibleIcon() { return iconSlot(1); }
const QIcon& PlotItemWidget::reorderIcon() { return iconSlot(2); }
const QIcon& PlotItemWidget::contextMenuIcon() { return iconSlot(3); }

PlotItemWidget::PlotItemWidget(QWidget* parent, PlotPage* page) : QTreeWidget(parent), plotPage_(page)
{
    iconSlot(0) = QIcon(QStringLiteral(":/Icons/eye_on.svg"));
    iconSlot(1) = QIcon(QStringLiteral(":/Icons/eye_off.svg"));
    iconSlot(2) = QIcon(QStringLiteral(":/Icons/reorder_normal_16x16.png"));
    iconSlot(3) = QIcon(QStringLiteral(":/Icons/context_menu_indicator_16x16.png"));

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QFrame { background-color: white; }"));
    setColumnCount(3);
    setHeaderHidden(true);
    header()->setStretchLastSection(false);
    // Column 0 is fixed because resizeEvent() works out its width from the viewport; the other two
    // columns hold just the menu and reorder icons.
    header()->setSectionResizeMode(0, QHeaderView::Fixed);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragEnabled(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);

    // Without a page the widget is still built, but it follows no display and rebuild() leaves it
    // empty.
    if (page) {
        if (PlotDisplay* display = page->getDisplay()) {
            connect(display, &Display::plotitemsChanged, this, &PlotItemWidget::regenerate);
            connect(display, &Display::plotitemsActiveChanged, this, &PlotItemWidget::regenerate);
            connect(display, &Display::plotitemsFilterChanged, this, &PlotItemWidget::regenerate);
            connect(display, &Display::legendShowChanged, this, &PlotItemWidget::regenerate);
            connect(display, &Display::plotItemAdded, this, &PlotItemWidget::regenerate);
            // The overload with one argument is named here because selectPlotItem() also exists
            // with an element index and a flag.
            connect(display, &Display::plotItemSelected, this,
                    qOverload<kelvorxd::PlotItem*>(&PlotItemWidget::selectPlotItem));
            connect(display, &PlotDisplay::addPlotItemOnce, this, &PlotItemWidget::onAddPlotItemOnce);
            connect(display, &PlotDisplay::setAttributesOnce, this, &PlotItemWidget::onSetAttributesOnce);
            connect(this, &PlotItemWidget::deleteDisplayTarget, display, &Display::deleteDisplayTarget);
        }
        connect(page, &PlotPage::hasBeenActivated, this, &PlotItemWidget::bringToTop);
        // The widget does not outlive its page for long: it is deleted from the event loop once
        // the page is destroyed.
        connect(page, &QObject::destroyed, this, &QObject::deleteLater);
        connect(this, &PlotItemWidget::renderRequired, page, qOverload<>(&QWidget::update));
    }
    connect(this, &QTreeWidget::itemSelectionChanged, this, &PlotItemWidget::itemSelectionChanged);
    regenerate();
}

PlotItemWidget::~PlotItemWidget()
{
    // The preview is created without a parent, so the display is asked to delete it here, while
    // the signal connection still exists and before the pointer is cleared.
    Q_EMIT deleteDisplayTarget(displayTargetRange_.data());
    displayTargetRange_ = nullptr;
    plotPage_.clear();
    selectedPlotItem_.clear();
}

// The plot item's address is stored as a number in the entry's user role, in child entries as
// well, so any entry leads to its owner. The legend and a null entry give null.
PlotItem* PlotItemWidget::plotItemOf(const QTreeWidgetItem* entry)
{
    if (!entry)
        return nullptr;
    return reinterpret_cast<kelvorxd::PlotItem*>(entry->data(0, Qt::UserRole).value<quint64>());
}

// Builds one entry and puts it below the parent, or at the top level when the parent is null. The
// kind becomes the entry's type, by which the other methods tell entries apart.
QTreeWidgetItem* PlotItemWidget::addEntry(QTreeWidgetItem* parent, Item kind, const QString& text, kelvorxd::PlotItem* item)
{
    auto* entry = new QTreeWidgetItem(kind);
    entry->setText(0, text);
    if (item)
        entry->setData(0, Qt::UserRole, QVariant::fromValue(quint64(reinterpret_cast<quintptr>(item))));
    // The drop flag is left out for every entry, so nothing can be dropped onto one; a dragged
    // plot item can just land between top-level entries, which keeps the tree's levels intact.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (kind == PlotItem)
        flags |= Qt::ItemIsDragEnabled;
    entry->setFlags(flags);
    // darker(200) halves the brightness, which keeps the green readable on the white background.
    if (kind == Plane || kind == ClipBox || kind == Range)
        entry->setForeground(0, QColor(Qt::green).darker(200));
    else if (kind == Legend)
        entry->setForeground(0, QColor(Qt::blue));
    if (parent)
        parent->addChild(entry);
    else
        addTopLevelItem(entry);
    return entry;
}

static const QIcon& eye(bool on)
{
    return on ? PlotItemWidget::visibleIcon() : PlotItemWidget::invisibleIcon();
}

// Runs for each item at every rebuild, while the item and its range live on. The Qt connections
// are therefore unique ones: without that flag, three rebuilds would leave three calls for one
// signal.
void PlotItemWidget::addPlotItem(kelvorxd::PlotItem* item, bool visible, bool draggable)
{
    QTreeWidgetItem* entry = addEntry(nullptr, PlotItem, item->getSpecificName(), item);
    entry->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    connect(item, &kelvorxd::PlotItem::nameChanged, this, &PlotItemWidget::plotItemNameChanged, Qt::UniqueConnection);
    entry->setIcon(0, eye(visible));
    // The reorder icon appears just when the caller has more than one item to reorder.
    if (draggable)
        entry->setIcon(2, reorderIcon());
#if KELVOR_DIM == 3
    if (item->usesCutPlane()) {
        if (CutPlaneInformation* plane = item->getCutPlaneInformation()) {
            addEntry(entry, Plane, QStringLiteral("Cutting tool"), item)->setIcon(0, eye(plane->getActive()));
            connect(plane, &CutPlaneInformation::activeChanged, this, &PlotItemWidget::regenerate, Qt::UniqueConnection);
            connect(plane, &CutPlaneInformation::cutTypeChanged, this, &PlotItemWidget::regenerate, Qt::UniqueConnection);
            connect(plane, &CutPlaneInformation::nameChanged, this, &PlotItemWidget::cutPlaneNameChanged, Qt::UniqueConnection);
        }
    }
    if (item->usesClipBox()) {
        if (kelvorxd::ClipBox* box = item->getClipBox()) {
            addEntry(entry, ClipBox, QStringLiteral("Clip Box"), item)->setIcon(0, eye(box->getActive()));
            connect(box, &kelvorxd::ClipBox::activeChanged, this, &PlotItemWidget::regenerate, Qt::UniqueConnection);
        }
    }
#endif
    // The range comes last, so that the early returns skip nothing else.
    if (!item->usesRange())
        return;
    GuiRange* range = item->getRange();
    if (!range)
        return;
    QTreeWidgetItem* rangeEntry = addEntry(entry, Range, QStringLiteral("Range"), item);
    rangeEntry->setIcon(0, eye(item->isFilterActive()));
    // A changed element list alters the entries and needs a rebuild; a change inside an element,
    // or of the not or by setting, leaves the tree as it is and just asks for a redraw.
    connect(range, &GuiRange::elementListChanged, this, &PlotItemWidget::regenerate, Qt::UniqueConnection);
    connect(range, &GuiRange::elementChanged, this, &PlotItemWidget::renderRequired, Qt::UniqueConnection);
    connect(range, &GuiRange::notChanged, this, &PlotItemWidget::renderRequired, Qt::UniqueConnection);
    connect(range, &GuiRange::byChanged, this, &PlotItemWidget::renderRequired, Qt::UniqueConnection);
    connect(range, &GuiRange::elementListChanged, this, &PlotItemWidget::renderRequired, Qt::UniqueConnection);
    if (kelvorxd::Range* engineRange = range->getIRange()) {
        // Connected once per tree and item: a rebuild adds the entries again, not the calls.
        engineRange->unionChanged.disconnect(this);
        // The item may be deleted while the engine's range still calls back, so the lambda holds a
        // guarded pointer and checks it at each call.
        QPointer<kelvorxd::PlotItem> guarded(item);
        engineRange->unionChanged.connect(this, [this, guarded](bool) {
            if (guarded)
                guarded->regenerateRequired();
            scanRequired();
        });
    }
    // The render mode decides whether a range preview exists, so the selection is handled again,
    // although the selection itself has not changed.
    connect(range, &GuiRange::renderModeChanged, this, &PlotItemWidget::itemSelectionChanged, Qt::UniqueConnection);
    connect(range, &GuiRange::activeChanged, this, &PlotItemWidget::regenerate, Qt::UniqueConnection);
    connect(range, &GuiRange::loadRange, this, &PlotItemWidget::loadRange, Qt::UniqueConnection);
    connect(range, &GuiRange::storeRange, this, &PlotItemWidget::storeRange, Qt::UniqueConnection);
    for (int i = 0; i < range->getNumberOfElements(); ++i) {
        IRangeElement* element = range->getIRangeElement(i);
        if (!element)
            continue;
        QTreeWidgetItem* child = addEntry(rangeEntry, RangeElement, QStringLiteral("  ") + element->getName(), item);
        // The element's address goes into a second role beside the owner's; rebuild() and
        // itemSelectionChanged() use it to find the same element again.
        child->setData(0, Qt::UserRole + 1, QVariant::fromValue(quint64(reinterpret_cast<quintptr>(element))));
    }
}

// Rebuilds at once, or later when called from inside a handler that still holds entry pointers.
// Several calls during one handler lead to a single queued rebuild.
void PlotItemWidget::regenerate()
{
    if (handling_ > 0) {
        if (!rebuildQueued_) {
            rebuildQueued_ = true;
            // The zero timer fires from the event loop and is dropped if the widget is gone by
            // then. It calls regenerate() rather than rebuild(), so the check is made again in
            // case a handler is still running, for instance behind an open menu.
            QTimer::singleShot(0, this, [this]() {
                rebuildQueued_ = false;
                regenerate();
            });
        }
        return;
    }
    rebuild();
}

// Works in three steps: remember expansion and selection by address, delete and recreate the
// entries, then find the remembered ones among the new. The addresses are compared as numbers and
// not followed, so an object deleted meanwhile does no harm.
void PlotItemWidget::rebuild()
{
    if (!plotPage_ || !plotPage_->getDisplay())
        return;
    // Clearing and reselecting would otherwise emit selection changes from a half-built tree.
    QSignalBlocker blocker(this);
    struct Expansion {
        bool item_ = false;
        bool range_ = false;
    };
    QHash<quint64, Expansion> expanded;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = topLevelItem(i);
        if (top->type() != PlotItem)
            continue;
        QTreeWidgetItem* range = childOfKind(top, Range);
        expanded.insert(top->data(0, Qt::UserRole).value<quint64>(), {top->isExpanded(), range && range->isExpanded()});
    }
    int kind = None;
    quint64 rememberedItem = 0;
    quint64 rememberedElement = 0;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // Just the first selected entry is remembered, so a multiple selection shrinks to one after a
    // rebuild.
    if (!selected.isEmpty()) {
        kind = selected.first()->type();
        rememberedItem = selected.first()->data(0, Qt::UserRole).value<quint64>();
        rememberedElement = selected.first()->data(0, Qt::UserRole + 1).value<quint64>();
    }
    // The entry pressed by the mouse is about to be deleted; a release must not match its old
    // address against a new entry.
    mousePressItem_ = nullptr;
    clear();

    Display* display = plotPage_->getDisplay();
    const int count = display->size();
    for (int i = 0; i < count; ++i)
        if (kelvorxd::PlotItem* item = display->get(i))
            addPlotItem(item, item->getActive(), count > 1);
    // The legend is added after the items and without an owner, which is how loops over the top
    // level skip it.
    QTreeWidgetItem* legend = addEntry(nullptr, Legend, QStringLiteral("Legend"), nullptr);
    legend->setIcon(0, eye(plotPage_->getShowLegend()));

    QList<QTreeWidgetItem*> toSelect;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = topLevelItem(i);
        const quint64 key = top->data(0, Qt::UserRole).value<quint64>();
        QTreeWidgetItem* range = childOfKind(top, Range);
        // An item that was not in the old tree finds no record and starts collapsed.
        const Expansion state = (top->type() == PlotItem) ? expanded.value(key) : Expansion();
        top->setExpanded(state.item_);
        if (range)
            range->setExpanded(state.range_);
        if ((kind == Legend && top->type() == Legend) || (kind == PlotItem && top->type() == PlotItem && key == rememberedItem))
            toSelect << top;
        for (int c = 0; c < top->childCount(); ++c) {
            QTreeWidgetItem* child = top->child(c);
            // Covers the cutting tool, clip box and range, which sit directly below the item.
            // Range elements are one level deeper and are searched for in the next step.
            if (child->type() == kind && key == rememberedItem && rememberedItem != 0)
                toSelect << child;
            if (kind == RangeElement && child->type() == Range && key == rememberedItem)
                for (int e = 0; e < child->childCount(); ++e)
                    if (child->child(e)->data(0, Qt::UserRole + 1).value<quint64>() == rememberedElement)
                        toSelect << child->child(e);
        }
    }
    for (QTreeWidgetItem* entry : toSelect) {
        entry->setSelected(true);
        entry->setIcon(1, contextMenuIcon());
    }
    // The signals must be free again before the handler below runs, because it reports through
    // this widget's own signals.
    blocker.unblock();
    // The remembered selection may have vanished (a removed element): tell the listeners.
    if (kind != None)
        itemSelectionChanged();
}

// Handles a selection from start to end: it clears old marks, announces the selected object, sets
// the manipulate target and then creates, keeps or drops the range preview. Just a single selected
// entry counts; none or several are announced as nothing selected.
void PlotItemWidget::itemSelectionChanged()
{
    const Handling handling(*this);
    // The element shown may be deleted below: the preview lets go of it first.
    if (displayTargetRange_)
        displayTargetRange_->setGuiFilterElement(nullptr);
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        (*it)->setIcon(1, QIcon());

    InteractiveTarget* target = nullptr;
    kelvorxd::PlotItem* item = nullptr;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.size() == 1) {
        QTreeWidgetItem* entry = selected.first();
        entry->setIcon(1, contextMenuIcon());
        item = plotItemOf(entry);
        const int kind = entry->type();
        // Stays false when the entry's object is not there, for example a range element already
        // removed from its range. The selection is then treated like an empty one.
        bool shown = false;
        if (kind == PlotItem && item) {
            Q_EMIT showPlotItemAttributes(item);
            target = item;
            shown = true;
#if KELVOR_DIM == 3
        } else if (kind == Plane && item && item->usesCutPlane() && item->getCutPlaneInformation()) {
            Q_EMIT cutPlaneSelected(item->getCutPlaneInformation());
            target = item->getCutPlaneInformation()->target();
            shown = true;
        } else if (kind == ClipBox && item && item->usesClipBox() && item->getClipBox()) {
            Q_EMIT clipBoxSelected(item->getClipBox());
            target = item->getClipBox();
            shown = true;
#endif
        } else if (kind == Range && item) {
            Q_EMIT rangeSelected(item);
            target = item;
            shown = true;
        } else if (kind == RangeElement && item) {
            // One editing object exists at a time. Deleting the old one also makes its plot item
            // regenerate, through the destroyed connection made below.
            delete element_;
            element_ = nullptr;
            GuiRange* range = item->usesRange() ? item->getRange() : nullptr;
            IRangeElement* wanted = elementOf(entry);
            // The stored address is looked for among the range's present elements before it is
            // used, so an element removed since the last rebuild is not touched.
            for (int i = 0; range && i < range->getNumberOfElements(); ++i) {
                if (range->getIRangeElement(i) != wanted)
                    continue;
                if (GuiRangeElementRegistry::global_)
                    element_ = GuiRangeElementRegistry::global_->create(wanted, this);
                break;
            }
            if (element_) {
                // A non-null element_ means the loop found its match, so range is not null here.
                element_->setType(range->getType());
                // A change in the edited element regenerates the plot item that owns it. The first
                // signal also makes the preview scan again.
                connect(element_, &GuiRangeElement::regenerateRequired, item, &kelvorxd::PlotItem::regenerateRequired, Qt::UniqueConnection);
                connect(element_, &GuiRangeElement::regenerateRequired, this, &PlotItemWidget::scanRequired, Qt::UniqueConnection);
                connect(element_, &GuiRangeElement::changed, item, &kelvorxd::PlotItem::regenerateRequired, Qt::UniqueConnection);
                connect(element_, &GuiRangeElement::notChanged, item, &kelvorxd::PlotItem::regenerateRequired, Qt::UniqueConnection);
                connect(element_, &GuiRangeElement::byChanged, item, &kelvorxd::PlotItem::regenerateRequired, Qt::UniqueConnection);
                connect(element_, &GuiRangeElement::extentChanged, item, &kelvorxd::PlotItem::regenerateRequired, Qt::UniqueConnection);
                connect(element_, &QObject::destroyed, item, &kelvorxd::PlotItem::regenerateRequired, Qt::UniqueConnection);
                Q_EMIT rangeElementSelected(item, element_);
                target = element_;
                shown = true;
            }
        } else if (kind == Legend) {
            Q_EMIT legendSelected(plotPage_.data());
            if (plotPage_ && plotPage_->getProperties())
                target = plotPage_->getProperties()->getLegend();
            shown = true;
        }
        if (!shown) {
            Q_EMIT nothingSelected();
            target = nullptr;
        }
    } else {
        Q_EMIT nothingSelected();
    }
    if (plotPage_)
        plotPage_->setCurrentManipulateTarget(target);
    // The range preview: kept while the selection stays on the range of the same plot item.
    const int selectedKind = selected.size() == 1 ? selected.first()->type() : None;
    GuiRange* range = item && item->usesRange() ? item->getRange() : nullptr;
    PlotDisplay* display = plotPage_ ? plotPage_->getDisplay() : nullptr;
    if (display && range && range->isRenderModeSpecific() &&
        (selectedKind == Range || selectedKind == RangeElement)) {
        // selectedPlotItem_ still holds the item of the previous selection here, which shows
        // whether the preview belongs to another item. It is updated further down, after this
        // comparison.
        if (item != selectedPlotItem_ && displayTargetRange_) {
            Q_EMIT deleteDisplayTarget(displayTargetRange_.data());
            displayTargetRange_ = nullptr;
        }
        if (!displayTargetRange_) {
            displayTargetRange_ = new DisplayTargetRange(range, item->getRangePlotItemData(), item, nullptr);
            connect(range, &GuiRange::elementChanged, this, &PlotItemWidget::scanRequired, Qt::UniqueConnection);
        }
        // The preview let go of its element at the top of the method, so it gets the new one here.
        // With the range entry itself selected it stays without one.
        if (selectedKind == RangeElement && element_)
            displayTargetRange_->setGuiFilterElement(element_);
    } else if (displayTargetRange_) {
        Q_EMIT deleteDisplayTarget(displayTargetRange_.data());
        displayTargetRange_ = nullptr;
    }
    // Without a preview this passes null, which takes the former one off the display.
    if (display)
        display->setDisplayTarget(displayTargetRange_.data());
    selectedPlotItem_ = item;
    if (plotPage_)
        plotPage_->update();
    Q_EMIT renderRequired();
}

DisplayTargetRange* PlotItemWidget::rangePreview() const { return displayTargetRange_.data(); }

// Passes the request to the preview; without one there is nothing to scan.
void PlotItemWidget::scanRequired()
{
    if (displayTargetRange_)
        displayTargetRange_->scanRequired();
}

// Works out where the eye is drawn, in viewport coordinates like the mouse position: 3 pixels in
// from the left and centred in height. An icon 16 high in a row 20 high starts (20 - 16) / 2 = 2
// pixels below the row's top.
QRect PlotItemWidget::iconRect(const QTreeWidgetItem* entry) const
{
    const QRect rect = visualItemRect(entry);
    const QSize size = entry->icon(0).actualSize(rect.size(), QIcon::Normal, QIcon::Off);
    return QRect(rect.left() + 3, rect.top() + (rect.height() - size.height()) / 2, size.width(), size.height());
}

// Sorts a press into three cases: the menu icon opens the context menu, the eye of a child entry
// waits for the release, and the rest goes on to the tree, which selects and drags.
void PlotItemWidget::mousePressEvent(QMouseEvent* event)
{
    const Handling handling(*this);
    mousePressItem_ = nullptr;
    QTreeWidgetItem* entry = itemAt(event->pos());
    mousePressItem_ = entry;
    const int column = entry ? columnAt(event->pos().x()) : -1;
    if (entry && column == 1 && !entry->icon(1).isNull()) {
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, event->pos(), event->globalPos());
        contextMenuEvent(&menuEvent);
    } else if (entry && column == 0 && iconRect(entry).contains(event->pos())) {
        turningOnOff_ = false;
        const int kind = entry->type();
        if ((kind == Plane || kind == ClipBox || kind == Range) && plotItemOf(entry)) {
            // The tree does not see this press, so switching a cutting tool, clip box or range on
            // or off leaves the selection alone. A plot item's or the legend's eye selects the
            // entry as well.
            turningOnOff_ = true;
            return;
        }
    }
    turningOnOff_ = false;
    const bool autoScroll = hasAutoScroll();
    // With auto scroll on, the tree could move a partly visible entry into view and out from under
    // the mouse, and the release would then miss the eye.
    setAutoScroll(false);
    QTreeWidget::mousePressEvent(event);
    setAutoScroll(autoScroll);
}

void PlotItemWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const Handling handling(*this);
    // The tree missed the press in this case, so it does not get the release either.
    if (!turningOnOff_)
        QTreeWidget::mouseReleaseEvent(event);
    QTreeWidgetItem* entry = itemAt(event->pos());
    // Toggles just when press and release hit the eye of the same entry; moving off before the
    // release cancels. Range elements have no eye and drop out at the null icon test.
    if (entry && entry == mousePressItem_ && !entry->icon(0).isNull() && iconRect(entry).contains(event->pos()))
        toggle(entry);
    turningOnOff_ = false;
}

// Flips the object's state and leaves the icon as it is. The eye follows when the object's signal
// leads to regenerate(), which waits for the mouse handler to end.
void PlotItemWidget::toggle(QTreeWidgetItem* entry)
{
    kelvorxd::PlotItem* item = plotItemOf(entry);
    switch (entry->type()) {
    case PlotItem:
        if (item)
            item->setActive(!item->getActive());
        break;
#if KELVOR_DIM == 3
    case Plane:
        if (item && item->usesCutPlane() && item->getCutPlaneInformation())
            item->getCutPlaneInformation()->setActive(!item->getCutPlaneInformation()->getActive());
        break;
    case ClipBox:
        if (item && item->usesClipBox() && item->getClipBox())
            item->getClipBox()->setActive(!item->getClipBox()->getActive());
        break;
#endif
    case Range:
        if (item)
            item->toggleFilterActive();
        break;
    case Legend:
        if (plotPage_)
            plotPage_->setShowLegend(!plotPage_->getShowLegend());
        break;
    default:
        break;
    }
}

// Also called by mousePressEvent() for a click on the menu icon. The menu runs its own event loop,
// so a rebuild asked for meanwhile has to wait while the entry pointer is in use.
void PlotItemWidget::contextMenuEvent(QContextMenuEvent* event)
{
    const Handling handling(*this);
    QTreeWidgetItem* entry = itemAt(event->pos());
    if (!entry) {
        clearSelection();
    } else if (!entry->isSelected()) {
        // An entry outside the selection becomes the only one selected. An entry already in it
        // keeps the whole selection, so that Cut, Copy and Delete can act on several.
        clearSelection();
        entry->setSelected(true);
    }
    const int kind = entry ? entry->type() : None;
    QMenu menu(this);
    QList<QAction*> kindActions;
    // Adds an action that emits one of this widget's signals; the work is done by whoever listens.
    // The action belongs to the local menu and goes away with it.
    auto add = [&](const QString& text, void (PlotItemWidget::*signal)(), bool enabled = true) {
        auto* action = new QAction(text, &menu);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, signal);
        kindActions << action;
    };
    kelvorxd::PlotItem* item = plotItemOf(entry);
    if (kind == None || kind == Legend) {
        add(QStringLiteral("Add Plot Item..."), qOverload<>(&PlotItemWidget::cmdAddPlotItem));
    } else if (kind == PlotItem) {
        add(QStringLiteral("Set Attributes..."), qOverload<>(&PlotItemWidget::cmdSetAttributes));
        add(QStringLiteral("Add Range Element..."), &PlotItemWidget::cmdAddRangeElement, item && item->usesRange());
        add(QStringLiteral("Add Plot Item..."), qOverload<>(&PlotItemWidget::cmdAddPlotItem));
    } else if (kind == Range || kind == RangeElement) {
        add(QStringLiteral("Add Range Element..."), &PlotItemWidget::cmdAddRangeElement);
    }
    menu.addActions(kindActions);
    if (!kindActions.isEmpty())
        menu.addSeparator();
    // The entry under the mouse narrows what Paste accepts.
    const bool deletable = canDelete();
    const QString type = getDataTypeOnClipboard();
    bool pastable = canPaste();
    switch (kind) {
    case PlotItem:
        pastable = pastable && type != plotItemDataType_ && type != legendDataType_;
        break;
    case Plane:
        pastable = pastable && type == planeDataType_;
        break;
    case ClipBox:
        pastable = pastable && type == clipBoxDataType_;
        break;
    case Range:
        pastable = pastable && (type == rangeDataType_ || type == rangeElementDataType_);
        break;
    case RangeElement:
        pastable = false;
        break;
    case Legend:
        pastable = pastable && type == legendDataType_;
        break;
    default:
        break;
    }
    menu.addAction(QStringLiteral("Cut"), this, &PlotItemWidget::cmdCut)->setEnabled(canCut());
    menu.addAction(QStringLiteral("Copy"), this, &PlotItemWidget::cmdCopy)->setEnabled(canCopy());
    menu.addAction(QStringLiteral("Paste"), this, &PlotItemWidget::cmdPaste)->setEnabled(pastable);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Delete"), this, &PlotItemWidget::cmdDelete)->setEnabled(deletable);
    menu.exec(event->globalPos() + QPoint(5, 5));
}

// True for a single selected range or range element, or for a plot item that uses a range.
bool PlotItemWidget::usesRange() const
{
    if (!plotPage_)
        return false;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.size() != 1)
        return false;
    const int kind = selected.first()->type();
    if (kind == Range || kind == RangeElement)
        return true;
    kelvorxd::PlotItem* item = plotItemOf(selected.first());
    // The display is asked whether it still contains the item before the item itself is called,
    // since the stored address may be older than the display's list.
    return kind == PlotItem && item && plotPage_->getDisplay() && plotPage_->getDisplay()->contains(item) && item->usesRange();
}

// Needs the keyboard focus. A single entry must be a plot item or a range element; several must
// all be of one of these kinds. Two plot items pass, a plot item together with a range element
// does not.
bool PlotItemWidget::canDelete() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.size() == 1)
        return (selected.first()->type() == PlotItem || selected.first()->type() == RangeElement) && hasFocus();
    bool items = false;
    bool elements = false;
    for (const QTreeWidgetItem* entry : selected) {
        const int kind = entry->type();
        if (kind == Plane || kind == ClipBox || kind == Range || kind == Legend)
            return false;
        items = items || kind == PlotItem;
        elements = elements || kind == RangeElement;
    }
    return hasFocus() && !(items && elements);
}

// The Delete key is accepted here but acted on at release, so holding it down does not delete one
// entry after another. Other keys bypass the tree's own key handling and go to QWidget, which
// leaves them to the parent.
void PlotItemWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PlotItemWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Delete) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return;
    // The first selected entry decides what is deleted; cutting tool, clip box, range and legend
    // entries are left alone.
    if (selected.first()->type() == RangeElement)
        deleteRangeElement(selected.first());
    else if (selected.first()->type() == PlotItem)
        deletePlotItem(selected.first());
}

// Null entries, other kinds and a missing page are ignored. The page removes the item, and the
// entry disappears with the rebuild that follows.
void PlotItemWidget::deletePlotItem(QTreeWidgetItem* entry)
{
    kelvorxd::PlotItem* item = plotItemOf(entry);
    if (entry && entry->type() == PlotItem && item && plotPage_)
        plotPage_->remove(item);
}

void PlotItemWidget::deletePlotItems(const QList<QTreeWidgetItem*>& entries)
{
    if (!plotPage_)
        return;
    // Removing one item can rebuild the tree and delete the entries, so the items are collected
    // first. The guarded pointers cover items that go away as a result of an earlier removal.
    QList<QPointer<kelvorxd::PlotItem>> items;
    for (const QTreeWidgetItem* entry : entries)
        if (kelvorxd::PlotItem* item = plotItemOf(entry))
            items << item;
    for (const QPointer<kelvorxd::PlotItem>& item : items)
        if (item && plotPage_)
            plotPage_->remove(item);
}

// Removes every listed item whose registry entry carries this name; an empty name removes nothing.
// As above, the items are gathered before the first one is removed.
void PlotItemWidget::deletePlotItem(const kelvorxd::PlotItem::Entry2& entry)
{
    if (!PlotItemRegistry::instance() || !plotPage_)
        return;
    const QString name = QString::fromLocal8Bit(entry.name_.toLocal8Bit());
    if (name.isEmpty())
        return;
    QList<QPointer<kelvorxd::PlotItem>> items;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (kelvorxd::PlotItem* item = plotItemOf(topLevelItem(i)))
            if (item->treeEntry().name_ == name)
                items << item;
    for (const QPointer<kelvorxd::PlotItem>& item : items)
        if (item && plotPage_)
            plotPage_->remove(item);
}

void PlotItemWidget::deleteRangeElement(QTreeWidgetItem* entry)
{
    kelvorxd::PlotItem* item = plotItemOf(entry);
    if (!entry || entry->type() != RangeElement || !item || !plotPage_ || !entry->parent() || !item->getRange())
        return;
    // The entry's position below the range entry serves as the element index. The entry must not
    // be used after this call, as the changed list leads to a rebuild.
    item->getRange()->removeElement(entry->parent()->indexOfChild(entry));
}

// Takes elements of one plot item and throws when the entries belong to different ones, before
// anything has been removed.
void PlotItemWidget::deleteRangeElements(const QList<QTreeWidgetItem*>& entries)
{
    if (!plotPage_)
        return;
    kelvorxd::PlotItem* owner = nullptr;
    std::vector<int> indices;
    for (const QTreeWidgetItem* entry : entries) {
        kelvorxd::PlotItem* item = plotItemOf(entry);
        if (!owner)
            owner = item;
        else if (item != owner)
            throw Exception("Cannot multiselect range elements from multiple plot items");
        if (!entry->parent())
            continue;
        indices.push_back(entry->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(entry)));
    }
    if (!owner || !owner->getRange())
        return;
    // The highest index goes first, because each removal moves the later elements down by one. For
    // 1 and 3, removing 3 leaves 1 in place; the other way round, the element at 3 would already
    // have moved to 2.
    std::sort(indices.begin(), indices.end(), std::greater<int>());
    QPointer<kelvorxd::PlotItem> guarded(owner);
    for (int index : indices)
        if (guarded && guarded->getRange())
            guarded->getRange()->removeElement(index);
}

void PlotItemWidget::dropEvent(QDropEvent* event)
{
    {
        // The guard covers just the tree's own move of the entry, which must finish undisturbed.
        // It ends with this block, so that regenerate() further down is not held back by it.
        const Handling handling(*this);
        QTreeWidget::dropEvent(event);
    }
    if (!plotPage_ || !plotPage_->getDisplay())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The new order is copied out of the tree before the display changes, since moveItem() may
    // lead to a rebuild that would lose it. The legend has no item and takes no place: with it
    // dropped between two items, those still get positions 0 and 1.
    QList<QPointer<kelvorxd::PlotItem>> order;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (kelvorxd::PlotItem* item = plotItemOf(topLevelItem(i)))
            order << item;
    int k = 0;
    for (const QPointer<kelvorxd::PlotItem>& item : order)
        if (item && plotPage_)
            plotPage_->getDisplay()->moveItem(item, k++);
    regenerate();
    QGuiApplication::restoreOverrideCursor();
}

void PlotItemWidget::resizeEvent(QResizeEvent* event)
{
    header()->setMinimumSectionSize(20);
    // Column 0 takes what the icon columns leave: a viewport 300 wide gives it 255, with 45 for
    // the two columns of 20 and a small margin.
    setColumnWidth(0, viewport()->width() - 45);
    setColumnWidth(1, 20);
    setColumnWidth(2, 20);
    QTreeWidget::resizeEvent(event);
}

void PlotItemWidget::focusInEvent(QFocusEvent* event)
{
    QTreeWidget::focusInEvent(event);
    // canDelete() depends on the focus, so listeners are told when it comes or goes.
    Q_EMIT focusChanged();
}

void PlotItemWidget::focusOutEvent(QFocusEvent* event)
{
    QTreeWidget::focusOutEvent(event);
    Q_EMIT focusChanged();
}

// Looks through the top level alone and compares addresses, so the item is not called. A null item
// gives null and does not match the legend.
QTreeWidgetItem* PlotItemWidget::topEntryOf(const kelvorxd::PlotItem* item) const
{
    for (int i = 0; item && i < topLevelItemCount(); ++i)
        if (plotItemOf(topLevelItem(i)) == item)
            return topLevelItem(i);
    return nullptr;
}

void PlotItemWidget::selectPlotItem(kelvorxd::PlotItem* item)
{
    // When the item is already the selected one, the selection may be on its range or an element;
    // returning here keeps it from jumping back to the item's own entry.
    if (!item || item == selectedPlotItem_)
        return;
    selectPlotItem(item, -1, false);
}

// Index -1 selects the item itself; an index from 0 on selects that range element, or the range
// entry when several were added. With three elements, index 2 picks the last one.
void PlotItemWidget::selectPlotItem(const kelvorxd::PlotItem* item, int lastElementAddedIx, bool moreThanOneElementAdded)
{
    if (!item)
        return;
    // Without an element to show, an entry of this item that is already selected is good enough,
    // whichever level it is on.
    if (lastElementAddedIx < 0)
        for (const QTreeWidgetItem* entry : selectedItems())
            if (plotItemOf(entry) == item)
                return;
    QTreeWidgetItem* top = topEntryOf(item);
    if (!top)
        return;
    clearSelection();
    QTreeWidgetItem* chosen = nullptr;
    if (lastElementAddedIx == -1) {
        chosen = top;
    } else {
        // The entries above are opened first, so that the chosen child can be seen and scrolled
        // to.
        top->setExpanded(true);
        if (QTreeWidgetItem* range = childOfKind(top, Range)) {
            range->setExpanded(true);
            if (moreThanOneElementAdded)
                chosen = range;
            else if (lastElementAddedIx >= 0 && lastElementAddedIx < range->childCount())
                chosen = range->child(lastElementAddedIx);
        }
    }
    // An index outside the range entry's children chooses nothing, and the selection stays
    // cleared.
    if (chosen) {
        chosen->setSelected(true);
        scrollToItem(chosen);
    }
}

// Selects by kind: None clears the selection, the legend needs no item, and the other kinds need
// an item listed in the tree. An unlisted item leaves the selection as it was.
void PlotItemWidget::selectItem(kelvorxd::PlotItem* item, Item kind, int elementIndex)
{
    if (kind == None) {
        clearSelection();
        return;
    }
    if (!item) {
        if (kind != Legend)
            return;
        for (int i = 0; i < topLevelItemCount(); ++i)
            if (topLevelItem(i)->type() == Legend) {
                clearSelection();
                topLevelItem(i)->setSelected(true);
                scrollToItem(topLevelItem(i));
            }
        return;
    }
    QTreeWidgetItem* top = topEntryOf(item);
    if (!top)
        return;
    clearSelection();
    QTreeWidgetItem* chosen = nullptr;
    if (kind == PlotItem) {
        chosen = top;
    } else {
        top->setExpanded(true);
        // An element is reached through its range entry, so the range is looked up first and the
        // index applied to its children.
        const int childKind = kind == RangeElement ? Range : kind;
        if (QTreeWidgetItem* child = childOfKind(top, childKind)) {
            if (kind != RangeElement) {
                chosen = child;
            } else {
                child->setExpanded(true);
                if (elementIndex >= 0 && elementIndex < child->childCount())
                    chosen = child->child(elementIndex);
            }
        }
    }
    if (chosen) {
        chosen->setSelected(true);
        scrollToItem(chosen);
    }
}

// The pointer is handed on as it came, so a listener of the widget's signal writes to the flag of
// the display's caller.
void PlotItemWidget::onAddPlotItemOnce(bool* handled) { Q_EMIT cmdAddPlotItem(handled); }

void PlotItemWidget::onSetAttributesOnce(bool* handled) { Q_EMIT cmdSetAttributes(handled); }

// Acts just when the widget is a page of a stacked widget, whose pages have the stack as their
// parent; elsewhere it does nothing.
void PlotItemWidget::bringToTop()
{
    if (auto* stack = qobject_cast<QStackedWidget*>(parentWidget()))
        stack->setCurrentWidget(this);
}

// Changes the text in place, which keeps selection and expansion without a rebuild. An item not in
// the tree is ignored.
void PlotItemWidget::plotItemNameChanged(const QString& newName, kelvorxd::PlotItem* changedPI)
{
    if (QTreeWidgetItem* top = topEntryOf(changedPI))
        top->setText(0, newName);
}

#if KELVOR_DIM == 3
void PlotItemWidget::cutPlaneNameChanged(const QString& name, CutPlaneInformation* plane)
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        kelvorxd::PlotItem* item = plotItemOf(topLevelItem(i));
        // The signal names the plane and not its item, so the owner is found by comparing
        // addresses; the search ends at the first item that holds it.
        if (item && item->usesCutPlane() && item->getCutPlaneInformation() == plane) {
            if (QTreeWidgetItem* child = childOfKind(topLevelItem(i), Plane))
                child->setText(0, name);
            return;
        }
    }
}

// Finds the owner by the box's address and renames just that child entry; a box that no listed
// item holds changes nothing.
void PlotItemWidget::clipBoxNameChanged(const QString& name, kelvorxd::ClipBox* box)
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        kelvorxd::PlotItem* item = plotItemOf(topLevelItem(i));
        if (item && item->usesClipBox() && item->getClipBox() == box) {
            if (QTreeWidgetItem* child = childOfKind(topLevelItem(i), ClipBox))
                child->setText(0, name);
            return;
        }
    }
}
#endif

} // namespace kelvorxd
