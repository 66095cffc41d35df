// The object tree's view: clicks, zoom, help, watches and the context menu with its actions.
#include "guilib/src/projecttreewidget.h"

#include "guilib/src/editormodule.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/moduleservices.h"
#include "guilib/src/projectsaveheader.h"
#include "guilib/src/projecttreemodel.h"
#include "guilib/src/saveinfowidget.h"
#include "guilib/src/searchoverflowwidget.h"

#include "base/src/baseexception.h"
#include "guiengine/src/claimprogram.h"
#include "guiengine/src/guikernelinput.h"
#include "kernel/interface/ikernel.h"
#include "kernel/interface/iparse.h"
#include "kernel/interface/iprogram.h"
#include "shared/src/archive.h"
#include "shared/src/file.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/filelistmodel.h"
#include "viewgrund/src/guibase.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/kelvorfiledialog.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <memory>

namespace kelvorxd {

using kelvor::FileListModel;
using kelvor::ProjectTreeItem;

// When set, plotInWorkspace asks this function for the focused tile and does not consult the main
// window.
std::function<QWidget*()> ProjectTreeWidget::focusTileSource_;
// When set, it receives the program and its arguments in place of QProcess::startDetached.
std::function<bool(const QString&, const QStringList&)> ProjectTreeWidget::startDetached_;
// When set, it gets the filled overflow dialog in place of the modal exec(); the choice is read
// from dialog.out() either way.
std::function<void(SearchOverflowWidget*)> ProjectTreeWidget::overflowRunner_;

namespace {

// A row counts as carrying a value when its first column contains the separator between name and
// value. watchKeys relies on this to leave out pure grouping rows, which have nothing to watch.
bool hasValue(const ProjectTreeItem* node)
{
    return node->data(0).toString().contains(addAfterName);
}

// A main-window project command; nothing without a main window.
void windowCommand(bool (KelvorMainWindow::*command)())
{
    if (KelvorMainWindow* window = KelvorMainWindow::instance())
        (window->*command)();
}

void showHelp(const QString& help)
{
    // The help text has the form "help " and a page, so dropping five characters leaves the page.
    // Without an application object the request is ignored.
    if (kelvor::Application* app = kelvor::Application::global_)
        app->showContextHelp(help.mid(5), QString(), QString());
}

QAction* addBold(QMenu* menu, const QString& text)
{
    QAction* action = menu->addAction(text);
    QFont font = menu->font();
    // Weight 75 is bold on Qt 5's font scale. Starting from the menu's own font keeps family and
    // size equal to the neighbouring entries.
    font.setWeight(75);
    action->setFont(font);
    return action;
}

} // namespace

// The first click of a double click also arrives as clicked, so both handlers see it. They divide
// the work by overflow: onClicked handles rows that have one, and the watch branch of
// onDoubleClicked leaves those rows out.
ProjectTreeWidget::ProjectTreeWidget(ProjectTreeModel* model, QWidget* parent)
    : QTreeView(parent), model_(model)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setContentsMargins(0, 0, 0, 0);
    setStyleSheet(QStringLiteral("QFrame { border: 0; }"));
    setModel(model);
    setHeaderHidden(true);
    setDragEnabled(true);
    connect(this, &QTreeView::clicked, this, &ProjectTreeWidget::onClicked);
    connect(this, &QTreeView::doubleClicked, this, &ProjectTreeWidget::onDoubleClicked);
}

ProjectTreeWidget::~ProjectTreeWidget() = default;

// Builds the watch keys of a node: the names from below the section down to a row, joined by
// blanks. Rows without a value give no key, and the deepest key comes first. For the path "a b"
// (no value), "c" (value), "d" (value) the result is "a|#|b c d", then "a|#|b c". A null node, or
// one outside the section, gives an empty list.
QStringList ProjectTreeWidget::watchKeys(const ProjectTreeItem* node, const ProjectTreeItem* section)
{
    QStringList out;
    if (!node || !node->isBelow(section))
        return out;
    // The names on the path from the section's child down to each node.
    QVector<const ProjectTreeItem*> chain;
    // The walk goes upward, so prepending puts the section's child first. The section itself stays
    // out, which gives a row below Model State and its counterpart below Watch the same key.
    for (const ProjectTreeItem* p = node; p && p != section; p = p->parent())
        chain.prepend(p);
    QStringList pieces;
    QStringList keys;
    for (const ProjectTreeItem* p : chain) {
        // Blanks inside a name are replaced because a plain blank separates the levels of a key.
        // Each pass extends the previous path, so keys[i] belongs to chain[i].
        pieces << p->name().replace(QLatin1Char(' '), QStringLiteral("|#|"));
        keys << pieces.join(QLatin1Char(' '));
    }
    // Going backwards puts the node's own key ahead of its ancestors' keys; watch() and
    // searchOverflow() both use the first entry as the row's key.
    for (int i = chain.size() - 1; i >= 0; --i)
        if (hasValue(chain[i]))
            out << keys[i];
    return out;
}

