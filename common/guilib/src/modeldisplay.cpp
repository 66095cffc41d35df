/*
 * Draws the pane's plot items and passes mouse and menu input on to the page, which is held by a
 * guarded pointer and tested for null before it is called. A press decides whether a Shift-drag
 * may start, a long enough move starts the range and the release completes it, with two flags
 * carrying that state from handler to handler. Clicks are resolved through the pick blocks the
 * items hold, so they depend on a render having taken place. Drawing offsets are worked out from
 * the page's list, so both adding and reordering end by setting them again.
 */
#include "guilib/src/modeldisplay.h"

#include "guilib/src/controlpanelentrymodel.h"
#include "guilib/src/modelfilterpropertiesdlg.h"
#include "guilib/src/modelframe.h"
#include "guilib/src/modelpage.h"
#include "guilib/src/modelplotitemwidget.h"
#include "shared/src/archive.h"
#include "viewgrund/src/mainwindow.h"
#include "viewshape/src/displayproperties.h"
#include "viewshape/src/modelplotitem.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kelvorxd {

namespace {
// A drag this long (|dx| + |dy|, pixels) with Shift starts the rectangle range.
constexpr int modelDisplayRectangleDrag = 8;

// Rounds to the nearest pixel, halves away from zero: (10.5, 3.2) becomes (11, 3). Press and move
// both go through here, so the drag length is taken between points rounded the same way.
QPoint modelDisplayRoundedPos(const QMouseEvent* event)
{
    const QPointF p = event->localPos();
    return {int(std::lround(p.x())), int(std::lround(p.y()))};
}
} // namespace

ModelDisplay::ModelDisplay(QWidget* parent, ModelPage* page) : Display(parent), modelPage_(page)
{
    itemClicks_ = true;
    // The status bar is the connection's context object, so the lambda and its captured pointer
    // are dropped when the bar is destroyed. Without a main window or bar the messages go nowhere.
    if (kelvor::MainWindow* window = kelvor::MainWindow::global_)
        if (QStatusBar* bar = window->statusBar())
            connect(this, &Display::interactiveMessageChanged, bar,
                    [bar](const QString& message) { bar->showMessage(message); });
    if (page)
        connect(this, &Display::plotitemsActiveChanged, page, &ModelPage::onPlotItemsActiveChanged);
}

ModelDisplay::~ModelDisplay() = default;

ModelPage* ModelDisplay::page() const
{
    return modelPage_;
}

// An empty names vector hides the selection of each model plot item. Plot items of other kinds are
// left as they are.
void ModelDisplay::dataTypeSelected(int index, const std::vector<QString>& names)
{
    Q_UNUSED(index)
    for (PlotItem* plotItem : items())
        if (auto* item = qobject_cast<ModelPlotItem*>(plotItem))
            item->showSelected(std::find(names.begin(), names.end(), item->getPluginName()) != names.end());
}

void ModelDisplay::add(PlotItem* item, bool notify)
{
    Display::add(item, notify);
    // An offset depends on how many items are listed, so one more listed item also shifts those
    // before it. That is why the whole set is worked out again and not just the new item's.
    setPlotItemOffsets();
}

void ModelDisplay::setPlotItemOffsets()
{
    if (!modelPage_)
        return;
    // Only listed items are touched; an item the page does not list keeps the offset it had.
    QList<ModelPlotItem*> listed;
    modelPage_->getListedPlotItems(&listed);
    const int n = int(listed.size());
    // With three items listed the offsets are 0.54, 0.52 and 0.50. A null entry is skipped but
    // still uses up its step, so its neighbours keep their distance.
    for (int i = 0; i < n; ++i)
        if (ModelPlotItem* item = listed[i])
            item->piPtr()->setDrawingOffset(float(0.5 + 0.02 * double(n - 1 - i)));
}

PlotItem* ModelDisplay::clickedPlotItem(const QPoint& pos)
{
    const std::vector<uint32_t> picks = getPIndices(pos, 2);
    if (picks.empty())
        return nullptr;
    // The block that holds the pick: transparent items draw after the solid ones, so the
    // blocks do not follow the list's order and the first block ending above the pick can be
    // another item's.
    const uint32_t pick = picks.front();
    // A block is half open: with first 10 and last 20, pick 19 belongs to the item and pick 20 to
    // the one that begins there. An item with equal ends matches nothing.
    for (PlotItem* item : items())
        if (item->getActive() && pick >= item->getFirstPick() && pick < item->getLastPick())
            return item;
    return nullptr;
}

