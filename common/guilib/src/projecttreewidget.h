// ProjectTreeWidget: the view of the object tree. A single click on an entry with an overflow
// list lets the user pick names of it to watch; a double click opens a file entry through its
// list or watches a model-state value; Control+wheel zooms the tree's font; F1 and the context
// menu's "Help (F1)" show an entry's help page. The context menu offers, by kind of entry, the
// expand and collapse entries, the watch entries, the plot and list commands of a model-state
// value, the file-list actions and the project file commands.
//
// While a context menu runs, menuOpen() is true, and the page's periodic refresh leaves the
// tree alone; every entry finds its entry again through a persistent index when it runs and
// does nothing when the entry is gone.
#pragma once

#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPointer>
#include <QtWidgets/QTreeView>

#include <functional>
#include <set>

class QMenu;

namespace kelvor {
class FileListModel;
class ProjectTreeItem;
} // namespace kelvor

namespace kelvorxd {

class ProjectTreeModel;
class SearchOverflowWidget;

class ProjectTreeWidget : public QTreeView {
    Q_OBJECT
public:
    ProjectTreeWidget(ProjectTreeModel* model, QWidget* parent);
    ~ProjectTreeWidget() override;

    ProjectTreeModel* treeModel() const { return model_; }
    bool doubleClick() const { return doubleClick_; }
    void doubleClick(bool on) { doubleClick_ = on; }
    bool menuOpen() const { return menuOpen_; }

    void processF1();
    void expandBelow(kelvor::ProjectTreeItem* item, bool expand);
    // Adds (true) or removes (false) the watch keys of the item.
    void watch(kelvor::ProjectTreeItem* item, bool doWatch);
    // Lets the user pick entries of the item's overflow list to watch.
    void searchOverflow(kelvor::ProjectTreeItem* item);

    // The context menu for the current index and selection, owned by the caller; null when no
    // menu is offered. pos is where it opens (Information windows open beside it).
    QMenu* buildContextMenu(const QPoint& pos);

    // The watch keys of node relative to section: the key of the node, then of each ancestor
    // below section, each only when that node shows a value.
    static QStringList watchKeys(const kelvor::ProjectTreeItem* node,
                                 const kelvor::ProjectTreeItem* section);

    // Test seams: the focused workspace tile (unset: the main window's focusTile()),
    // the detached start of a program, the modal run of the overflow dialog.
    static std::function<QWidget*()> focusTileSource_;
    static std::function<bool(const QString& program, const QStringList& arguments)> startDetached_;
    static std::function<void(SearchOverflowWidget* dialog)> overflowRunner_;

    // "Show Containing Folder": the folder of path, relative to the current directory, in the
    // desktop's file manager.
    static void showContainingFolder(const QString& path);
    // The Information window of a save or results file, beside pos.
    static void showSaveFileInformation(const QString& path, const QPoint& pos);
    // "Plot in Workspace" of a command text beginning "plot item ".
    static void plotInWorkspace(const QString& text);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void onClicked(const QModelIndex& index);
    void onDoubleClicked(const QModelIndex& index);
    void addFileListEntries(QMenu* menu, kelvor::ProjectTreeItem* item, int selected,
                            const QList<QPersistentModelIndex>& rows, const QPoint& pos);
    void addSectionEntries(QMenu* menu, kelvor::ProjectTreeItem* item);
    void addProjectEntries(QMenu* menu, kelvor::ProjectTreeItem* item);

    ProjectTreeModel* model_;
    bool doubleClick_ = true;
    bool menuOpen_ = false;
};

void expandAllChildren(ProjectTreeModel* model, kelvor::ProjectTreeItem* item, ProjectTreeWidget* ntv);
// Collects into list the watch keys of the leaves below item, relative to watchItem.
void populatetWatchList(kelvor::ProjectTreeItem* item, std::set<QString>& list,
                        kelvor::ProjectTreeItem* watchItem);

} // namespace kelvorxd