// Adds or removes the watches of one row, depending on doWatch. Keys to add are derived from the
// Model State branch, keys to remove from the Watch branch. Only the watch list changes here;
// callers set the model's changed flag afterwards, once for a whole selection.
void ProjectTreeWidget::watch(ProjectTreeItem* item, bool doWatch)
{
    const QStringList keys =
        watchKeys(item, doWatch ? model_->modelItem() : model_->watchItem());
    StateInfoOutput& watched = model_->watch();
    if (doWatch) {
        // A key already watched keeps its list, so its value is not blanked. New keys start with
        // an empty list, which updateWatch fills from a report, and they request that the Watch
        // branch be expanded.
        for (const QString& key : keys)
            if (!watched.contains(key)) {
                watched[key] = QStringList();
                model_->expandWatch(true);
            }
        return;
    }
    if (keys.isEmpty())
        return;
    // The row's own key goes unconditionally. Its ancestors' keys may still serve other watched
    // rows, so they are checked one by one below.
    watched.remove(keys.first());
    // An ancestor key goes once no other key starts with it. The count includes the key itself,
    // hence the limit of 1. With "A", "A B" and "A C" watched, removing "A B" leaves a count of 2
    // for "A", which stays; removing "A C" then leaves 1, and "A" goes too.
    for (int i = 1; i < keys.size(); ++i) {
        int count = 0;
        for (const QString& k : watched.keys())
            if (k.startsWith(keys[i]))
                ++count;
        if (count <= 1)
            watched.remove(keys[i]);
    }
}

// Collects the watch keys of the leaves below item by recursion. Inner rows with a value are
// covered as well, because watchKeys returns the ancestors of each leaf. The set absorbs the
// ancestor keys that sibling leaves share. An item without children adds nothing.
void populatetWatchList(ProjectTreeItem* item, std::set<QString>& list, ProjectTreeItem* watchItem)
{
    for (int r = 0; r < item->childCount(); ++r) {
        ProjectTreeItem* child = item->child(r);
        if (child->childCount() > 0) {
            populatetWatchList(child, list, watchItem);
            continue;
        }
        for (const QString& key : ProjectTreeWidget::watchKeys(child, watchItem))
            list.insert(key);
    }
}

// Lets the user pick watches from the rows a node shows together with those kept in its overflow
// list. The names are offered relative to the base key and get it back when they are chosen. The
// dialog's choice goes straight into the watch list.
void ProjectTreeWidget::searchOverflow(ProjectTreeItem* item)
{
    if (!item)
        return;
    QStringList keys = watchKeys(item, model_->modelItem());
    const QString base = keys.value(0);
    // An overflow of a branch row holds whole paths.
    const int cut = base.isEmpty() ? 0 : int(base.size()) + 1;
    std::vector<QString> names;
    // An overflow entry begins with its full key. With the base "A B" the cut is 4, the base and
    // one blank, so "A B C" is offered as "C". With an empty base the cut is 0 and the whole path
    // is kept.
    for (const QStringList& entry : item->overflow())
        names.push_back(entry.value(0).mid(cut));
    // The visible children join the list, with their blanks marked as in the keys, so that a
    // chosen name can be appended to the base unchanged.
    for (int r = 0; r < item->childCount(); ++r)
        names.push_back(item->child(r)->name().replace(QLatin1Char(' '), QStringLiteral("|#|")));
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    SearchOverflowWidget dialog(item, base, names, nullptr);
    dialog.results()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (overflowRunner_)
        overflowRunner_(&dialog);
    else
        dialog.exec();
    // An empty choice leaves the watch list and the changed flag as they were.
    if (dialog.out().empty())
        return;
    // The chosen names are added to the keys found at the start, so the rows with values on the
    // way down are watched along with them.
    for (const QString& name : dialog.out())
        keys << (base.isEmpty() ? name : base + QLatin1Char(' ') + name);
    // Unlike in watch(), keys already present are also reset to an empty list; the values come
    // back with the refresh that the changed flag asks for.
    for (const QString& key : keys)
        model_->watch()[key] = QStringList();
    model_->changed(true);
}