// With items A B C D and names C, A the first pass moves C to index 0, giving C A B D. The second
// finds A already at index 1 and leaves it, and B and D follow in their old order.
void ModelDisplay::orderPlotItems(const QStringList& names)
{
    // Each name's item is searched from the insertion index on, so an item already standing
    // there is found and kept in place. list follows the display's moves.
    std::vector<PlotItem*> list = items();
    // Everything before this iterator is already in its final place. It advances only after a
    // match, so it cannot run past the end, and a name without an item leaves no gap.
    auto at = list.begin();
    for (const QString& name : names) {
        // The search starts at the insertion point, so a repeated name cannot pull back an item
        // that was placed earlier.
        auto found = std::find_if(at, list.end(), [&name](const PlotItem* item) { return item->getPluginName() == name; });
        if (found == list.end())
            continue;
        if (found != at) {
            PlotItem* item = *found;
            moveItem(item, int(at - list.begin()));
            // Brings the found element to the insertion point and shifts those between one place
            // right. The copy has to stay in step with the display's list, because the next index
            // given to moveItem is counted in the copy.
            std::rotate(at, found, found + 1);
        }
        ++at;
    }
    setPlotItemOffsets();
    update();
}

void ModelDisplay::reorderPlotItems(const ModelPlotItemWidget* widget)
{
    if (!widget)
        return;
    QStringList names;
    widget->getPlotItemOrder(&names);
    // The entry learns the new order first, because orderPlotItems ends by asking the page for its
    // listed items when it sets the offsets.
    if (modelPage_)
        if (auto* entry = qobject_cast<ControlPanelEntryKelvorModel*>(modelPage_->controlPanelEntry()))
            entry->reorderPlotItems(widget, names);
    orderPlotItems(names);
}

// Null except while contextMenuEvent runs the base handler, which is when the target is set.
InteractiveTarget* ModelDisplay::getContextMenuTarget()
{
    return contextMenuTarget_;
}

void ModelDisplay::cancelAllModes()
{
    if (modelPage_)
        modelPage_->cancelAllModes();
}

void ModelDisplay::showContextHelp(const QString& page)
{
    if (modelPage_)
        modelPage_->showContextHelp(page);
}

void ModelDisplay::unhandledLeftMousePress(QMouseEvent* event)
{
    // The click that activated the page is not also a click on its contents.
    if (!modelPage_ || modelPage_->clickActivated())
        return;
    pageUnhandledLeftMousePress(event);
}

// Asks the window system for the keys held at this moment, where keyboardModifiers() would give
// the state known from the last events received.
Qt::KeyboardModifiers ModelDisplay::queryModifiers() const
{
    return QGuiApplication::queryKeyboardModifiers();
}

void ModelDisplay::addToContextMenu(QMenu* menu, QContextMenuEvent* event)
{
    Display::addToContextMenu(menu, event);
    if (!menu || !modelPage_)
        return;
    // With Control held the menu becomes a plain list of data types, so the entries the base has
    // just added are removed as well. Without a combo the menu stays empty.
    if (queryModifiers() & Qt::ControlModifier) {
        menu->clear();
        DataTypeComboAction* combo = modelPage_->dataTypeComboAction();
        if (!combo)
            return;
        const QString current = combo->currentText();
        for (const QString& name : combo->itemList_) {
            QAction* action = menu->addAction(name);
            // The current type is shown checked and left unconnected, so choosing it again changes
            // nothing.
            if (name == current) {
                action->setCheckable(true);
                action->setChecked(true);
            } else {
                // The slot takes no argument and reads the type from the sending action's text, so
                // that text must stay exactly the combo's item text.
                connect(action, &QAction::triggered, this, &ModelDisplay::setDataType);
            }
        }
        return;
    }
    QList<QAction*> actions;
    modelPage_->onRequestActionList(&actions);
    // Leaving here for an empty list avoids a separator with nothing above it.
    if (actions.isEmpty())
        return;
    menu->addActions(actions);
    menu->addSeparator();
}

