// ModelPage: keys, clicks, hovering and tool buttons turned into selection, hiding and showing
// of the target type's objects; the cursor per tool and modifier; the disambiguation and the
// range tool; the plot item the view manipulates.
#include "guilib/src/modelpage.h"

#include "guiengine/src/claimprogram.h"
#include "guilib/src/controlpanelentrymodel.h"
#include "guilib/src/disambiguator.h"
#include "guilib/src/modelfilterdialog.h"
#include "guilib/src/modelfilterpropertiesdlg.h"
#include "guilib/src/modelframe.h"
#include "guilib/src/modelpanetab.h"
#include "guilib/src/modeltools.h"
#include "kernel/interface/igrouplist.h"
#include "kernel/interface/iprogram.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/mainwindow.h"
#include "viewshape/src/display.h"
#include "viewshape/src/displaymodule.h"
#include "viewshape/src/interactivetargetmanipulate.h"
#include "viewshape/src/modelplotitem.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolButton>

namespace kelvorxd {

namespace {
constexpr Qt::KeyboardModifiers selShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers selCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers selAlt = Qt::AltModifier;

// The group-slot identity of a slot name: by name, or no slot for an empty name.
kelvor::ISlotID selectionSlotId(const QString& slot)
{
    // An empty name and a given one get different numbers, so an empty slot is not looked up as a
    // slot that happens to have no name.
    return kelvor::ISlotID(nullptr, slot.isEmpty() ? 0xFFFFFFFFu : 0xFFFFFFFDu, IString(slot), 0);
}

// The box is modal: the caller goes on only after the user has closed it.
void selectionInformation(QWidget* parent, const QString& text)
{
    QMessageBox::information(parent, kelvor::Application::getDialogTitle(), text, QMessageBox::Ok);
}
} // namespace

Qt::KeyboardModifiers ModelPage::selectionModifiers(Qt::KeyboardModifiers modifiers)
{
    // Callers compare the result with ==, so bits such as the keypad or Meta one must go first:
    // Ctrl with the keypad bit becomes plain Ctrl and still matches selCtrl.
    return modifiers & (selShift | selCtrl | selAlt);
}

void ModelPage::clickRay(const RenderTarget* target, const QPoint& pos, DVect* origin,
                         DVect* direction)
{
    DVect3 nearPoint;
    DVect3 farPoint;
    // Without a target both points keep their default-constructed value; callers pass null when
    // there is no display.
    if (target) {
        nearPoint = target->windowToReal(pos, RenderTarget::near_win_);
        farPoint = target->windowToReal(pos, RenderTarget::far_win_);
    }
#if KELVOR_DIM == 3
    const DVect start = nearPoint;
    DVect towards = farPoint - nearPoint;
#else
    const DVect start(nearPoint.x(), nearPoint.y());
    DVect towards = DVect(farPoint.x(), farPoint.y()) - start;
#endif
    // Near and far on one point (a degenerate projection) leave no direction: it stays zero
    // rather than becoming NaN.
    const double length = towards.mag();
    // For near (0, 0, 0) and far (0, 3, 4) the length is 5 and the direction becomes (0, 0.6,
    // 0.8).
    if (length > 0.0)
        towards = towards / length;
    // Either output may be null when the caller needs just the other.
    if (origin)
        *origin = start;
    if (direction)
        *direction = towards;
}

void ModelPage::makeTools()
{
    centerTool_ = new InteractiveTargetModelCenter(this, this);
    queryTool_ = new InteractiveTargetModelQuery(this, this);
    measureTool_ = new InteractiveTargetModelMeasure(this, this);
    measureTool_->setMouseRadius(3);
    // The casts give the braced list one element type, without which the loop would not compile.
    // The shared base carries both signals, so one loop connects the three tools.
    for (InteractiveTargetModel* tool :
         {static_cast<InteractiveTargetModel*>(centerTool_), static_cast<InteractiveTargetModel*>(queryTool_),
          static_cast<InteractiveTargetModel*>(measureTool_)}) {
        connect(tool, &InteractiveTargetModel::hasBeenActivated, this, &ModelPage::onToolActivated);
        connect(tool, &InteractiveTargetModel::oneShotCompleted, this, &ModelPage::onOneShotCompleted);
    }
    // One dialog serves every use of the range tool: onFilterToolSelected fills and shows it,
    // while setCurrentManipulateTarget and mouseModeEntered hide it.
    rangeDialog_ = new ModelFilterPropertiesDlg(this);
}

// The control-panel entry is asked first, as it can take the user's choice into account through
// userMoused. The search of the view that follows ignores that flag and takes the first match in
// display order.
PlotItem* ModelPage::plotItemForType(const ModelObjectType* type, bool userMoused) const
{
    if (!type)
        return nullptr;
    if (auto* entry = dynamic_cast<ControlPanelEntryModel*>(controlPanelEntry_))
        if (PlotItem* item = entry->plotItemForDataType(type, userMoused))
            return item;
    // The entry lists none: the first item of the view that the page made for the type.
    const Display* display = currentDisplay();
    if (!display)
        return nullptr;
    for (int i = 0; i < display->size(); ++i)
        if (PlotItem* item = display->get(i))
            if (createdForType(type, item))
                return item;
    return nullptr;
}

// Compares the item's tree entry id with the (type id, item id) pairs in motPlotList_. A type may
// own several pairs, so the search goes on past a pair of the right type with another item id.
bool ModelPage::createdForType(const ModelObjectType* type, const PlotItem* item) const
{
    if (!type || !item)
        return false;
    const QString id = item->treeEntry().id_;
    for (const auto& [motId, itemId] : motPlotList_)
        if (motId == type->id_ && itemId == id)
            return true;
    return false;
}

Display* ModelPage::currentDisplay() const
{
    return currentModelDisplay();
}

DisplayTarget* ModelPage::getDisplayTarget() const
{
    Display* display = currentDisplay();
    return display ? display->getDisplayTarget() : nullptr;
}

// Reached when a single hide meets a selected object, and when hideByColor answers false, whether
// from a click or from hovering.
void ModelPage::showNotHiddenMessage()
{
    selectionInformation(this, QStringLiteral("A selected object will not be hidden."));
}

// ---- Keys ----

void ModelPage::keyPressEvent(QKeyEvent* event)
{
    // The base class goes first, so the accept() calls below have the last word on whether the key
    // counts as handled.
    Page::keyPressEvent(event);
    const Qt::KeyboardModifiers m = selectionModifiers(event->modifiers());
    // May be null. The keys below still accept the event then, so a key that belongs to the page
    // is not passed on just because no type is chosen.
    ModelObjectConnection* connection = mocForMot(determineTargetDataType());
    switch (event->key()) {
    case Qt::Key_Plus:
        // A bit test rather than ==: where plus or the question mark is typed with Shift, m holds
        // Shift as well as Ctrl and an exact comparison would miss it.
        if (m & selCtrl)
            oneShotCenterAction_->trigger();
        break;
    case Qt::Key_Question:
        if (m & selCtrl)
            oneShotQueryAction_->trigger();
        break;
    case Qt::Key_A:
        if (m == Qt::NoModifier) {
            if (connection)
                connection->showAll();
            event->accept();
        }
        break;
    case Qt::Key_G:
        if (m == Qt::NoModifier) {
            cancelAllModes();
            // The empty name makes the tool open its chooser first, so this call returns only
            // after that modal dialog has closed.
            onFilterToolSelected(QString(), true, nullptr);
            event->accept();
        }
        break;
    case Qt::Key_L:
        if (m == selShift) {
            // The same guard as in onDeselectAndHide: with nothing selected the connection is not
            // called.
            if (connection && connection->hasSelection())
                connection->deselectAndHide();
            event->accept();
        } else if (m == (selCtrl | selShift)) {
            onShowSelectedOnly();
            event->accept();
        } else if (m == (selCtrl | selAlt)) {
            onZoomToSelection();
            event->accept();
        }
        break;
    case Qt::Key_O:
        // Tests the unmasked modifiers, so Meta+O does not cancel the modes, while for the other
        // letters Meta is dropped by selectionModifiers.
        if (event->modifiers() == Qt::NoModifier) {
            cancelAllModes();
            event->accept();
        } else if ((m & selAlt) && !(m & (selShift | selCtrl))) {
            // The event is accepted only if a menu really opened; otherwise it stays as the base
            // class left it.
            if (showOperationsMenu())
                event->accept();
        }
        break;
    case Qt::Key_Backspace:
        if (m == Qt::NoModifier) {
            if (connection)
                connection->clearSelection();
            event->accept();
        }
        break;
    case Qt::Key_Delete:
        if (m == Qt::NoModifier) {
            if (connection)
                connection->deleteSelection();
            event->accept();
        }
        break;
    default:
        break;
    }
    // Runs for every key, not just the handled ones: pressing Shift alone ends in the default
    // case, yet it changes what a click would do and so the cursor.
    updateCursorAfterKey();
}

bool ModelPage::showOperationsMenu()
{
    QAction* action = mopAction_ ? mopAction_->defaultAction() : nullptr;
    if (!action || !action->menu())
        return false;
    QWidget* chosen = nullptr;
    QToolButton* firstButton = nullptr;
    // One action can sit in several tool bars and menus. A visible widget inside this page wins;
    // failing that, the first visible tool button anywhere is used.
    for (QWidget* widget : action->associatedWidgets()) {
        if (!widget->isVisible())
            continue;
        if (!chosen && isAncestorOf(widget))
            chosen = widget;
        // The cast gives null for a widget that is not a tool button, so the search for the first
        // button continues with the next widget.
        if (!firstButton)
            firstButton = qobject_cast<QToolButton*>(widget);
    }
    if (!chosen)
        chosen = firstButton;
    // Only a visible, enabled button places the menu; nothing opens elsewhere.
    auto* button = qobject_cast<QToolButton*>(chosen);
    if (!button || !button->isEnabled())
        return false;
    action->menu()->move(button->mapToGlobal(button->rect().bottomLeft()));
    // showMenu() returns only when the menu has closed, so the page's state may have changed by
    // the time the caller gets true.
    button->showMenu();
    return true;
}

void ModelPage::keyReleaseEvent(QKeyEvent* event)
{
    Page::keyReleaseEvent(event);
    ModelObjectType* type = determineTargetDataType();
    if (event->key() == Qt::Key_Escape) {
        // The modes are cancelled before the target is set, so that the plot item of the target
        // type is what the view manipulates in the end. If the type has no item, the manipulator
        // stays in use with nothing to act on.
        cancelAllModes();
        if (type)
            setCurrentManipulateTarget(plotItemForType(type, userMousedDataTypeCombo_));
    } else if (type) {
        if (PlotItem* item = plotItemForType(type, userMousedDataTypeCombo_)) {
            Display* display = currentDisplay();
            // Keys other than Escape go on to the target type's plot item. It gets a null render
            // target when the page has no display.
            static_cast<InteractiveTarget*>(item)->keyReleaseEvent(
                display ? display->getRenderTarget() : nullptr, event);
        }
    }
    updateCursorAfterKey();
}

// Both key handlers end here, so the cursor follows a modifier when it goes down and when it comes
// up.
void ModelPage::updateCursorAfterKey()
{
    Display* display = currentDisplay();
    ModelObjectType* type = determineTargetDataType();
    if (!display || !type)
        return;
    if (PlotItem* item = plotItemForType(type, false))
        updateCursor(display, type, item);
}

// ---- Clicks and hovering ----

void ModelPage::plotItemClicked(PlotItem* item, QMouseEvent* event, quint64 id, quint32 sub,
                                const QString& slot, StandardColorBy colorBy)
{
    if (!item || !event || event->button() != Qt::LeftButton)
        return;
    Display* display = currentDisplay();
    DVect origin;
    DVect direction;
    // The ray is taken at the click position and goes to the colour-based calls along with the
    // object's id.
    clickRay(display ? display->getRenderTarget() : nullptr, event->pos(), &origin, &direction);
    ModelObjectType* type = determineTargetDataType();
    // A click on an item of another type is dropped: with one type chosen in the combo, objects of
    // the other types cannot be selected or hidden by accident.
    if (!type || !createdForType(type, item))
        return;
    ModelObjectConnection* connection = mocForMot(type);
    const kelvor::ISlotID slotId = selectionSlotId(slot);
    // The checked tool decides what the click means. It may be null, in which case none of the
    // fixed tools below matches unless its own action is null too.
    QAction* checked = mouseModeActionGroup_->checkedAction();
    auto* modelItem = qobject_cast<ModelPlotItem*>(item);
    const QPoint globalPos = event->globalPos();
    // Neither this lambda nor the next checks connection, so they may be called only after a null
    // test, as the two branches that use them do.
    const auto hideOne = [&] {
        if (connection->isSelected(id, sub))
            showNotHiddenMessage();
        else
            connection->hide(id, sub);
    };
    // A false answer from hideByColor is shown to the user as the refusal to hide a selected
    // object.
    const auto hideColour = [&] {
        if (!connection->hideByColor(true, id, sub, slotId, colorBy, origin, direction))
            showNotHiddenMessage();
    };

    if (checked == primarySelectionAction_) {
        if (!connection)
            return;
        // The comparisons are exact, so at most one branch runs. Of the eight combinations of the
        // three keys, Shift+Ctrl is the one with no branch and does nothing. The cursors in
        // updateCursor follow the same table, so a change here needs one there.
        const Qt::KeyboardModifiers m = selectionModifiers(event->modifiers());
        if (m == Qt::NoModifier)
            connection->selectByColor(true, connection->hasSelection(), id, sub, slotId, colorBy,
                                      true, origin, direction);
        else if (m == selCtrl)
            connection->selectByColor(!connection->isSelected(id, sub), false, id, sub, slotId,
                                      colorBy, true, origin, direction);
        else if (m == selAlt)
            connection->select(id, sub, true, true);
        else if (m == (selCtrl | selAlt))
            connection->inverseSelect(id, sub);
        else if (m == selShift)
            hideColour();
        else if (m == (selShift | selAlt))
            hideOne();
        else if (m == (selShift | selCtrl | selAlt) && modelItem)
            disambiguate(modelItem, globalPos, id, sub, slot, colorBy);
        return;
    }
    // The range tool does not act on object clicks here, and they must not fall through to the
    // connection at the end.
    if (checked == filterAction_)
        return;
    if (checked == disambiguatorAction_) {
        if (modelItem)
            disambiguate(modelItem, globalPos, id, sub, slot, colorBy);
        return;
    }
    if (checked == hideByColorAction_) {
        if (!connection)
            return;
        // Ctrl blocks hiding altogether, so Ctrl+Alt hides nothing. Alt narrows the action to the
        // one object, just as Shift+Alt does against Shift with the selection tool.
        const Qt::KeyboardModifiers m = selectionModifiers(event->modifiers());
        if (m & selCtrl)
            return;
        if (m & selAlt)
            hideOne();
        else
            hideColour();
        return;
    }
    // Any other checked action, or none, is left to the type's connection, which is told which
    // action is checked.
    if (connection)
        connection->plotItemClicked(this, checked, item, event, id, sub, slot, colorBy);
}

bool ModelPage::unhandledLeftMousePress(QMouseEvent* event)
{
    ModelObjectType* type = determineTargetDataType();
    if (!type || !event)
        return false;
    ModelObjectConnection* connection = mocForMot(type);
    QAction* checked = mouseModeActionGroup_->checkedAction();
    if (checked == primarySelectionAction_) {
        const Display* display = currentDisplay();
        // The selection tool being checked is not enough: the display must also be using the
        // page's manipulator, with a plot item as its current target.
        const bool manipulating = display && itManip_ &&
                                  display->getITarget() == static_cast<InteractiveTarget*>(itManip_) &&
                                  dynamic_cast<PlotItem*>(itManip_->getCurrent());
        // A plain press on empty space clears the selection. With a modifier held the selection is
        // kept, so a near miss while adding with Ctrl does not lose it. The false answer tells the
        // caller that the press is still free to use.
        if (manipulating && connection && connection->hasSelection() &&
            selectionModifiers(event->modifiers()) == Qt::NoModifier) {
            onClearSelection();
            return true;
        }
        return false;
    }
    // Other tools may have their own use for empty space; without a connection the press counts as
    // unused.
    return connection && connection->unhandledLeftMousePress(event, checked);
}

void ModelPage::onDisambiguateByMouseOver(ModelPlotItem* item)
{
    Display* display = currentDisplay();
    if (!display || !item)
        return;
    // Read once, so that the object looked up and the place where the list opens belong to the
    // same point even if the mouse moves on.
    const QPoint globalPos = QCursor::pos();
    quint64 id = 0;
    quint64 sub = 0;
    QString slot;
    StandardColorBy colorBy = scbColorByNone;
    if (item->getObjectAtMousePos(display->getRenderTarget(), display->mapFromGlobal(globalPos), &id,
                                  &sub, &slot, &colorBy))
        disambiguate(item, globalPos, id, sub, slot, colorBy);
}

void ModelPage::onHideByMouseOver(ModelPlotItem* item)
{
    Display* display = currentDisplay();
    if (!display || !item)
        return;
    const QPoint pos = display->mapFromGlobal(QCursor::pos());
    quint64 id = 0;
    quint64 sub = 0;
    QString slot;
    StandardColorBy colorBy = scbColorByNone;
    // An id of 0 counts as no object, even when the lookup itself succeeded.
    if (!item->getObjectAtMousePos(display->getRenderTarget(), pos, &id, &sub, &slot, &colorBy) ||
        id == 0)
        return;
    ModelObjectConnection* connection = mocForMot(determineTargetDataType());
    if (!connection)
        return;
    DVect origin;
    DVect direction;
    clickRay(display->getRenderTarget(), pos, &origin, &direction);
    // The same call and message as for a click with the hide tool, with the ray taken at the hover
    // position.
    if (!connection->hideByColor(true, id, sub, selectionSlotId(slot), colorBy, origin, direction))
        showNotHiddenMessage();
}

// ---- Disambiguation ----

void ModelPage::disambiguate(ModelPlotItem* item, const QPoint& globalPos, quint64 id, quint64 sub,
                             const QString& slot, StandardColorBy colorBy)
{
    disambiguateWithType(determineTargetDataType(), item, globalPos, id, sub, slot, colorBy);
}

void ModelPage::disambiguateWithType(ModelObjectType* type, ModelPlotItem* item,
                                     const QPoint& globalPos, quint64 id, quint64 sub,
                                     const QString& slot, StandardColorBy colorBy)
{
    ModelObjectConnection* connection = mocForMot(type);
    if (!type || !connection)
        return;
    // The empty name asks without naming a slot; this is the full list offered to the user.
    const QList<QPair<QString, QString>> all =
        connection->getGroupNameList(id, sub, selectionSlotId(QString()), colorBy, false);
    if (all.isEmpty()) {
        // The message is kept for a real object. With id 0 the call ends silently.
        if (id != 0)
            selectionInformation(this, QStringLiteral("No groups are assigned to this object."));
        return;
    }
    QString currentGroup;
    if (!slot.isEmpty()) {
        // Asks again for the one slot under the mouse, to find which group the list should mark as
        // current. If that slot has no group the name stays empty and the list is still shown.
        const QList<QPair<QString, QString>> inSlot =
            connection->getGroupNameList(id, sub, selectionSlotId(slot), colorBy, false);
        if (!inSlot.isEmpty())
            currentGroup = inSlot.first().second;
    }
    if (!disambiguator_)
        return;
    QStringList slots;
    QStringList groups;
    // Splits the pairs into two parallel lists that must stay in step: the pairs (A, x) and (B, y)
    // become slots A, B and groups x, y.
    for (const auto& [s, g] : all) {
        slots << s;
        groups << g;
    }
    disambiguator_->showList(globalPos, type->publicName(), true, true,
                             item ? item->getUseHidden() : false, id, slots, groups, slot,
                             currentGroup);
}

void ModelPage::disambiguatorClosed(DisambiguatorAction action, bool useHidden)
{
    // The flag and both names are copied out before anything is changed, as the calls below may
    // alter the disambiguator's state.
    const bool fromContext = disambiguator_ && disambiguator_->disambiguateContext_;
    const QString slot = disambiguator_ ? disambiguator_->selectedSlot() : QString();
    const QString group = disambiguator_ ? disambiguator_->selectedGroup() : QString();
    ModelObjectType* type = determineTargetDataType();
    auto* item = itManip_ ? dynamic_cast<ModelPlotItem*>(itManip_->getCurrent()) : nullptr;
    if (!slot.isEmpty() && !group.isEmpty() && type && item) {
        StandardColorBy colorBy = item->convertColorByToStandard();
        const ModelObjectType* actOn = type;
        // An item can show its parent type's data. The group picked then belongs to the parent, so
        // both the colouring and the type acted on have to be the parent's.
        if (type->parentId_ != 0 && item->isShowingParentDataType()) {
            if (ModelPlotItem* parent = item->parentPlotItem()) {
                colorBy = parent->convertColorByToStandard();
                const QString parentId = parent->piPtr()->treeEntry().id_;
                // Cleared before the search: if the parent's item id leads to no type, mocForMot
                // gives null and nothing happens, rather than the child type being changed by
                // mistake.
                actOn = nullptr;
                // Goes from the parent's item id to a type id, then from that to the page's own
                // type object. The first type found is kept.
                for (const auto& [motId, itemId] : motPlotList_)
                    if (itemId == parentId)
                        for (const auto& [t, c] : motToMoc_)
                            if (t->id_ == motId && !actOn)
                                actOn = t;
            }
        }
        if (ModelObjectConnection* connection = mocForMot(actOn)) {
            if (action == daSelect)
                connection->selectGroup(slot, group, useHidden, colorBy);
            else if (action == daHide)
                connection->hideGroup(slot, group, useHidden, colorBy);
        }
    }
    // A list opened from the context menu is a single use of the tool, so the modes are cancelled
    // even if the user picked nothing.
    if (fromContext)
        cancelAllModes();
}

void ModelPage::onDisambiguatorContextSelected()
{
    // Must be set before the trigger, because onDisambiguatorToolSelected reads it to tell this
    // use from a click on the tool button.
    if (disambiguator_)
        disambiguator_->disambiguateContext_ = true;
    disambiguatorAction_->trigger();
}

void ModelPage::onDisambiguatorToolSelected()
{
    clearMode();
    Q_EMIT clearVisualAidSelection();
    // Chosen from the tool bar, the tool just waits for a click on an object. The code below is
    // for the context menu, where the object is already known.
    if (!disambiguator_ || !disambiguator_->disambiguateContext_)
        return;
    auto* display = qobject_cast<ModelDisplay*>(currentDisplay());
    if (!display)
        return;
    // Uses what was recorded at the mouse press, not the present position: the pointer has since
    // moved to the menu entry.
    const ModelDisplay::MousePressContext& context = display->mousePressContext_;
    if (context.modelPlotItem_)
        disambiguate(context.modelPlotItem_, display->mapToGlobal(context.localPos_),
                     context.objectID_, context.objSubID_, context.slotName_, context.scb_);
}

void ModelPage::filterToGroup(const QString& group)
{
    // An empty group means no restriction, which the filter spells "Any".
    const QString filter = group.isEmpty() ? QStringLiteral("Any") : group;
    Display* display = currentDisplay();
    if (!display)
        return;
    // Goes through every item in the view, not just those of the target type.
    for (int i = 0; i < display->size(); ++i) {
        PlotItem* item = display->get(i);
        if (!item)
            continue;
        item->tempFilter(filter);
        if (auto* model = qobject_cast<ModelPlotItem*>(item))
            if (ModelPlotItem* parent = model->parentPlotItem()) {
                // A child item may be showing its parent's data, so the parent gets the filter too
                // and the child is then told to regenerate.
                parent->piPtr()->tempFilter(filter);
                item->regenerateRequired();
            }
    }
}

// ---- Range tool ----

void ModelPage::onFilterToolSelected(const QString& name, bool showRangeDlg, QMouseEvent* startEvent)
{
    QString element = name;
    // A caller that gives a name skips the chooser.
    if (element.isEmpty()) {
        ModelFilterDialog chooser(kelvor::MainWindow::global_, modelFilterDialogHeight_);
        if (chooser.exec() == QDialog::Accepted)
            element = chooser.getFilterElementName();
        else
            cancelAllModes();
        // Remembered on cancel as well, so the chooser next opens at the height the user left it.
        modelFilterDialogHeight_ = chooser.height();
        // Covers both a cancelled chooser and one accepted without a name: the visual aid
        // selection is cleared and the range dialog is not shown.
        if (element.isEmpty()) {
            Q_EMIT clearVisualAidSelection();
            return;
        }
    }
    // These values stand when there is no target type or its item is not a model plot item; the
    // range dialog is shown in that case too.
    TType filterType = 0;
    bool useHidden = false;
    bool internal = true;
    QString slot;
    if (ModelObjectType* type = determineTargetDataType())
        if (auto* item = qobject_cast<ModelPlotItem*>(plotItemForType(type, userMousedDataTypeCombo_))) {
            filterType = item->getFilterType();
            useHidden = item->getUseHidden();
            const StandardColorBy colorBy = item->convertColorByToStandard();
            item->getColorByGroupSlot(&slot);
            // The surface colourings work on the model's outer faces only.
            internal = colorBy < scbColorBySurface_FaceGroup || colorBy > scbColorBySurface_Model;
        }
    if (ModelFilterPropertiesDlg* dialog = rangeDialog_)
        dialog->showProperties(element, filterType, useHidden, internal, internal, slot,
                               showRangeDlg, startEvent);
    Q_EMIT clearVisualAidSelection();
}

// ---- Show, hide and zoom ----

void ModelPage::onShowAll()
{
    if (ModelObjectConnection* connection = mocForMot(determineTargetDataType()))
        connection->showAll();
}

void ModelPage::showAllByDataType()
{
    auto* action = qobject_cast<QAction*>(sender());
    // The slot works only when a QAction's signal called it. Called directly, sender() is null and
    // nothing is shown.
    if (!action)
        return;
    for (const auto& [type, connection] : motToMoc_)
        if (connection && connection->dataTypeKeyword() == action->text()) {
            connection->showAll();
            return;
        }
}

void ModelPage::onShowSelectedOnly()
{
    // The plot item is needed as well as the connection, because what stays visible depends on how
    // that item is coloured.
    ModelObjectType* type = determineTargetDataType();
    ModelObjectConnection* connection = mocForMot(type);
    if (auto* item = qobject_cast<ModelPlotItem*>(plotItemForType(type, false)); item && connection)
        connection->showSelectionOnly(item->convertColorByToStandard());
}

void ModelPage::onDeselectAndHide()
{
    if (ModelObjectConnection* connection = mocForMot(determineTargetDataType()))
        if (connection->hasSelection())
            connection->deselectAndHide();
}

void ModelPage::onClearSelection()
{
    if (ModelObjectConnection* connection = mocForMot(determineTargetDataType()))
        connection->clearSelection();
}

void ModelPage::selectAll()
{
    ModelObjectType* type = determineTargetDataType();
    ModelObjectConnection* connection = mocForMot(type);
    auto* item = qobject_cast<ModelPlotItem*>(plotItemForType(type, false));
    // The item itself may rule out selecting everything; canSelectAll asks the same question for
    // whoever offers the command.
    if (!connection || !item || !item->canSelectAll())
        return;
    QString slot;
    // One call gives both the colouring and, through the pointer, the group slot that goes with
    // it.
    const StandardColorBy colorBy = item->getColorByGroupSlot(&slot);
    connection->selectAll(colorBy, slot);
}

bool ModelPage::canSelectAll() const
{
    auto* item = qobject_cast<ModelPlotItem*>(plotItemForType(determineTargetDataType(), false));
    return item && item->canSelectAll();
}

void ModelPage::onZoomToSelection()
{
    ModelObjectType* type = determineTargetDataType();
    if (!type)
        return;
    // Any axis whose minimum exceeds its maximum holds nothing (the empty extent and reversed
    // ones alike): the view is never fitted to a negative box.
    const DExtent extent = type->getSelectionExtent();
    if (extent.isEmpty())
        return;
    if (View* view = Display::getView(currentDisplay()))
        view->fitToExtent(extent, true, true);
}

QStringList ModelPage::onFilterGroupsBySlot(const QStringList& groups, const QString& slot)
{
    // The list comes from the engine afresh, so the groups passed in play no part.
    Q_UNUSED(groups)
    const ModelObjectType* type = determineTargetDataType();
    if (!type)
        return {};
    // The claim lasts until the function returns, so the group list is read and copied into the
    // result while the program is still held.
    ClaimProgram claim(0xFFFFFFFF);
    const auto* list = kelvor::findInterface<kelvor::IGroupList>(claim.program());
    if (!list)
        return {};
    return QStringList(list->groupsFromTypeSlot(type->getTType(), IString(slot)));
}

// ---- Tool switches ----

void ModelPage::onPrimaryToolSelected()
{
    // The order matters as for Escape: first the modes are cancelled, then the target type's plot
    // item becomes the manipulated one.
    cancelAllModes();
    if (ModelObjectType* type = determineTargetDataType())
        setCurrentManipulateTarget(plotItemForType(type, userMousedDataTypeCombo_));
}

void ModelPage::onHideByColorTool()
{
    clearMode();
    Q_EMIT clearVisualAidSelection();
}

void ModelPage::onParentDefaultTool(bool on)
{
    // Being switched off needs no action here; the tool that takes over runs its own handler.
    if (!on)
        return;
    clearMode();
    Q_EMIT clearVisualAidSelection();
}

void ModelPage::selectHideTool()
{
    // Goes through the action instead of calling the handler, so the button is checked and the
    // other tools in the group are released as if the user had clicked it.
    hideByColorAction_->trigger();
}

void ModelPage::selectInteractiveTargetForDataType(ModelObjectType* type, bool activate)
{
    if (auto* entry = dynamic_cast<ControlPanelEntryModel*>(controlPanelEntry_))
        entry->onTargetDataTypeChanged(type, activate);
}

void ModelPage::mouseModeEntered(QAction* action)
{
    // The group list belongs to its own tool and closes as soon as a different action is entered.
    if (disambiguator_ && action != disambiguatorAction_)
        disambiguator_->hide();
    if (rangeDialog_ && action != filterAction_ && rangeDialog_->isVisible()) {
        // Hiding ends the range use, which cancels the modes: the tool just chosen is chosen
        // again, so that it stays checked and in use.
        rangeDialog_->hide();
        // The isChecked() test keeps an action that is still checked from being triggered a second
        // time. If the trigger leads back here, the dialog is already hidden and this block is
        // skipped.
        if (action && action->isCheckable() && !action->isChecked())
            action->trigger();
    }
}

bool ModelPage::isInDefaultMode() const
{
    const Display* display = currentDisplay();
    // The checked button alone does not prove the mode: setInteractiveTarget can put another
    // target in the display while the button stays checked.
    return mouseModeActionGroup_->checkedAction() == primarySelectionAction_ && display && itManip_ &&
           display->getITarget() == static_cast<InteractiveTarget*>(itManip_);
}

bool ModelPage::isInHideMode() const
{
    const Display* display = currentDisplay();
    return isHideModeSelected() && display && itManip_ &&
           display->getITarget() == static_cast<InteractiveTarget*>(itManip_);
}

bool ModelPage::isHideModeSelected() const
{
    return mouseModeActionGroup_->checkedAction() == hideByColorAction_;
}

// ---- Manipulated target ----

void ModelPage::setCurrentManipulateTarget(InteractiveTarget* target)
{
    // Without the manipulator or a display nothing changes, and the range dialog is not hidden
    // either.
    Display* display = currentDisplay();
    if (!itManip_ || !display)
        return;
    auto* manipulate = static_cast<InteractiveTarget*>(itManip_);
    // The old state is read before the calls below overwrite it; changed is worked out from it.
    const InteractiveTarget* before = display->getITarget();
    const InteractiveTarget* current = itManip_->getCurrent();
    bool changed = false;
    // A plot item is reached through the manipulator, which stays the display's target and holds
    // the item as current. If the manipulator already holds this very item, changed is false.
    if (target && dynamic_cast<PlotItem*>(target)) {
        changed = !(before == manipulate && current == target);
        display->setInteractiveTarget(manipulate);
        itManip_->setCurrent(target);
    } else if (target) {
        // A target that is not a plot item goes straight into the display, and the manipulator
        // must let go of its item. A current item left over therefore counts as a change.
        changed = !(before == target && !current);
        display->setInteractiveTarget(target);
        itManip_->setCurrent(nullptr);
    } else {
        // Null brings the manipulator back with nothing to act on.
        changed = !(before == manipulate && !current);
        display->setInteractiveTarget(manipulate);
        itManip_->setCurrent(nullptr);
    }
    // Comes before the early return, so the range dialog closes even when the same target is set
    // again.
    if (rangeDialog_)
        rangeDialog_->hide();
    if (!changed)
        return;
    display->update();
    // Sent after the display and the manipulator are both updated, so a receiver that calls
    // getManipulationTarget sees the new state.
    Q_EMIT currentManipulateTargetChanged(target);
}

void ModelPage::getManipulationTarget(InteractiveTarget** out) const
{
    if (out)
        *out = itManip_ ? itManip_->getCurrent() : nullptr;
}

InteractiveTarget* ModelPage::getInteractiveTarget() const
{
    const Display* display = currentDisplay();
    return display ? display->getITarget() : nullptr;
}

// Sets the display's target directly: unlike setCurrentManipulateTarget it leaves the
// manipulator's item and the range dialog alone and sends no signal.
void ModelPage::setInteractiveTarget(InteractiveTarget* target)
{
    if (Display* display = currentDisplay())
        display->setInteractiveTarget(target);
}

// ---- Cursors ----

void ModelPage::updateCursor()
{
    Display* display = currentDisplay();
    ModelObjectType* type = determineTargetDataType();
    PlotItem* item = plotItemForType(type, false);
    if (display && type && item)
        updateCursor(display, type, item);
}

void ModelPage::updateCursor(Display* display, ModelObjectType* type, PlotItem* item)
{
    const Qt::KeyboardModifiers mods = queryModifiers();
    // A page that is not the active one leaves the cursor as it is.
    if (!display || kelvor::IPage::getActivePage() != this)
        return;
    if (!type) {
        resetCursor(display);
        return;
    }
    // True when the type's connection can act on the item's present colouring; without it the
    // select and hide cursors are not shown.
    bool colourOk = false;
    bool manipulating = false;
    if (auto* model = qobject_cast<ModelPlotItem*>(item)) {
        manipulating = itManip_ && dynamic_cast<ModelPlotItem*>(itManip_->getCurrent());
        const ModelPlotItem* colouring = model;
        const ModelObjectType* colourType = type;
        // When the item shows its parent's data, both the item and the type examined are the
        // parent's. If the page has no such type, the child's type remains; if there is no parent
        // item, colourOk stays false.
        if (model->isShowingParentDataType()) {
            colouring = model->parentPlotItem();
            for (const auto& [t, c] : motToMoc_)
                if (t->id_ == type->parentId_)
                    colourType = t;
        }
        const ModelObjectConnection* connection = mocForMot(colourType);
        colourOk = colouring && connection && connection->doesColorBy(colouring->convertColorByToStandard());
    }
    // A user setting: when it is off, modifiers do not change the cursor, though they still change
    // what a click does.
    const bool modify = ModelPaneTab::modifyMouseCursor();
    const Qt::KeyboardModifiers m = selectionModifiers(mods);
    QAction* checked = mouseModeActionGroup_->checkedAction();
    if (checked == primarySelectionAction_ && item && colourOk && manipulating) {
        QCursor cursor = ViewControls::getPlainCursor();
        if (modify) {
            // Mirrors the modifier table in plotItemClicked. Shift+Ctrl has no entry, so the plain
            // cursor stays, as such a click does nothing.
            if (m == selShift)
                cursor = hideCursor_;
            else if (m == (selShift | selAlt))
                cursor = hideWithinColorCursor_;
            else if (m == (selShift | selCtrl | selAlt))
                cursor = disambiguateCursor_;
            else if (m == selCtrl)
                cursor = invertSelectCursor_;
            else if (m == selAlt)
                cursor = selectWithinColorCursor_;
            else if (m == (selCtrl | selAlt))
                cursor = invertSelectWithinColorCursor_;
        }
        applyCursor(display, cursor);
        return;
    }
    // Needs no colour check, unlike the select and hide tools.
    if (checked == disambiguatorAction_ && item) {
        applyCursor(display, disambiguatorCursor_);
        return;
    }
    if (checked == hideByColorAction_ && item && colourOk) {
        applyCursor(display, (m & selAlt) && modify ? arrowHideWithinColorCursor_ : hideByColorCursor_);
        return;
    }
    // The fixed tools come first; a mode supplied by a type is asked only if none of them set the
    // cursor.
    QCursor modeCursor;
    if (item && getMouseModeCursor(mods, &modeCursor)) {
        applyCursor(display, modeCursor);
        return;
    }
    resetCursor(display);
}

Qt::KeyboardModifiers ModelPage::queryModifiers() const
{
    // Asks the platform for the keys held at this moment instead of relying on the last event
    // received.
    return QGuiApplication::queryKeyboardModifiers();
}

void ModelPage::applyCursor(Display* display, const QCursor& cursor)
{
    // The cursor is set on the display and for its plot items alike, and resetCursor undoes both.
    // Clearing the flag is what lets the next reset take effect, so a cursor set without this
    // method could be left standing.
    display->setCursor(cursor);
    display->setPlotItemCursor(0, cursor);
    defaultCursorSet_ = false;
}

void ModelPage::resetCursor(Display* display)
{
    // Repeated updates, such as one for each key, then cost nothing. The flag starts false, so the
    // first reset is carried out.
    if (defaultCursorSet_)
        return;
    display->unsetCursor();
    display->unsetPlotItemCursor(0);
    defaultCursorSet_ = true;
}

bool ModelPage::getMouseModeCursor(Qt::KeyboardModifiers modifiers, QCursor* out) const
{
    // With the setting off the lookup runs as if no key were held, which picks the cursor for the
    // unmodified case.
    const Qt::KeyboardModifiers mods =
        ModelPaneTab::modifyMouseCursor() ? modifiers : Qt::KeyboardModifiers();
    const QList<QAction*> list = const_cast<ModelPage*>(this)->getToolbarActionList();
    for (QAction* action : list) {
        // Actions after this separator are not mouse modes, so the search ends here.
        if (action == sepEndMouseModesAction_)
            break;
        if (!action || !action->isChecked())
            continue;
        const QVariant value = action->property(ModelObjectConnection::mouseCursorProperty_);
        if (!value.isValid())
            continue;
        // A mode can supply one cursor per modifier combination, in a map whose keys are the
        // modIndex numbers written as text. A combination without a cursor falls through and the
        // answer is false.
        if (value.userType() == QMetaType::QVariantMap) {
            const QVariant entry =
                value.toMap().value(QString::number(ModelObjectConnection::modIndex(mods)));
            if (entry.userType() == QMetaType::QCursor) {
                if (out)
                    *out = qvariant_cast<QCursor>(entry);
                return true;
            }
        }
        if (value.userType() == QMetaType::QCursor) {
            if (out)
                *out = qvariant_cast<QCursor>(value);
            return true;
        }
        // The first checked action that carries the property settles the answer; later ones are
        // not tried.
        return false;
    }
    return false;
}

} // namespace kelvorxd