// Expands the item and everything below it, parents before children. It does nothing without a
// view or an item. For the root, whose index is invalid, the first call has no effect, but the
// recursion still reaches the rows below.
void expandAllChildren(ProjectTreeModel* model, ProjectTreeItem* item, ProjectTreeWidget* ntv)
{
    if (!ntv || !item)
        return;
    ntv->expand(model->indexOf(item));
    for (int r = 0; r < item->childCount(); ++r)
        expandAllChildren(model, item->child(r), ntv);
}

void ProjectTreeWidget::expandBelow(ProjectTreeItem* item, bool expand)
{
    if (expand)
        expandAllChildren(model_, item, this);
    else
        collapseAllChildren(model_, item, this);
}

// Shows the help page of the current row. keyPressEvent does not call this; it merely logs the F1
// key.
void ProjectTreeWidget::processF1()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !current.internalPointer())
        return;
    showHelp(model_->getHelpFromItem(model_->getItem(current)));
}

// A plain click acts only on rows with an overflow list, where it opens the filter dialog. Other
// rows are left to the view's normal selection.
void ProjectTreeWidget::onClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    ProjectTreeItem* item = model_->getItem(index);
    if (!item->overflow().isEmpty())
        searchOverflow(item);
}

// Opens a file row through its list, or starts watching a leaf of the Model State branch. The
// doubleClick_ flag switches both off.
void ProjectTreeWidget::onDoubleClicked(const QModelIndex& index)
{
    if (!doubleClick_ || !index.isValid())
        return;
    ProjectTreeItem* item = model_->getItem(index);
    const QString path = item->data(1).toString();
    // For file rows the second column holds the path. The list merely gets the request as a
    // signal; opening the file is up to whoever is connected to it.
    if (FileListModel* list = model_->parentModel(item)) {
        clearSelection();
        Q_EMIT list->openRequested(path);
        return;
    }
    // Just value leaves qualify: a row with children is a group, and a row with an overflow list
    // has already been handled by the click.
    if (!path.isEmpty() && item->childCount() == 0 && item->isBelow(model_->modelItem()) &&
        item->overflow().isEmpty()) {
        watch(item, true);
        clearSelection();
        model_->changed(true);
    }
}

void ProjectTreeWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        const QModelIndex current = currentIndex();
        if (current.isValid()) {
            const ProjectTreeItem* item = model_->getItem(current);
            if (!item->isBelow(model_->projectItem()) && item != model_->projectItem()) {
                QStringList names;
                // The loop ends at the top-level row, whose parent is the root and has no parent
                // itself. For "B" below "A" below "Model State" the log shows "A B"; for a
                // top-level row the list of names is empty.
                for (const ProjectTreeItem* p = item; p && p->parent() && p->parent()->parent();
                     p = p->parent())
                    names.prepend(p->name());
                qDebug() << "F1 on" << names.join(QLatin1Char(' '));
            }
        }
    }
    // The key is passed on in every case, F1 included, so the view's own keyboard navigation keeps
    // working.
    QTreeView::keyPressEvent(event);
}

void ProjectTreeWidget::wheelEvent(QWheelEvent* event)
{
    // The comparison is exact: Ctrl together with another modifier scrolls like a plain wheel
    // turn.
    if (event->modifiers() != Qt::ControlModifier) {
        QTreeView::wheelEvent(event);
        return;
    }
    // Each wheel event multiplies the scale, so steps are proportional to the current size. One
    // step up and one down give 1.0 * 1.1 * 0.9 = 0.99, not exactly the starting value.
    model_->setScale(model_->getScale() * (event->angleDelta().y() > 0 ? 1.1 : 0.9));
    // Hiding and showing a row makes the view ask every row for its size again.
    setRowHidden(0, QModelIndex(), true);
    viewport()->update();
    setRowHidden(0, QModelIndex(), false);
    event->accept();
}

void ProjectTreeWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu is owned here and deleted on return. Null means that the current selection offers
    // no menu.
    std::unique_ptr<QMenu> menu(buildContextMenu(event->globalPos()));
    if (!menu)
        return;
    // exec() runs its own event loop, so timers and tree refreshes go on while the menu is open.
    // The flag marks that period.
    menuOpen_ = true;
    menu->exec(event->globalPos());
    menuOpen_ = false;
    event->accept();
}

