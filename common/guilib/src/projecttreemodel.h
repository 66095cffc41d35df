// ProjectTreeModel: the object tree of the project pane. Seven fixed top-level rows: the
// project with its registered file lists as sections ("Project"), the engine's model-state
// report ("Model State"), its program settings ("Program Settings") and the watched model-state
// values ("Watch"), separated by blank rows. The engine branches are filled once (firstAdd) and
// then brought in line with each new report (updateTree), which announces only the rows that
// differ, so views keep their expansion and selection. A node shows at most 500 children: the
// rest, with their descendants, are kept in its overflow list (for a branch with more than 500
// top-level entries, in the branch row's).
//
// The file-list sections follow their lists' signals; the Model State and Project rows follow
// the engine's model-state notices and the main window's project signals (registerModel).
#pragma once

#include "guilib/src/projecttreeitem.h"

#include "kernel/interface/stateinfooutput.h"
#include "viewgrund/src/guimodule.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QStringList>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QMimeData;
class QTreeView;

namespace kelvor {
class FileListModel;
class IKernel;
} // namespace kelvor

namespace kelvorxd {

using kelvor::ProjectTreeItem;
using kelvor::StateInfoOutput;
using kelvor::TreeItems;

// What a refresh of an engine branch keeps for the next one (updateTree).
struct TreeRefreshMemo;

// Between a name and its value in every text of the tree.
extern const QString addAfterName;
// The help commands of the fixed branches and of the file-list sections.
extern const QString projHelp;
extern const QString modelHelp;
extern const QString progHelp;
extern const QString watchHelp;
extern const QString dataHelp;
extern const QString plotHelp;
extern const QString saveHelp;
// The drag format: a QDataStream (version 20) of strings back to back, without a count.
extern const QString treeMimeType;

class ProjectTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit ProjectTreeModel(QObject* parent = nullptr);
    ~ProjectTreeModel() override;

    // A node's text with the marks that stand for spaces in stored rows turned back to spaces.
    static QString unmarked(const QString& text);
    // Marks the main window's project modified; nothing without a main window.
    static void markProjectModified();

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    // Rows and columns change only through the operations below: each of these throws an
    // Exception named after itself.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool insertColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // The drag of one row: its command lines for the pane it is dropped on. None for several
    // indexes, for a row without commands, and for a path holding both kinds of quote.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    // The help command of a node ("help " and a page).
    QString getHelpFromItem(const ProjectTreeItem* node) const;
    // The strings of the node's drag, in order; empty for none.
    QStringList dragStrings(const ProjectTreeItem* node) const;
    // The project page's copy-view option, read by plot drags; true while no page sets it.
    static std::function<bool()> copyViewSource_;

    // The index's node; the root for an invalid index.
    ProjectTreeItem* getItem(const QModelIndex& index) const;
    // The column-0 index of a node; invalid for the root or null.
    QModelIndex indexOf(const ProjectTreeItem* node) const;
    // Announced structural changes. insertChild makes a child with as many columns as the
    // node; null when row is not 0..childCount().
    ProjectTreeItem* insertChild(ProjectTreeItem* node, int row);
    void removeChild(ProjectTreeItem* node, int row);
    void removeChildren(ProjectTreeItem* node);
    // Both columns of the node become text.
    void rename(ProjectTreeItem* node, int row, const QString& text);
    // Announces a change of the node's column 0.
    void announce(ProjectTreeItem* node);
    QModelIndexList childrenIndices(const QModelIndex& index) const;

    QModelIndex projectIndex() const { return indexOf(projectItem()); }
    QModelIndex modelIndex() const { return indexOf(modelItem()); }
    QModelIndex programIndex() const { return indexOf(programItem()); }
    ProjectTreeItem* rootItem() const { return rootItem_; }
    ProjectTreeItem* projectItem() const { return rootItem_->child(0); }
    ProjectTreeItem* modelItem() const { return rootItem_->child(2); }
    ProjectTreeItem* programItem() const { return rootItem_->child(4); }
    ProjectTreeItem* watchItem() const { return rootItem_->child(6); }

    // Makes the list a section of the Project row under the name, and connects its signals,
    // the engine's model-state notices and the main window's project signals to the tree.
    void registerModel(kelvor::FileListModel* model, const QString& name);
    // The list registered under the name (exact), or null; the name is recorded either way.
    kelvor::FileListModel* getFileListModel(const QString& name);
    // The list whose section holds the item, or null.
    kelvor::FileListModel* parentModel(const ProjectTreeItem* item) const;
    bool supportsRemoval(const ProjectTreeItem* item) const;
    const std::vector<kelvor::FileListModel*>& models() const { return models_; }