uint32_t ModelDisplay::renderPlotItems(RenderTarget* target, bool picking)
{
    // The item being manipulated is drawn in front of the others.
    QPointer<PlotItem> current;
    // Only the first item under manipulation is taken. The guarded pointer lets the code below
    // notice if the item is destroyed while drawing.
    for (PlotItem* item : items())
        if (!current && item->isCurrentManipulateTarget())
            current = item;
    // Listed items have offsets of at least 0.5, so 0 puts this one in front. The old value is
    // kept because the change holds for this one render only.
    const float offset = current ? current->getDrawingOffset() : 0.0f;
    if (current)
        current->setDrawingOffset(0.0f);
    uint32_t next = 0;
    // An exception from the base ends here and turns into a result of 0. The offset is therefore
    // put back on both paths; otherwise the item would stay in front after a failed render.
    try {
        next = Display::renderPlotItems(target, picking);
    } catch (...) {
        next = 0;
    }
    if (current)
        current->setDrawingOffset(offset);
    return next;
}

void ModelDisplay::renderMore(RenderTarget* target, bool picking)
{
    Display::renderMore(target, picking);
    // The selection and the view square are left out of a picking pass, so they take no part in
    // what a click can find.
    if (picking)
        return;
    for (PlotItem* item : items())
        if (item->isCurrentManipulateTarget())
            item->renderSelection(target, 255);
    if (modelPage_)
        modelPage_->renderTargetViewSquare(target);
}

// The codes are not looked at here: each notice leads to a new hover test at the cursor's present
// position.
void ModelDisplay::onListenNotice(const kelvor::NoticeSet& codes)
{
    Display::onListenNotice(codes);
    kelvor::MainWindow* window = kelvor::MainWindow::global_;
    // A hidden display, or one that sits in some other window than the main one, does no hover
    // work.
    if (!window || !isVisible() || !window->isAncestorOf(this))
        return;
    const QPoint pos = mapFromGlobal(QCursor::pos());
    DVect point;
    const bool found = getSurfacePosition(pos, &point, 3);
    // A null point tells the hover code that no surface position was found under the cursor.
    if (!GlobalDisplayProperties::sketchModeOn())
        processMouseOver(pos, found ? &point : nullptr);
}

void ModelDisplay::plotItemClicked(PlotItem* item, QMouseEvent* event)
{
    // A model plot item reports the object it was clicked on to whoever listens (the page).
    auto* model = qobject_cast<ModelPlotItem*>(item);
    if (!model || !event)
        return;
    // These start values mean that the signal carries defined contents even for an output the
    // lookup leaves alone.
    quint64 id = 0;
    quint64 sub = 0;
    QString slot;
    StandardColorBy colorBy = scbColorByNone;
    model->getObjectAtMousePos(getRenderTarget(), event->pos(), &id, &sub, &slot, &colorBy);
    Q_EMIT model->clicked(item, event, id, quint32(sub), slot, colorBy);
}

void ModelDisplay::save(kelvor::Archive2& archive) const
{
    using kelvor::Archive2;
    archive.saveObj("View", *getView());
    // The label is left out when there are no properties, and restore does not depend on its being
    // there.
    if (const DisplayProperties* properties = getProperties())
        archive.saveObj("Properties", *properties);
    archive.saveLabel("PlotItems");
    archive.addDivider();
    {
        const std::vector<PlotItem*> list = items();
        // The array is given its size before any element is written. The inner block makes its
        // destructor run before addCount is called below.
        Archive2::ArraySave array(archive, uint64_t(list.size()), Archive2::Type::Object, Archive2::Auto);
        for (const PlotItem* item : list) {
            archive.saveObjFunc(
                kelvor::Label(),
                [item](Archive2& a) {
                    // The name must come before the item, since restore picks its target when it
                    // reads the name. In the other order the item's state would be skipped.
                    a.save("Name", item->getPluginName());
                    a.saveObj("Item", *item);
                },
                typeid(*item));
        }
    }
    archive.addCount();
}

