/*
 * Tracks a left-button gesture from press to release on top of Qt's own selection handling. The
 * press resets the gesture state, emits its signal and records the item, the double click sets a
 * flag, and the release acts on that flag and clears it. The derived list only asks for a removal
 * and leaves the item in place.
 */
#include "guilib/src/selectionlistwidget.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QMenu>

namespace kelvorxd {

SelectionListWidget::SelectionListWidget(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(selModeForThisDialog_);
}

void SelectionListWidget::updatePalette(bool) {}

void SelectionListWidget::mousePressEvent(QMouseEvent* event)
{
    initialSelectionState_ = false;
    doubleClicked_ = false;
    clickedItem_ = nullptr;
    if (event->button() == Qt::LeftButton) {
        if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
            Q_EMIT newSelection();
        else if (selectionMode() != QAbstractItemView::MultiSelection)
            Q_EMIT singleSelection();
        // Read after the signal, whose receivers may change the selection, and before the base
        // class applies the press.
        clickedItem_ = itemAt(event->localPos().toPoint());
        if (clickedItem_)
            initialSelectionState_ = clickedItem_->isSelected();
    }
    QAbstractItemView::mousePressEvent(event);
    if (clickedItem_ && !((clickedItem_->flags() & Qt::ItemIsSelectable) && (clickedItem_->flags() & Qt::ItemIsEnabled)))
        clickedItem_ = nullptr;
}

void SelectionListWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    if (doubleClicked_) {
        if (QListWidgetItem* item = itemAt(event->pos()))
            item->setSelected(false);
    }
    doubleClicked_ = false;
    clickedItem_ = nullptr;
}

void SelectionListWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    QAbstractItemView::mouseDoubleClickEvent(event);
    // Set after the base call, which can pass the event on to mousePressEvent(), where the flag is
    // reset.
    doubleClicked_ = true;
}

AddItemListWidget::AddItemListWidget(QWidget* parent) : SelectionListWidget(parent) {}

void AddItemListWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QListWidgetItem* item = itemAt(event->pos());
    if (!item)
        return;
    QMenu menu;
    QAction* remove = menu.addAction(QStringLiteral("Remove"));
    // A dismissed menu returns null, which differs from remove, so nothing is emitted.
    if (menu.exec(event->globalPos() + QPoint(5, 5)) == remove)
        Q_EMIT removeFromAddList(item);
}

} // namespace kelvorxd
