// FileListView: a tree view of one project file list: a row per entry with its state icon, a
// double click asks to open the entry, and a context menu whose entries follow the list's
// capabilities and emit its requests for the selected entries.
#pragma once

#include <QtWidgets/QTreeView>

class QMenu;

namespace kelvor {

class FileListModel;

class FileListView : public QTreeView {
    Q_OBJECT
public:
    FileListView(FileListModel* list, QWidget* parent);

    FileListModel* list() const { return list_; }
    // The paths of the selected rows, in row order.
    QStringList selectedPaths() const;
    // The context menu for the current selection (the caller owns it); null when nothing is
    // selected.
    QMenu* buildContextMenu(QWidget* parent);

Q_SIGNALS:
    // The view gained or lost the keyboard focus; the selection changed.
    void focusChanged();
    void selectedItemChanged();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    FileListModel* list_;
};

} // namespace kelvor