// Returns false for a label it does not know, which leaves that label to the caller.
bool ModelDisplay::restore(kelvor::Archive2& archive, uint64_t label)
{
    using kelvor::Archive2;
    using kelvor::Label;
    switch (label) {
    case Label("View").encode_:
        return archive.restoreObj(*getView());
    case Label("Properties").encode_:
        if (DisplayProperties* properties = getProperties())
            return archive.restoreObj(*properties);
        // The stored value still has to be read past, or the next label would be looked for in the
        // middle of it.
        return archive.skipValue();
    case Label("PlotItems").encode_:
        archive.startArrayRestore();
        while (archive.checkArray()) {
            // Saved state goes only to an item the page already has, by plug-in name.
            PlotItem* target = nullptr;
            archive.restoreObjFunc([&](Archive2& a, uint64_t l) {
                // The start and finish marks of an element are accepted with nothing to do.
                if (l == Archive2::start_ || l == Archive2::finish_)
                    return true;
                if (l == Label("Name").encode_) {
                    QString name;
                    a.restore(name);
                    const std::vector<PlotItem*> list = items();
                    auto found = std::find_if(list.begin(), list.end(),
                                              [&name](const PlotItem* item) { return item->getPluginName() == name; });
                    // An unknown name leaves the target null, so the item that follows is skipped
                    // and the rest of the array is still read.
                    target = found == list.end() ? nullptr : *found;
                    return true;
                }
                if (l == Label("Item").encode_) {
                    // Taking the target also clears it, so one name serves one item: a second item
                    // value in the same element would be skipped.
                    PlotItem* item = std::exchange(target, nullptr);
                    if (!item)
                        return a.skipValue();
                    // The item is given this display's view before its own state is read.
                    item->setView(getView());
                    return a.restoreObj(*item);
                }
                return false;
            });
        }
        // Done once after the whole array, when each item that had saved state has received it.
        recalculateExtent();
        update();
        return true;
    default:
        return false;
    }
}

void ModelDisplay::setDataType()
{
    // The sender is null when the slot is called directly and not through a signal, so such a call
    // does nothing.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action || !modelPage_)
        return;
    if (DataTypeComboAction* combo = modelPage_->dataTypeComboAction())
        combo->setCurrentText(action->text());
}

void ModelDisplay::checkPicking()
{
    if (testedPicking_)
        return;
    // Set before the box opens, because exec runs its own event loop and a press handled there
    // must not open a second box. It is also set when picking is on, so switching picking off
    // later brings no question.
    testedPicking_ = true;
    if (GlobalDisplayProperties::pickingRenderOn())
        return;
    const QString text =
        testAntialiasing()
            ? QStringLiteral("Your video card appears to be forcing anti-aliasing.\nThis may interfere "
                             "with the ability to select objects in the\nModel pane. You should "
                             "disable anti-aliasing if possible.\n\nAlso, picking has been disabled "
                             "in the Options dialog.\nPicking is required as a means of selecting "
                             "objects.")
            : QStringLiteral("Picking has been disabled in the Options dialog.\nPicking is required in "
                             "order to select objects in the Model pane.");
    QMessageBox box(this);
    box.setText(text);
    box.addButton(QStringLiteral("Close"), QMessageBox::RejectRole);
    QPushButton* enable = box.addButton(QStringLiteral("Enable Picking"), QMessageBox::ActionRole);
    box.setDefaultButton(enable);
    box.exec();
    // Only the enable button changes the setting; closing the box in any other way leaves picking
    // off.
    if (box.clickedButton() == enable && GlobalDisplayProperties::global_)
        GlobalDisplayProperties::global_->setPickingRender(true);
}

void ModelDisplay::mousePressEvent(QMouseEvent* event)
{
    checkPicking();
    // Both flags are cleared at each press, so a drag that never got its release cannot leak into
    // the next one.
    rectangleRangeEnabled_ = false;
    rectangleRangeInitiated_ = false;
    if (event->button() == Qt::LeftButton && pageInSelectOrHideMode()) {
        // Other modifier bits, such as the keypad's, are masked out before the comparison. Shift
        // alone arms the rectangle, while Shift with Control or Alt does not.
        const Qt::KeyboardModifiers held =
            event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        rectangleRangeEnabled_ = held == Qt::ShiftModifier;
        mousePressLeftButtonLocalPos_ = modelDisplayRoundedPos(event);
    }
    Display::mousePressEvent(event);
}