// Builds the menu for the current row without showing it; the caller owns the result. Null comes
// back when there is no current row or when several selected rows have different parents. The
// entries depend on the row's branch, on whether it has children or an overflow list, and on how
// many rows are selected.
QMenu* ProjectTreeWidget::buildContextMenu(const QPoint& pos)
{
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes()
                                                      : QModelIndexList();
    if (selected.size() > 1) {
        const ProjectTreeItem* parent = model_->getItem(selected.first())->parent();
        for (const QModelIndex& i : selected)
            if (model_->getItem(i)->parent() != parent)
                return nullptr;
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !current.internalPointer())
        return nullptr;
    ProjectTreeItem* item = model_->getItem(current);
    const int count = int(selected.size());
    // Qt adjusts persistent indexes when rows are inserted or removed and makes them invalid when
    // their row goes. Item pointers kept across the open menu would give no such signal.
    QList<QPersistentModelIndex> rows;
    for (const QModelIndex& i : selected)
        rows << QPersistentModelIndex(i);
    const QPersistentModelIndex at(current);
    // Every entry looks its entry up again: a refresh may have removed it meanwhile.
    QPointer<ProjectTreeWidget> self(this);
    const auto itemAt = [self](const QPersistentModelIndex& i) -> ProjectTreeItem* {
        if (!self || !i.isValid())
            return nullptr;
        return self->model_->getItem(i);
    };

    auto* menu = new QMenu(this);
    menu->setStyleSheet(QStringLiteral("QMenu::item:selected { background-color: #3d8cca; }"));
    ProjectTreeItem* watchRow = model_->watchItem();
    if (item->childCount() > 0) {
        connect(menu->addAction(QStringLiteral("Collapse All")), &QAction::triggered, this,
                [this, at, itemAt] {
                    if (ProjectTreeItem* i = itemAt(at))
                        collapseAllChildren(model_, i, this);
                });
        connect(menu->addAction(QStringLiteral("Expand All")), &QAction::triggered, this,
                [this, at, itemAt] {
                    if (ProjectTreeItem* i = itemAt(at))
                        expandAllChildren(model_, i, this);
                });
        if (item == watchRow) {
            // Clear empties the watch list and leaves the tree alone; the rows follow with the
            // refresh that the changed flag requests.
            connect(menu->addAction(QStringLiteral("Clear")), &QAction::triggered, this, [this] {
                model_->watch().clear();
                model_->changed(true);
            });
        } else if (item->isBelow(watchRow)) {
            connect(menu->addAction(QStringLiteral("Clear")), &QAction::triggered, this,
                    [this, at, itemAt] {
                        ProjectTreeItem* i = itemAt(at);
                        if (!i)
                            return;
                        // The keys are gathered from the tree first and then taken out of the
                        // watch list, so the rows being walked are not affected by the removal.
                        std::set<QString> keys;
                        populatetWatchList(i, keys, model_->watchItem());
                        for (const QString& k : keys)
                            model_->watch().remove(k);
                        model_->changed(true);
                    });
        }
    } else {
        if (!item->overflow().isEmpty())
            connect(menu->addAction(QStringLiteral("Filter for Watch")), &QAction::triggered, this,
                    [this, at, itemAt] {
                        if (ProjectTreeItem* i = itemAt(at))
                            searchOverflow(i);
                    });
        if (item->isBelow(model_->modelItem()) && item->overflow().isEmpty()) {
            // The watch applies to every selected row that still exists when the entry is
            // triggered, and the changed flag is set once at the end.
            connect(addBold(menu, QStringLiteral("Watch")), &QAction::triggered, this,
                    [this, rows, itemAt] {
                        for (const QPersistentModelIndex& r : rows)
                            if (ProjectTreeItem* i = itemAt(r))
                                watch(i, true);
                        model_->changed(true);
                    });
            if (count == 1) {
                const ProjectTreeItem* first = model_->getItem(selected.first());
                // The columns from the second on may hold commands, told apart by their first
                // word. They are offered for a single selected row, since each entry runs one
                // row's command.
                for (int c = 1; c < first->dataCount(); ++c) {
                    const QString text = first->data(c).toString();
                    if (text.startsWith(QLatin1String("workspace"))) {
                        // The marks are turned back before cutting, so the separator after the
                        // first word is one character: "workspace " is 10 long. "workspace plot
                        // item x" gives "plot item x", the form that plotInWorkspace rewrites.
                        // Other workspace commands get no entry.
                        const QString rest = ProjectTreeModel::unmarked(text).mid(10);
                        if (rest.startsWith(QLatin1String("plot item ")))
                            connect(menu->addAction(QStringLiteral("Plot in Workspace")),
                                    &QAction::triggered, this, [rest] { plotInWorkspace(rest); });
                    } else if (text.startsWith(QLatin1String("console"))) {
                        // "console " is 8 characters long; what follows is pushed to the engine as
                        // a command.
                        const QString rest = ProjectTreeModel::unmarked(text).mid(8);
                        connect(menu->addAction(QStringLiteral("List in Console")),
                                &QAction::triggered, this,
                                [rest] { GuiKernelInput::pushCommand(rest, true, nullptr, nullptr, 0); });
                    }
                }
            }
        } else if (item->isBelow(watchRow)) {
            connect(menu->addAction(QStringLiteral("Remove Watch")), &QAction::triggered, this,
                    [this, rows, itemAt] {
                        for (const QPersistentModelIndex& r : rows)
                            if (ProjectTreeItem* i = itemAt(r))
                                watch(i, false);
                        model_->changed(true);
                    });
        }
    }
    // An integer in the second column marks a row that can be sorted, where file rows hold a path.
    // The three tests exclude each other, so a row gets at most one of these groups.
    if (item->data(1).type() == QVariant::Int)
        addSectionEntries(menu, item);
    else if (model_->parentModel(item))
        addFileListEntries(menu, item, count, rows, pos);
    else if (item == model_->projectItem())
        addProjectEntries(menu, item);
    if (count == 1)
        connect(menu->addAction(QStringLiteral("Help (F1)")), &QAction::triggered, this,
                [this, at, itemAt] {
                    if (ProjectTreeItem* i = itemAt(at))
                        showHelp(model_->getHelpFromItem(i));
                });
    return menu;
}

