/*
 * Shows a file list as a flat tree of rows and turns mouse actions into requests that the list
 * emits for its owner; nothing here opens, closes or deletes an entry itself. A double click emits
 * the open request directly. A right click first settles the selection, then builds a menu from
 * the selected paths and the list's capabilities. Most menu actions store a path as the list's
 * menu target before calling the matching menu operation, so the two steps must stay together.
 */
#include "viewgrund/src/filelistview.h"

#include "viewgrund/src/filelistmodel.h"

#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <memory>

namespace kelvor {

FileListView::FileListView(FileListModel* list, QWidget* parent) : QTreeView(parent), list_(list)
{
    setModel(list);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& at) {
        if (list_ && at.isValid())
            Q_EMIT list_->openRequested(list_->getPath(at.row()));
    });
}

// The selection model promises no row order, so the row numbers are sorted before the paths are
// read: rows picked as 5, then 2 give the paths of 2, then 5.
QStringList FileListView::selectedPaths() const
{
    QList<int> rowNumbers;
    if (selectionModel())
        for (const QModelIndex& at : selectionModel()->selectedRows())
            rowNumbers.append(at.row());
    std::sort(rowNumbers.begin(), rowNumbers.end());
    QStringList out;
    for (int row : rowNumbers)
        out.append(list_->getPath(row));
    return out;
}

QMenu* FileListView::buildContextMenu(QWidget* parent)
{
    const QStringList paths = selectedPaths();
    if (!list_ || paths.isEmpty())
        return nullptr;
    auto menu = std::make_unique<QMenu>(parent);
    FileListModel* list = list_;
    const bool one = paths.size() == 1;
    const QString first = paths.first();
    // Runs op once per selected path, with the path as the menu target.
    const auto each = [list, paths](void (FileListModel::*op)()) {
        return [list, paths, op] {
            for (const QString& p : paths) {
                list->setMenuTarget(p);
                (list->*op)();
            }
        };
    };
    const auto single = [list, first](auto op) {
        return [list, first, op] {
            list->setMenuTarget(first);
            op();
        };
    };
    // Actions that make sense for one entry only are left out for a multiple selection.
    if (one) {
        if (list->canRestore())
            menu->addAction(tr("Restore"), this, single([list] { list->openMenu(); }));
        else
            menu->addAction(tr("Open"), this, single([list] { list->openMenu(); }));
        if (list->canCall())
            if (auto* data = qobject_cast<FileListModel_DataFiles*>(list))
                menu->addAction(tr("Call"), this, single([data] { data->callMenu(); }));
    }
    // One Opened or Modified entry is enough to offer Close, which then runs for the whole
    // selection, closed entries included.
    bool anyOpen = false;
    for (const QString& p : paths) {
        const FileData::State s = list->getState(list->findRow(p));
        anyOpen = anyOpen || s == FileData::Opened || s == FileData::Modified;
    }
    if (anyOpen)
        menu->addAction(tr("Close"), this, each(&FileListModel::closeMenu));
    if (one && list->canRename())
        menu->addAction(tr("Rename"), this, single([list] { list->renameMenu(); }));
    // Unlike Close or Delete, these emit one request carrying all paths and leave the menu target
    // alone.
    if (list->canCompress()) {
        menu->addAction(tr("Compress"), this,
                        [list, paths] { Q_EMIT list->compressionRequested(paths); });
        menu->addAction(tr("Decompress"), this,
                        [list, paths] { Q_EMIT list->decompressionRequested(paths); });
    }
    if (one && list->canExplore())
        menu->addAction(tr("Show Containing Folder"), this,
                        single([list] { list->exploreMenu(); }));
    if (list->canRemove() || list->canDelete())
        menu->addSeparator();
    if (list->canRemove())
        menu->addAction(tr("Remove from List"), this, each(&FileListModel::removeMenu));
    if (list->canDelete())
        menu->addAction(tr("Delete"), this, each(&FileListModel::deleteMenu));
    return menu.release();
}

void FileListView::contextMenuEvent(QContextMenuEvent* event)
{
    // A click on an unselected row makes that row the whole selection; a click inside a multiple
    // selection keeps it.
    const QModelIndex at = indexAt(event->pos());
    if (at.isValid() && !selectionModel()->isRowSelected(at.row(), QModelIndex()))
        selectionModel()->select(at, QItemSelectionModel::ClearAndSelect |
                                         QItemSelectionModel::Rows);
    // The menu runs modally, so it can be destroyed as soon as exec returns.
    std::unique_ptr<QMenu> menu(buildContextMenu(this));
    if (menu)
        menu->exec(event->globalPos());
}

void FileListView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    Q_EMIT focusChanged();
}

void FileListView::focusOutEvent(QFocusEvent* event)
{
    QTreeView::focusOutEvent(event);
    Q_EMIT focusChanged();
}

void FileListView::selectionChanged(const QItemSelection& selected,
                                    const QItemSelection& deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    Q_EMIT selectedItemChanged();
}

} // namespace kelvor