void ModelDisplay::mouseMoveEvent(QMouseEvent* event)
{
    if (rectangleRangeEnabled_) {
        const QPoint d = modelDisplayRoundedPos(event) - mousePressLeftButtonLocalPos_;
        // From a press at (100, 100), a move to (104, 103) gives 7 and is still a click, while
        // (105, 103) gives 8 and starts the range.
        if (std::abs(d.x()) + std::abs(d.y()) >= modelDisplayRectangleDrag) {
            rectangleRangeInitiated_ = true;
            // The range starts as if the left button had gone down where the drag began.
            QMouseEvent start(QEvent::MouseButtonPress, QPointF(mousePressLeftButtonLocalPos_),
                              QPointF(mapToGlobal(mousePressLeftButtonLocalPos_)), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            // The event lives on the stack, so the callee must be done with it before returning.
            // It carries no modifier, which keeps the held Shift out of the range's first press.
            startRange(QStringLiteral("Rectangle"), &start);
        }
    }
    Display::mouseMoveEvent(event);
}

void ModelDisplay::mouseReleaseEvent(QMouseEvent* event)
{
    // The decision must fall before the base handler runs, as that handler gets the release next.
    // A visible range dialog, or an item showing its parent data type, cancels the click.
    if (clicked_) {
        auto* model = qobject_cast<ModelPlotItem*>(clickedPlotItem(event->pos()));
        if (visibleRangeDialog() || (model && model->isShowingParentDataType()))
            clicked_ = false;
    }
    Display::mouseReleaseEvent(event);
    // The base handles the release first, so the range is completed after the last mouse position
    // has been processed.
    if (rectangleRangeInitiated_)
        completeRange();
    rectangleRangeEnabled_ = false;
    rectangleRangeInitiated_ = false;
}

void ModelDisplay::contextMenuEvent(QContextMenuEvent* event)
{
    if (visibleRangeDialog()) {
        // Accepting without opening a menu keeps the event from travelling on to the parent
        // widget.
        event->accept();
        return;
    }
    PlotItem* item = clickedPlotItem(event->pos());
    // A click on no item falls back to the display's own target. If that is null too, no menu
    // opens.
    contextMenuTarget_ = item ? static_cast<InteractiveTarget*>(item) : getITarget();
    // Starts from an empty context, so a click beside the model items does not keep the previous
    // click's object. Only the position is filled in then.
    mousePressContext_ = MousePressContext();
    mousePressContext_.localPos_ = event->pos();
    if (auto* model = qobject_cast<ModelPlotItem*>(item)) {
        mousePressContext_.modelPlotItem_ = model;
        model->getObjectAtMousePos(getRenderTarget(), event->pos(), &mousePressContext_.objectID_,
                                   &mousePressContext_.objSubID_, &mousePressContext_.slotName_,
                                   &mousePressContext_.scb_);
    }
    if (contextMenuTarget_)
        Display::contextMenuEvent(event);
    contextMenuTarget_ = nullptr;
}

void ModelDisplay::startRange(const QString& name, QMouseEvent* start)
{
    if (modelPage_)
        modelPage_->onFilterToolSelected(name, false, start);
}

bool ModelDisplay::pageInSelectOrHideMode() const
{
    return modelPage_ && (modelPage_->isInDefaultMode() || modelPage_->isInHideMode());
}

void ModelDisplay::pageUnhandledLeftMousePress(QMouseEvent* event)
{
    if (modelPage_)
        modelPage_->unhandledLeftMousePress(event);
}

ModelFilterPropertiesDlg* ModelDisplay::rangeDialog() const
{
    return modelPage_ ? modelPage_->rangeDialog() : nullptr;
}

// A missing dialog and a hidden one both give null, so callers can use the result as a yes or no.
QWidget* ModelDisplay::visibleRangeDialog() const
{
    ModelFilterPropertiesDlg* dialog = rangeDialog();
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

void ModelDisplay::completeRange()
{
    if (ModelFilterPropertiesDlg* dialog = rangeDialog())
        dialog->rangeComplete();
}

} // namespace kelvorxd