namespace {

// The list registered under key; throws the error when there is none.
FileListModel* registeredList(ProjectTreeModel* model, const char* key, const char* error)
{
    FileListModel* list = model->getFileListModel(QString::fromLatin1(key));
    if (!list)
        throw Exception(error);
    return list;
}

// Asks for one file and either opens (restores) it through the list or adds it to the list.
void fileFromDialog(ProjectTreeModel* model, const QString& caption, const QString& filter,
                    const char* key, const char* error, bool add)
{
    const QString file = kelvor::KelvorFileDialog::getOpenFileName(
        kelvor::Application::getCenterWidget(), caption, kelvor::getCurrentDirectory(), filter);
    // A cancelled dialog returns an empty name. Leaving before the list is looked up means that
    // cancelling cannot raise the error about an unregistered list.
    if (file.isEmpty())
        return;
    FileListModel* list = registeredList(model, key, error);
    if (add)
        list->addFile(file);
    else
        Q_EMIT list->openRequested(file);
}

void dataFileFromDialog(ProjectTreeModel* model, bool add)
{
    // This mask serves when no GUI kernel exists. Otherwise the kernel's masks are joined by
    // blanks, as Qt's filter syntax expects: "*.txt" and "*.dat" would give "Data Files (*.txt
    // *.dat)".
    QString masks = QStringLiteral("*.txt");
    if (GuiKernel* kernel = GuiKernel::instance())
        masks = kernel->getDataFileMasks().join(QLatin1Char(' '));
    fileFromDialog(model, QStringLiteral("Choose a data file to open"),
                   QStringLiteral("Data Files (") + masks + QLatin1Char(')'), "data files",
                   "No data filelistmodel", add);
}

// The two flags select one of four captions; results alone decides the file filter, the list and
// the error text. The engine's name in capitals fills the %1 of the caption.
void saveFileFromDialog(ProjectTreeModel* model, bool results, bool add)
{
    const QString engine = KelvorApplication::getEngineName().toUpper();
    const QString caption = results ? (add ? QStringLiteral("Choose a results file to add to %1")
                                           : QStringLiteral("Choose a results file to restore to %1"))
                                    : (add ? QStringLiteral("Choose a save file to add to %1")
                                           : QStringLiteral("Choose a save file to restore to %1"));
    const QString filter =
        results ? QStringLiteral("Results Files (*.result *.b3result *.b2result *.j3result "
                                 "*.j2result *.tmresult)")
                : QStringLiteral("Save Files (*.sav *.b3sav *.b2sav *.j3sav *.j2sav *.tmsav)");
    fileFromDialog(model, caption.arg(engine), filter, results ? "results files" : "save files",
                   results ? "No results filelistmodel" : "No save filelistmodel", add);
}

} // namespace

