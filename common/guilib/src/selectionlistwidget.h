// SelectionListWidget: a multi-selection list whose presses tell whether they start a new
// selection, so a dialog with several lists can clear the others: Shift or Control + left
// press emits newSelection(); a plain left press emits singleSelection() unless the list is in
// multi-selection mode. The item a user double-clicks is deselected once the button is
// released, after the dialog has reacted to the double click.
//
// AddItemListWidget: the same with a "Remove" context menu over items.
#pragma once

#include <QtWidgets/QListWidget>

namespace kelvorxd {

class SelectionListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit SelectionListWidget(QWidget* parent);

Q_SIGNALS:
    void singleSelection();
    void newSelection();

public Q_SLOTS:
    // Kept for the dialogs' connections; it changes nothing.
    void updatePalette(bool on);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    const QAbstractItemView::SelectionMode selModeForThisDialog_ = QAbstractItemView::MultiSelection;
    // The item under the last left press (not owned); null between gestures.
    QListWidgetItem* clickedItem_ = nullptr;
    bool initialSelectionState_ = false;
    bool doubleClicked_ = false;
};

class AddItemListWidget : public SelectionListWidget {
    Q_OBJECT
public:
    explicit AddItemListWidget(QWidget* parent);

Q_SIGNALS:
    void removeFromAddList(QListWidgetItem* item);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

} // namespace kelvorxd