    // Orders the node's children by name (letter case ignored), or back in entry order; each
    // only when the node is in the other order. Children are made anew (their children and
    // overflow lists go).
    void sortAlpha(ProjectTreeItem* node);
    void sortOrder(ProjectTreeItem* node);
    // Outline loaders: a line per node, its depth the number of leading blanks, its columns
    // the tab-separated fields. The alphabetical form files each line at its place by name
    // below the nodes of the same names.
    void setupModelData(const QStringList& lines, ProjectTreeItem* parent);
    void setupModelDataAlpha(const QStringList& lines, ProjectTreeItem* parent);

    // The periodic refresh with the branches the page shows (model state, program settings,
    // watch): fills empty branches at once; refreshes filled ones after a notice, or every
    // tenth call while the engine cycles. The first answer is whether the refresh ran; the
    // second is always false.
    std::pair<bool, bool> onPeriodicUpdate(bool model, bool project, bool doWatch,
                                           QTreeView* widget);

    TreeItems& items() { return items_; }
    TreeItems& progItems() { return progItems_; }
    TreeItems& watchItems() { return watchItems_; }
    StateInfoOutput& watch() { return watch_; }
    // The memo that updateTree keeps for the entry list between refreshes; null for none.
    std::unique_ptr<TreeRefreshMemo>& refreshMemo(const TreeItems& entries);
    kelvor::IKernel* kernel() const { return kernel_; }
    void setKernel(kelvor::IKernel* kernel) { kernel_ = kernel; }
    bool changed() const { return changed_; }
    void changed(bool changed) { changed_ = changed; }
    bool pause() const { return pause_; }
    void pause(bool pause) { pause_ = pause; }
    bool restore() const { return restore_; }
    void restore(bool restore) { restore_ = restore; }
    bool expandWatch() const { return expandWatch_; }
    void expandWatch(bool expand) { expandWatch_ = expand; }
    double getScale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }
    double scale() const { return scale_; }

public Q_SLOTS:
    // A command ran or a script symbol changed: the next periodic call refreshes.
    void onListenNotice();

Q_SIGNALS:
    void doResolveExpanded();
    void clearSelection();

private:
    // The handlers of a registered list, of the engine's notices and of the main window.
    void onFileAdded(kelvor::FileListModel* list, const QString& path);
    void onFileRemoved(kelvor::FileListModel* list, const QString& path);
    void onFileModified(kelvor::FileListModel* list, const QString& path);
    void onFileNoLongerModified(kelvor::FileListModel* list, const QString& path);
    void onCleared(kelvor::FileListModel* list);
    void onFileRenamed(kelvor::FileListModel* list, const QString& oldPath, const QString& newPath);
    void onSaveModelState(const QString& path);
    void onRestoreModelStateStart();
    void onRestoreModelStateEnd(const QString& path);
    void onResetModelState();
    void onRestoreProjectComplete();
    void onResetProjectComplete();
    void onCreateNewProject();

    ProjectTreeItem* sectionOf(const kelvor::FileListModel* list) const;
    ProjectTreeItem* savedStatesSection() const;
    void setProjectRow();
    void setModelStateRow(const QString& text);
    QFont fontOf(const ProjectTreeItem* node) const;
    // Re-enters the recorded children in the order of the map's keys.
    template <typename Map>
    void reinsert(ProjectTreeItem* node, const Map& records);

    TreeItems items_;
    TreeItems progItems_;
    TreeItems watchItems_;
    StateInfoOutput watch_;
    std::vector<kelvor::FileListModel*> models_;
    ProjectTreeItem* rootItem_;
    kelvor::IKernel* kernel_ = nullptr;
    bool changed_ = false;
    int curCycCnt_ = 0;
    int updateCycCnt_ = 10;
    bool pause_ = false;
    bool restore_ = false;
    bool expandWatch_ = false;
    std::map<QString, kelvor::FileListModel*> fileStorage_;
    std::map<const TreeItems*, std::unique_ptr<TreeRefreshMemo>> memos_;
    double scale_ = 1.0;
};

// Fills the branch below section from the report, appending rows; its entry list (by section:
// progItems_, watchItems_, else items_) is emptied first with clearItems.
void firstAdd(ProjectTreeModel* treeModel, ProjectTreeItem* section,
              const StateInfoOutput& report, bool clearItems);
// Brings the filled branch below section in line with the report; entries is its entry list.
void updateTree(ProjectTreeModel* treeModel, ProjectTreeItem* section,
                const StateInfoOutput& report, QTreeView* widget, TreeItems& entries);
// Each watched key takes the report's list, "Not Present" when the report lacks it.
void updateWatch(const StateInfoOutput& report, StateInfoOutput& watch);
// The next leaf in depth-first order, or null.
ProjectTreeItem* nextLeaf(ProjectTreeItem* node);
// Collapses the node's row and every row below it in the view (nothing without a view).
void collapseAllChildren(ProjectTreeModel* treeModel, ProjectTreeItem* node, QTreeView* widget);

} // namespace kelvorxd