// Offers sorting for any row with an integer in its second column, and file actions for the
// sections directly below the Project row. Those sections are recognised by their displayed names,
// so renaming one in the tree also takes away its file entries.
void ProjectTreeWidget::addSectionEntries(QMenu* menu, ProjectTreeItem* item)
{
    // Sorting makes the children anew but keeps the section row itself, which this index follows
    // until the entry is triggered.
    const QPersistentModelIndex at(model_->indexOf(item));
    connect(menu->addAction(QStringLiteral("Sort Alphabetically")), &QAction::triggered, this,
            [this, at] {
                if (at.isValid())
                    model_->sortAlpha(model_->getItem(at));
            });
    connect(menu->addAction(QStringLiteral("Sort In Order Added")), &QAction::triggered, this,
            [this, at] {
                if (at.isValid())
                    model_->sortOrder(model_->getItem(at));
            });
    if (item->parent() != model_->projectItem())
        return;
    const QString name = item->data(0).toString();
    ProjectTreeModel* model = model_;
    if (name == QLatin1String("Data Files")) {
        menu->addSeparator();
        connect(menu->addAction(QStringLiteral("New ...")), &QAction::triggered, this, [] {
            if (EditorModule* editor = EditorModule::instance())
                editor->newDataFile(QString(), QString());
        });
        connect(menu->addAction(QStringLiteral("Open ...")), &QAction::triggered, this,
                [model] { dataFileFromDialog(model, false); });
        connect(menu->addAction(QStringLiteral("Add ...")), &QAction::triggered, this,
                [model] { dataFileFromDialog(model, true); });
    } else if (name == QLatin1String("Plots")) {
        menu->addSeparator();
        connect(menu->addAction(QStringLiteral("New ...")), &QAction::triggered, this, [] {
            // The name of the new plot is needed solely to satisfy the call, so it is dropped
            // afterwards.
            if (IPlotCommands* plots = IPlotCommands::global_) {
                QString created;
                plots->createAndName(&created);
            }
        });
    } else if (name == QLatin1String("Saved States") || name == QLatin1String("Results Files")) {
        const bool results = name == QLatin1String("Results Files");
        menu->addSeparator();
        connect(menu->addAction(QStringLiteral("Restore ...")), &QAction::triggered, this,
                [model, results] { saveFileFromDialog(model, results, false); });
        connect(menu->addAction(QStringLiteral("Add ...")), &QAction::triggered, this,
                [model, results] { saveFileFromDialog(model, results, true); });
    }
}

