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

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    FileListModel* list_;
};

} // namespace kelvor