// Adds the entries that the file's list permits through its can... queries. Actions on one file
// come first and need a single row; removing and deleting also work on a multiple selection. Most
// actions are just signals of the list, so the file work happens in its receivers.
void ProjectTreeWidget::addFileListEntries(QMenu* menu, ProjectTreeItem* item, int selected,
                                           const QList<QPersistentModelIndex>& rows,
                                           const QPoint& pos)
{
    QPointer<FileListModel> list(model_->parentModel(item));
    const QString path = item->data(1).toString();
    const QPersistentModelIndex at(model_->indexOf(item));
    // The count may be 0 when the current row is not selected; the menu then acts on the current
    // row alone.
    const bool one = selected <= 1;
    QPointer<ProjectTreeWidget> self(this);
    // An entry of one file runs only while that file's row is still there.
    const auto onFile = [list, at](const std::function<void(FileListModel*)>& act) {
        return [list, at, act] {
            if (list && at.isValid())
                act(list);
        };
    };
    if (one && list->canCall()) {
        connect(addBold(menu, QStringLiteral("Open in Workspace")), &QAction::triggered, this,
                onFile([path](FileListModel* l) { Q_EMIT l->openRequested(path); }));
        // The command text is made before the page is saved, so a path that cannot be quoted ends
        // the action with the file on disk unchanged.
        connect(menu->addAction(QStringLiteral("Call")), &QAction::triggered, this,
                onFile([path](FileListModel*) {
                    // A path holding both kinds of quote throws: the error shows, nothing runs.
                    const QString command =
                        QStringLiteral("program call ") + kelvor::guibase::encodeInQuotes(path);
                    // Unsaved edits in the file's page are saved first (a failed save keeps
                    // the stale file from running).
                    if (EditorModule* editor = EditorModule::instance();
                        editor && !editor->saveBeforeRun(path))
                        return;
                    GuiKernelInput::pushCommand(command, true, nullptr, nullptr, 0);
                }));
    }
    if (one && list == model_->getFileListModel(QStringLiteral("plots")))
        connect(addBold(menu, QStringLiteral("Open in Workspace")), &QAction::triggered, this,
                onFile([path](FileListModel* l) { Q_EMIT l->openRequested(path); }));
    if (one && list->canRestore()) {
        // The section's text tells which registered list takes the restore request: "save files"
        // for Saved States, "results files" otherwise. If that list is not registered, the entry
        // does nothing.
        const bool saved = item->parent()->data(0).toString().contains(QLatin1String("Saved States"));
        ProjectTreeModel* model = model_;
        connect(addBold(menu, QStringLiteral("Restore")), &QAction::triggered, this,
                onFile([model, saved, path](FileListModel*) {
                    if (FileListModel* target = model->getFileListModel(
                            saved ? QStringLiteral("save files") : QStringLiteral("results files")))
                        Q_EMIT target->openRequested(path);
                }));
        connect(menu->addAction(QStringLiteral("Information ...")), &QAction::triggered, this,
                onFile([path, pos](FileListModel*) { showSaveFileInformation(path, pos); }));
    }
    if (one && list->canExplore())
        connect(menu->addAction(QStringLiteral("Show Containing Folder")), &QAction::triggered,
                this, onFile([path](FileListModel*) { showContainingFolder(path); }));
    if (one && list->canCompress()) {
        connect(menu->addAction(QStringLiteral("Compress")), &QAction::triggered, this,
                onFile([self, path](FileListModel* l) {
                    if (self)
                        self->clearSelection();
                    // The signal carries a list of paths, so the single file is wrapped in one.
                    Q_EMIT l->compressionRequested(QStringList{path});
                }));
        connect(menu->addAction(QStringLiteral("Decompress")), &QAction::triggered, this,
                onFile([self, path](FileListModel* l) {
                    if (self)
                        self->clearSelection();
                    Q_EMIT l->decompressionRequested(QStringList{path});
                }));
    }
    if (one && list->canRename())
        connect(menu->addAction(QStringLiteral("Rename")), &QAction::triggered, this,
                onFile([self, path](FileListModel* l) {
                    if (self)
                        self->clearSelection();
                    Q_EMIT l->renameRequested(path);
                }));
    // The paths of the rows selected when the menu opened, those still listed.
    const auto eachSelected = [self, rows, list](bool remove) {
        return [self, rows, list, remove] {
            if (!self || !list)
                return;
            // All paths are read before the first request goes out, because a removal can delete
            // rows and invalidate the indexes still to be read.
            QStringList paths;
            for (const QPersistentModelIndex& r : rows)
                if (r.isValid())
                    paths << self->model_->getItem(r)->data(1).toString();
            self->clearSelection();
            for (const QString& p : paths)
                if (remove)
                    Q_EMIT list->removeRequested(p);
                else
                    Q_EMIT list->deleteRequested(p);
            // One mark after the loop covers the whole selection.
            ProjectTreeModel::markProjectModified();
        };
    };
    if (list->canRemove())
        connect(menu->addAction(QStringLiteral("Remove From Project")), &QAction::triggered, this,
                eachSelected(true));
    if (list->canDelete())
        connect(menu->addAction(QStringLiteral("Delete")), &QAction::triggered, this,
                eachSelected(false));
}

void ProjectTreeWidget::addProjectEntries(QMenu* menu, ProjectTreeItem* item)
{
    menu->addSeparator();
    // The path follows a fixed prefix in the second column: "Project :  /work/a" splits into an
    // empty piece and "/work/a". Without the prefix, value(1) gives an empty string and no
    // out-of-range access occurs.
    const QString path = item->data(1).toString().split(QStringLiteral("Project :  ")).value(1);
    connect(menu->addAction(QStringLiteral("Show Containing Folder")), &QAction::triggered, this,
            [path] { showContainingFolder(path); });
    connect(menu->addAction(QStringLiteral("New ...")), &QAction::triggered, this,
            [] { windowCommand(&KelvorMainWindow::onFileNew); });
    connect(menu->addAction(QStringLiteral("Open ...")), &QAction::triggered, this,
            [] { windowCommand(&KelvorMainWindow::onFileOpen); });
    QMenu* recent = menu->addMenu(QStringLiteral("Recent"));
    QStringList recentPaths;
    // The recent projects are read once, while the menu is built; without a main window the
    // submenu stays empty. Each entry looks the window up again when it is triggered.
    if (KelvorMainWindow* window = KelvorMainWindow::instance())
        recentPaths = window->getRecentProjectsList();
    for (const QString& p : recentPaths)
        connect(recent->addAction(p), &QAction::triggered, this, [p] {
            if (KelvorMainWindow* window = KelvorMainWindow::instance())
                window->setAndRestoreLastProject(p);
        });
    connect(menu->addAction(QStringLiteral("Save")), &QAction::triggered, this,
            [] { windowCommand(&KelvorMainWindow::onFileSave); });
    connect(menu->addAction(QStringLiteral("Save As ...")), &QAction::triggered, this,
            [] { windowCommand(&KelvorMainWindow::onFileSaveAs); });
    connect(menu->addAction(QStringLiteral("Close")), &QAction::triggered, this,
            [] { windowCommand(&KelvorMainWindow::onFileClose); });
}

void ProjectTreeWidget::showContainingFolder(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QString relative =
        QDir::toNativeSeparators(kelvor::getCurrentDirectoryObject().relativeFilePath(folder));
    if (startDetached_)
        startDetached_(QStringLiteral("xdg-open"), {relative});
    else
        QProcess::startDetached(QStringLiteral("xdg-open"), {relative});
}

// Reads the header of a save file and shows it in a window of its own. A file that cannot be
// opened is passed over silently, whereas one whose header cannot be read raises an exception.
void ProjectTreeWidget::showSaveFileInformation(const QString& path, const QPoint& pos)
{
    const QFileInfo info(path);
    shared::FileRead file(IString(info.absoluteFilePath().toStdString()));
    if (!file.open())
        return;
    SaveInfoHeader header;
    {
        kelvor::Archive2 archive(file, kelvor::Archive2::State::Restore, kelvor::Archive2::Text,
                                 kelvor::Archive2::Save);
        try {
            // init() can fail by returning false or by throwing; both ways end in the same message
            // for the user.
            if (!archive.init())
                throw Exception("Header information cannot be retrieved.");
        } catch (const Exception&) {
            throw Exception("Header information cannot be retrieved.");
        }
        // The header is read after init() has succeeded, and cleanup() follows before the archive
        // goes out of scope.
        SaveInfoHeader::restoreHeader(archive, &header);
        archive.cleanup();
    }
    // Size and full path come from the file system. They are set after restoreHeader, so reading
    // the header cannot overwrite them.
    header.size_ = uint64_t(info.size());
    header.fullPath_ = info.absoluteFilePath();
    auto* window = new SaveInfoWidget(info.fileName(), header, nullptr);
    // The window appears 20 pixels right of and above the click: (100, 200) becomes (120, 180).
    // show() returns at once, so the tree stays usable.
    window->move(pos + QPoint(20, -20));
    window->show();
}

// Draws an item in the focused plot, or in a new one when no plot has the focus. The text has the
// form "plot item x"; the plot's name is worked into it before the engine parses it and the plot
// commands carry it out.
void ProjectTreeWidget::plotInWorkspace(const QString& text)
{
    QString name;
    QWidget* tile = nullptr;
    if (focusTileSource_)
        tile = focusTileSource_();
    else if (KelvorMainWindow* window = KelvorMainWindow::instance())
        tile = window->focusTile();
    if (tile)
        if (qobject_cast<kelvor::KelvorDockWidget*>(tile))
            name = tile->objectName();
    IPlotCommands* plots = IPlotCommands::global_;
    QString plot;
    // A tile named "Plot_abc" stands for the plot "abc". In other cases a plot is created, and the
    // action ends if that fails or is not possible.
    if (name.startsWith(QLatin1String("Plot_"))) {
        plot = name.mid(5);
    } else {
        if (!plots || !plots->createAndName(&plot))
            return;
    }
    QString command = text;
    // The plot's name goes in as a quoted argument: "plot item x" becomes "plot", the quoted name
    // and "item x". A name holding both kinds of quote makes encodeInQuotes throw before the
    // engine is claimed.
    command.replace(QStringLiteral("plot item "),
                    QStringLiteral("plot ") + kelvor::guibase::encodeInQuotes(plot) +
                        QStringLiteral(" item "));
    // The leading "plot " is dropped, because plotCommand expects the arguments that follow the
    // command word.
    command = command.mid(5);
    // The claim lasts until the function returns. The parse object is declared after it and is
    // therefore destroyed first, while the engine is still claimed.
    ClaimProgram claim(0xFFFFFFFF);
    if (!claim || !plots)
        return;
    // The lookup goes by interface name, so the string and the type in the cast have to stay in
    // step.
    auto* kernel = static_cast<kelvor::IKernel*>(
        claim->findInterface(QStringLiteral("N6kelvor7IKernelE")));
    if (!kernel)
        return;
    std::unique_ptr<kelvor::IParse> parse(kernel->createStackAndParse(command));
    if (!parse)
        return;
    // The project is asked to skip its next tree update only after the plot command has returned;
    // an early exit above leaves the refresh as it was.
    plots->plotCommand(*parse);
    if (IProjectGuiCommands* project = IProjectGuiCommands::global_)
        project->skipNextTreeUpdate();
}

} // namespace kelvorxd
