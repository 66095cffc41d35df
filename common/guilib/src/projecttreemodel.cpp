// The object tree's model: rows and roles, the file-list sections and their handlers, the
// engine branches' fill and refresh.
#include "guilib/src/projecttreemodel.h"

#include "guilib/src/guikernel.h"
#include "guilib/src/infowidget.h"
#include "guilib/src/kelvormainwindow.h"

#include "base/src/baseexception.h"
#include "guiengine/src/claimprogram.h"
#include "guiengine/src/listen.h"
#include "kernel/interface/ikernel.h"
#include "kernel/interface/inoticemanager.h"
#include "kernel/interface/iprogram.h"
#include "utility/src/poll.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/filelistmodel.h"
#include "viewgrund/src/guibase.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QDataStream>
#include <QtCore/QHash>
#include <QtCore/QMimeData>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QTreeView>

#include <typeinfo>

namespace kelvorxd {

using kelvor::FileListModel;

// ProjectTreeItem::name() cuts the display text at this same separator, written out there a second
// time, and the entry keys of the engine branches are split at it too. A change here has to be
// made there as well.
const QString addAfterName = QStringLiteral(" :  ");
// page has to be a string literal, because the two literals are joined inside QStringLiteral at
// compile time. The text begins with "help", the beginning helpColumn looks for in a node's
// columns.
#define KELVOR_HELP_PAGE(page) \
    QStringLiteral("help common/docproject/source/manual/program_guide/mechanics/" page)
const QString projHelp = KELVOR_HELP_PAGE("configuration/objecttree_projectbranch.html");
const QString modelHelp = KELVOR_HELP_PAGE("configuration/objecttree_modelstatebranch.html");
const QString progHelp = KELVOR_HELP_PAGE("configuration/objecttree_programbranch.html");
const QString watchHelp = KELVOR_HELP_PAGE("configuration/objecttree_watchbranch.html");
const QString dataHelp = KELVOR_HELP_PAGE("datafiles/datafiles.html");
const QString plotHelp = KELVOR_HELP_PAGE("plotting/plotting.html");
const QString saveHelp = KELVOR_HELP_PAGE("savedstates/savedstates.html");
#undef KELVOR_HELP_PAGE
const QString treeMimeType = QStringLiteral("application/kelvor.suite.objects");

// While this is unset, dragStrings acts as if it had answered true and adds the copy-view mark.
std::function<bool()> ProjectTreeModel::copyViewSource_;

namespace {

// Report keys are split at blanks, so a blank inside one component is written as this mark and
// turned back by unmarked(). The key "Fuel|#|Rod Temp" has the two components "Fuel Rod" and
// "Temp".
const QString spaceMark = QStringLiteral("|#|");
const QString tooMany = QStringLiteral(" (Too many to list...)");
// savedStatesSection compares a section's text with this and onFileModified a list's name(), so it
// has to be exactly the name that list carries.
const QString savedStates = QStringLiteral("Saved States");
const QString modelStatePrefix = QStringLiteral("Model State :  ");
const QString projectPrefix = QStringLiteral("Project :  ");
// Positions count from 0, so 499 is the last child that gets a row and 500 the first that
// overflows.
constexpr int maxChildren = 500;

QString cleanTwice(const QString& path)
{
    return QDir::cleanPath(QDir::cleanPath(path));
}

// Column 0 is left out because it holds the display text, built from the name and list[0]. Missing
// columns are made, since a report's list may be longer than the node's present columns.
void setColumns(ProjectTreeItem* node, const QStringList& list)
{
    for (int c = 1; c < list.size(); ++c)
        node->setData(c, list[c], true);
}

} // namespace

// Lays out the seven top rows, blank ones between the named ones, and then looks up the engine. An
// early return leaves the rows in place without fetching kernel_, and onPeriodicUpdate does
// nothing while kernel_ is null.
ProjectTreeModel::ProjectTreeModel(QObject* parent)
    : QAbstractItemModel(parent),
      rootItem_(new ProjectTreeItem({QStringLiteral("Item"), QStringLiteral("Data")}))
{
    static const char* const rows[] = {"Project :  --", "", "Model State :  --", "",
                                       "Program Settings", "", "Watch"};
    for (int r = 0; r < 7; ++r) {
        ProjectTreeItem* node = insertChild(rootItem_, r);
        const QString text = QString::fromLatin1(rows[r]);
        if (!text.isEmpty()) {
            node->setData(0, text);
            node->setData(1, text);
        }
    }
    if (!kelvor::Application::global_ || !kelvor::Application::global_->useObjectTree())
        return;
    ClaimProgram claim(4294967295u);
    if (!claim)
        return;
    // static_cast checks nothing at run time, so the name asked for has to belong to the interface
    // it is cast to.
    kernel_ = static_cast<kelvor::IKernel*>(
        claim->findInterface(QStringLiteral("N6kelvor7IKernelE")));
    auto* notices = static_cast<kelvor::INoticeManager*>(
        claim->findInterface(QStringLiteral("N6kelvor14INoticeManagerE")));
    // Both notices lead to one slot that just sets a flag, so a burst of them costs a single
    // refresh.
    if (kernel_ && notices && Listen::global_) {
        Listen::global_->registerNotice(notices->getTAVISymbolNotice(), this, "onListenNotice");
        Listen::global_->registerNotice(notices->getCommandNotice(), this, "onListenNotice");
    }
}

// A row of the flattened report: its place below its parent and its entry (path, then the
// report's list).
struct TreeFlatRow {
    // The number of siblings before this row, counted from 0.
    int childPos;
    // The parent's index in the same row vector, lower than the row's own because parents are
    // stored first; -1 stands for the branch row.
    int parent;
    // The path comes first and shifts the report's list by one, so entry[1] is the value and
    // entry[2] the list's column 1.
    QStringList entry;
    QVector<QStringList> overflow;
};

// The last refresh of a branch without overflow lists whose entries matched its rows one for
// one: its rows, the report's keys and lists in order, and the row of each key. A report with
// the same keys whose lists differ only in their values then touches just the changed rows.
struct TreeRefreshMemo {
    std::vector<TreeFlatRow> rows;
    std::vector<std::pair<QString, QStringList>> keys;
    // keyRow[k] is the row of keys[k]. Path rows without a key of their own do not appear here:
    // the keys "a b" and "a c" make the rows a, a b, a c and keyRow {1, 2}.
    std::vector<int> keyRow;
};

// The memo is kept under the address of the entry list, so a branch has to pass the same TreeItems
// object at each refresh.
std::unique_ptr<TreeRefreshMemo>& ProjectTreeModel::refreshMemo(const TreeItems& entries)
{
    return memos_[&entries];
}

// Unregisters first, so that no notice is sent to a model whose nodes are going. Deleting the root
// deletes every node below it.
ProjectTreeModel::~ProjectTreeModel()
{
    if (Listen::global_)
        Listen::global_->unregister(this);
    delete rootItem_;
}

// --- rows and roles ---

QModelIndex ProjectTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // Children hang under column 0 alone, as is usual for Qt tree models. A row out of range makes
    // child() answer null, which gives the invalid index.
    if ((parent.isValid() && parent.column() != 0) || column < 0)
        return {};
    ProjectTreeItem* child = getItem(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex ProjectTreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    ProjectTreeItem* node = getItem(index);
    ProjectTreeItem* p = node->parent();
    // The root node is not shown and stands for the invalid index, so a top-level row has an
    // invalid parent.
    if (!p || p == rootItem_)
        return {};
    return createIndex(p->childNumber(), 0, p);
}

int ProjectTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return getItem(parent)->childCount();
}

int ProjectTreeModel::columnCount(const QModelIndex&) const
{
    // The view shows column 0 alone. The other columns reach the user through tool tips, help and
    // drags.
    return 1;
}

// An invalid index means the root, so callers can handle the top level without a special case.
ProjectTreeItem* ProjectTreeModel::getItem(const QModelIndex& index) const
{
    if (index.isValid())
        if (auto* node = static_cast<ProjectTreeItem*>(index.internalPointer()))
            return node;
    return rootItem_;
}

// Answers an invalid index for the root, which is what Qt's row signals take for the top level.
// The row is searched for among the siblings at each call.
QModelIndex ProjectTreeModel::indexOf(const ProjectTreeItem* node) const
{
    if (!node || node == rootItem_)
        return {};
    const int row = node->childNumber();
    if (row < 0)
        return {};
    return createIndex(row, 0, const_cast<ProjectTreeItem*>(node));
}

// The first test that fits decides: bold or top-level rows, then rows with an overflow list, then
// file rows by their section. Rows outside the Project branch leave with the plain font. For a
// file row the disk is asked whether the file exists, each time a view wants the font.
QFont ProjectTreeModel::fontOf(const ProjectTreeItem* node) const
{
    QFont font;
    // The size is cut to whole points: 9 points at a scale of 1.25 is 11.25 and becomes 11.
    if (scale_ != 1.0)
        font.setPointSize(int(font.pointSizeF() * scale_));
    if (node->showBold() || node->parent() == rootItem_) {
        font.setWeight(75);
        return font;
    }
    if (!node->overflow().isEmpty()) {
        font.setWeight(75);
        font.setUnderline(true);
        return font;
    }
    // A file row: the section is the Project row's child on the node's path.
    const ProjectTreeItem* section = nullptr;
    // The walk starts at the parent, so a section row itself finds no section here and keeps the
    // plain font.
    for (const ProjectTreeItem* p = node->parent(); p && p->parent(); p = p->parent())
        if (p->parent() == projectItem()) {
            section = p;
            break;
        }
    if (!section)
        return font;
    const QString sectionText = section->data(0).toString();
    auto* window = KelvorMainWindow::instance();
    // A plot is known by its name and not by a path, so it takes no part in the test for a missing
    // file.
    if (sectionText != QLatin1String("Plots")) {
        const QString path = QDir::toNativeSeparators(node->data(1).toString());
        const QFileInfo info(path);
        if (!info.exists() || !info.isFile()) {
            font.setStrikeOut(true);
        } else if (sectionText.contains(QLatin1String("Data"))) {
            const bool open = window && window->openedEditsProject().contains(path);
            font.setWeight(open ? 75 : 50);
        }
    } else {
        const bool shown =
            window && window->openedPlotsProject().contains(node->data(0).toString());
        font.setWeight(shown ? 75 : 50);
    }
    return font;
}

QVariant ProjectTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const ProjectTreeItem* node = getItem(index);
    switch (role) {
    case Qt::DisplayRole:
        return node->data(index.column());
    case Qt::ToolTipRole: {
        if (node->parent() == rootItem_)
            return node->data(1);
        if (!node->parent())
            return {};
        // An integer in column 1 is a section's place in models_, stored by registerModel, and no
        // text for the user. A text equal to the display text would merely repeat it.
        const QVariant data1 = node->data(1);
        if (data1.type() == QVariant::Int)
            return {};
        if (node->data(0) == data1)
            return {};
        return data1;
    }
    case Qt::FontRole:
        return fontOf(node);
    case Qt::ForegroundRole: {
        if (pause_) {
            // Greys the rows below the three engine branches but not the branch rows, as the walk
            // starts at the parent. While paused, rows with an overflow list do not get their
            // blue.
            for (const ProjectTreeItem* p = node->parent(); p; p = p->parent())
                if (p == modelItem() || p == programItem() || p == watchItem())
                    return QBrush(QColor(115, 115, 115));
            return QBrush();
        }
        if (!node->overflow().isEmpty())
            return QBrush(QColor(0, 0, 255));
        return {};
    }
    case Qt::SizeHintRole: {
        // At scale 1 the invalid answer leaves the size to the view's delegate.
        if (scale_ == 1.0)
            return {};
        const QFontMetrics metrics(fontOf(node));
        const QRect r = metrics.boundingRect(node->data(0).toString());
        // QRect::right() is left + width - 1, so the 1 has to be added back: a width of 40 from
        // left 0 has right 39 and gives 40 again.
        return QSize(r.right() - r.left() + 1, r.bottom() - r.top() + 1);
    }
    default:
        return {};
    }
}

bool ProjectTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole)
        return false;
    if (!getItem(index)->setData(index.column(), value))
        return false;
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant ProjectTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return rootItem_->data(section);
    return {};
}

bool ProjectTreeModel::setHeaderData(int section, Qt::Orientation orientation,
                                     const QVariant& value, int role)
{
    if (role != Qt::EditRole || orientation != Qt::Horizontal)
        return false;
    if (!rootItem_->setData(section, value))
        return false;
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}

// Rows are added through insertChild, which takes a node. This generic Qt call and its three
// neighbours below throw instead of answering false, so a view must not be set up to use them.
bool ProjectTreeModel::insertRows(int, int, const QModelIndex&)
{
    throw Exception("insertRows");
}

bool ProjectTreeModel::insertColumns(int, int, const QModelIndex&)
{
    throw Exception("insertColumns");
}

bool ProjectTreeModel::removeRows(int, int, const QModelIndex&)
{
    throw Exception("removeRows");
}

bool ProjectTreeModel::removeColumns(int, int, const QModelIndex&)
{
    throw Exception("removeColumns");
}

// Everything below the top rows can be dragged as far as the view is concerned; what the drag
// carries is settled in mimeData, which may still answer null.
Qt::ItemFlags ProjectTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = QAbstractItemModel::flags(index);
    if (getItem(index)->parent() != rootItem_)
        f |= Qt::ItemIsDragEnabled;
    return f;
}

// The node changes between beginInsertRows and endInsertRows, which keep the views and persistent
// indexes right; calling the node's own insertChild without them would leave a view with a wrong
// row count. The child gets as many columns as its parent has.
ProjectTreeItem* ProjectTreeModel::insertChild(ProjectTreeItem* node, int row)
{
    if (!node || row < 0 || row > node->childCount())
        return nullptr;
    beginInsertRows(indexOf(node), row, row);
    ProjectTreeItem* child = node->insertChild(row, node->dataCount());
    endInsertRows();
    return child;
}

// Deletes the child with its whole subtree. Entry lists that still point into it are not told, so
// the caller has to drop those entries, as updateTree does.
void ProjectTreeModel::removeChild(ProjectTreeItem* node, int row)
{
    if (!node || row < 0 || row >= node->childCount())
        return;
    beginRemoveRows(indexOf(node), row, row);
    node->removeChild(row);
    endRemoveRows();
}

void ProjectTreeModel::removeChildren(ProjectTreeItem* node)
{
    // Without children the last row passed to beginRemoveRows would be -1, which is no valid
    // range.
    if (!node || node->childCount() == 0)
        return;
    beginRemoveRows(indexOf(node), 0, node->childCount() - 1);
    node->removeChildren(0, node->childCount());
    endRemoveRows();
}

// row goes into the index unchecked, so it has to be the node's present row.
void ProjectTreeModel::rename(ProjectTreeItem* node, int row, const QString& text)
{
    if (!node)
        return;
    node->setData(0, text);
    node->setData(1, text);
    const QModelIndex i = createIndex(row, 0, node);
    Q_EMIT dataChanged(i, i);
}

// The root, and a node its parent does not hold, have no valid index and send no signal.
void ProjectTreeModel::announce(ProjectTreeItem* node)
{
    const QModelIndex i = indexOf(node);
    if (i.isValid())
        Q_EMIT dataChanged(i, i);
}

QModelIndexList ProjectTreeModel::childrenIndices(const QModelIndex& index) const
{
    QModelIndexList out;
    const ProjectTreeItem* node = getItem(index);
    for (int r = 0; r < node->childCount(); ++r)
        out << createIndex(r, 0, node->child(r));
    return out;
}

// --- help and drags ---

namespace {

// The first of the node's columns 1 onward that begins with "help", "|#|" read as a blank.
QString helpColumn(const ProjectTreeItem* node)
{
    // Column 0 is display text, so a node whose name begins with "help" is not taken for a
    // reference.
    for (int c = 1; c < node->dataCount(); ++c) {
        const QString text = node->data(c).toString();
        if (text.startsWith(QLatin1String("help")))
            return ProjectTreeModel::unmarked(text);
    }
    return {};
}

// Column 1 of the inline-help entry an index names.
QString helpReference(const QModelIndex& index, const QAbstractItemModel* model)
{
    // The index of a HelpTreeModel carries a HelpTreeItem that can be read directly. Another
    // model's internal pointer may be anything, so there the entry is read through the index. In
    // both cases an invalid index stands for the first entry.
    if (qobject_cast<const HelpTreeModel*>(model)) {
        const QModelIndex first = index.isValid() ? index : model->index(0, 0);
        if (!first.isValid() || !first.internalPointer())
            return {};
        return static_cast<const HelpTreeItem*>(first.internalPointer())->data(1);
    }
    const QModelIndex column1 = index.isValid() ? index.sibling(index.row(), 1) : model->index(0, 1);
    return column1.data().toString();
}

} // namespace

// Goes from the particular to the general: fixed pages for the known rows and their direct
// children, the node's own help column, a match of its path in the inline help, the help column of
// the nearest ancestor, and at last the front page. A node that has passed the first two and lies
// in none of the engine branches gets the front page.
QString ProjectTreeModel::getHelpFromItem(const ProjectTreeItem* node) const
{
    if (!node)
        return {};
    if (node == projectItem())
        return projHelp;
    if (node == modelItem())
        return modelHelp;
    if (node == watchItem())
        return watchHelp;
    const QString text = node->data(0).toString();
    if (text.startsWith(QLatin1String("Data Files")))
        return dataHelp;
    if (text.startsWith(QLatin1String("Plots")))
        return plotHelp;
    if (text.startsWith(QLatin1String("Saved States")) || text.startsWith(QLatin1String("Results Files")))
        return saveHelp;
    if (text.startsWith(QLatin1String("Program Settings")))
        return progHelp;
    if (const ProjectTreeItem* parent = node->parent()) {
        const QString up = parent->data(0).toString();
        if (up.startsWith(QLatin1String("Saved States")))
            return saveHelp;
        if (up.startsWith(QLatin1String("Plots")))
            return plotHelp;
        if (up.startsWith(QLatin1String("Data Files")))
            return dataHelp;
    }
    const QString own = helpColumn(node);
    if (!own.isEmpty())
        return own;

    QString path = node->name();
    const QString frontPage =
        kelvor::Application::global_ ? kelvor::Application::global_->getHelpFileFrontPage() : QString();
    const QString fallback = QStringLiteral("help ") + frontPage.mid(4);
    QString found;
    // Puts the names of the ancestors in front of the node's: "Power :  5" below "Core" is looked
    // up as "Core Power" in the model or watch branch and as "program Core Power" in the program
    // branch. name() leaves the values out, so they do not disturb the match.
    for (const ProjectTreeItem* p = node->parent();; p = p->parent()) {
        if (!p || p == projectItem() || p == rootItem_)
            return fallback;
        if (p == programItem()) {
            path = QStringLiteral("program ") + path;
            break;
        }
        if (p == modelItem() || p == watchItem())
            break;
        // The walk goes upward, so the first column found is the nearest ancestor's and later ones
        // must not replace it.
        if (found.isEmpty())
            found = helpColumn(p);
        path = p->name() + QLatin1Char(' ') + path;
    }
    if (!path.isEmpty())
        if (const HelpTreeContainer* help = HelpTreeContainer::instance()) {
            const HelpTreeContainer::Result match = help->treeMatch(path, false);
            if (match.second) {
                const QString reference = helpReference(
                    match.first.isEmpty() ? QModelIndex() : match.first.last(), match.second);
                // An entry of "noop" counts as no help, and the ancestor's page or the front page
                // is used instead.
                if (!reference.isEmpty() && reference != QLatin1String("noop"))
                    return QStringLiteral("help ") + reference;
            }
        }
    return found.isEmpty() ? fallback : found;
}

QStringList ProjectTreeModel::mimeTypes() const
{
    return {treeMimeType};
}

// Known rows and sections get set strings, and file rows get commands that name their file.
// Whatever has produced nothing by then offers its columns beginning with "console" or
// "workspace", followed by its help reference.
QStringList ProjectTreeModel::dragStrings(const ProjectTreeItem* node) const
{
    const QString copyView =
        (!copyViewSource_ || copyViewSource_()) ? QStringLiteral(" |#copyView#|") : QString();
    QStringList out;
    const QString text = node->data(0).toString();
    if (node == projectItem()) {
        out << projHelp;
    } else if (text == QLatin1String("Data Files")) {
        out << QStringLiteral("workspace program gui workspace create data-file") << projHelp;
    } else if (text == QLatin1String("Plots")) {
        out << QStringLiteral("workspace program gui workspace create plot") + copyView << projHelp;
    } else if (node == modelItem()) {
        out << modelHelp;
    } else if (node == watchItem()) {
        out << watchHelp;
    } else {
        // Climbs until p is a section, that is, a child of the Project row. Rows of the engine
        // branches meet none, leave out empty and go on to the column scan below.
        for (const ProjectTreeItem* p = node->parent(); p; p = p->parent()) {
            if (p->parent() != projectItem())
                continue;
            const QString section = p->data(0).toString();
            // Names go into the commands quoted so that the parser reads them back unchanged;
            // a name holding both kinds of quote throws, and the drag carries nothing.
            if (section == QLatin1String("Data Files")) {
                const QString path = kelvor::guibase::encodeInQuotes(node->data(1).toString());
                out << QStringLiteral("console program call ") + path
                    << QStringLiteral("workspace program gui workspace open data-file ") + path;
                break;
            }
            if (section == QLatin1String("Saved States") || section == QLatin1String("Results Files")) {
                out << QStringLiteral("console model restore ") +
                           kelvor::guibase::encodeInQuotes(node->data(1).toString());
                break;
            }
            if (section == QLatin1String("Plots")) {
                out << QStringLiteral("workspace program gui workspace open plot ") +
                           kelvor::guibase::encodeInQuotes(text) + copyView;
                break;
            }
        }
    }
    if (out.isEmpty()) {
        for (int c = 1; c < node->dataCount(); ++c) {
            const QString column = node->data(c).toString();
            if (!column.startsWith(QLatin1String("console")) &&
                !column.startsWith(QLatin1String("workspace")))
                continue;
            QString line = ProjectTreeModel::unmarked(column);
            if (line.contains(QLatin1String(" plot item create ")))
                line += copyView;
            out << line;
        }
        const QString help = getHelpFromItem(node);
        if (!help.isEmpty())
            out << help;
    }
    return out;
}

QMimeData* ProjectTreeModel::mimeData(const QModelIndexList& indexes) const
{
    // A drag carries one node; a selection of several indexes gives no data.
    if (indexes.size() > 1)
        return nullptr;
    const ProjectTreeItem* node = nullptr;
    for (const QModelIndex& i : indexes)
        if (i.isValid()) {
            node = getItem(i);
            break;
        }
    if (!node)
        return nullptr;
    QStringList strings;
    try {
        strings = dragStrings(node);
    } catch (const Exception&) {
        return nullptr;
    }
    if (strings.isEmpty())
        return nullptr;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The strings follow one another without a count, so a reader takes them until the bytes end.
    // It has to set this same stream version to be sure of reading the same format.
    stream.setVersion(QDataStream::Qt_5_15);
    for (const QString& s : strings)
        stream << s;
    auto* data = new QMimeData;
    data->setData(treeMimeType, bytes);
    return data;
}

// --- file lists ---

void ProjectTreeModel::registerModel(FileListModel* model, const QString& name)
{
    fileStorage_[name] = model;
    models_.push_back(model);
    ProjectTreeItem* section = insertChild(projectItem(), projectItem()->childCount());
    section->setData(0, model->name());
    // The section keeps its list's place in models_ as an integer. sectionOf and parentModel go by
    // that place, so lists may be appended to models_ but not reordered or taken out.
    section->setData(1, int(models_.size() - 1));

    connect(model, &FileListModel::fileAdded, this, &ProjectTreeModel::onFileAdded);
    connect(model, &FileListModel::fileRemoved, this, &ProjectTreeModel::onFileRemoved);
    connect(model, &FileListModel::fileModified, this, &ProjectTreeModel::onFileModified);
    connect(model, &FileListModel::fileNoLongerModified, this,
            &ProjectTreeModel::onFileNoLongerModified);
    connect(model, &FileListModel::cleared, this, &ProjectTreeModel::onCleared);
    connect(model, &FileListModel::fileRenamed, this, &ProjectTreeModel::onFileRenamed);
    if (GuiKernel* kernel = GuiKernel::instance()) {
        connect(kernel, &GuiKernel::saveModelStateNotice, this, &ProjectTreeModel::onSaveModelState);
        connect(kernel, &GuiKernel::restoreModelStateStartNotice, this,
                &ProjectTreeModel::onRestoreModelStateStart);
        connect(kernel, &GuiKernel::restoreModelStateEndNotice, this,
                &ProjectTreeModel::onRestoreModelStateEnd);
        connect(kernel, &GuiKernel::resetModelStateNotice, this,
                &ProjectTreeModel::onResetModelState);
    }
    if (KelvorMainWindow* window = KelvorMainWindow::instance()) {
        connect(window, &KelvorMainWindow::restoreProjectComplete, this,
                &ProjectTreeModel::onRestoreProjectComplete);
        connect(window, &KelvorMainWindow::resetProjectComplete, this,
                &ProjectTreeModel::onResetProjectComplete);
        connect(window, &KelvorMainWindow::createNewProject, this,
                &ProjectTreeModel::onCreateNewProject);
        // UniqueConnection keeps this a single connection however many lists are registered. Qt
        // supports it for member functions such as this one but not for lambdas.
        connect(window, &KelvorMainWindow::projectPathChanged, this,
                &ProjectTreeModel::setProjectRow, Qt::UniqueConnection);
    }
}

FileListModel* ProjectTreeModel::getFileListModel(const QString& name)
{
    return fileStorage_[name];
}

// The type test picks out the children of sections: the named top rows and the engine rows hold
// text in column 1, not an integer, so their children answer null.
FileListModel* ProjectTreeModel::parentModel(const ProjectTreeItem* item) const
{
    if (!item || !item->parent())
        return nullptr;
    const QVariant v = item->parent()->data(1);
    if (v.type() != QVariant::Int)
        return nullptr;
    const int at = v.toInt();
    if (at < 0 || at >= int(models_.size()))
        return nullptr;
    return models_[at];
}

bool ProjectTreeModel::supportsRemoval(const ProjectTreeItem* item) const
{
    const FileListModel* list = parentModel(item);
    return list && list->canRemove();
}

// Compares the list's address, not its name, and answers null for a list that was not registered.
ProjectTreeItem* ProjectTreeModel::sectionOf(const FileListModel* list) const
{
    const ProjectTreeItem* project = projectItem();
    for (int r = 0; r < project->childCount(); ++r) {
        ProjectTreeItem* section = project->child(r);
        bool ok = false;
        const int at = section->data(1).toInt(&ok);
        if (ok && at >= 0 && at < int(models_.size()) && models_[at] == list)
            return section;
    }
    return nullptr;
}

// Goes by the section's text, because the model state notices carry a path and no list.
ProjectTreeItem* ProjectTreeModel::savedStatesSection() const
{
    const ProjectTreeItem* project = projectItem();
    for (int r = 0; r < project->childCount(); ++r)
        if (project->child(r)->data(0).toString() == savedStates)
            return project->child(r);
    return nullptr;
}

namespace {

// The section's first child whose column 1 is the path, and its row.
ProjectTreeItem* fileItem(ProjectTreeItem* section, const QString& path, int* row)
{
    if (!section)
        return nullptr;
    // The path has to be the very text stored in column 1; it is neither cleaned nor compared
    // without regard to case.
    for (int r = 0; r < section->childCount(); ++r)
        if (section->child(r)->data(1).toString() == path) {
            *row = r;
            return section->child(r);
        }
    return nullptr;
}

// Two characters long, a length onFileNoLongerModified counts on when it cuts the mark off.
const QString modifiedMark = QStringLiteral(" *");

} // namespace

QString ProjectTreeModel::unmarked(const QString& text)
{
    QString out = text;
    return out.replace(spaceMark, QStringLiteral(" "));
}

void ProjectTreeModel::markProjectModified()
{
    if (KelvorMainWindow* window = KelvorMainWindow::instance())
        window->setWindowModified(true);
}

void ProjectTreeModel::onFileAdded(FileListModel* list, const QString& path)
{
    ProjectTreeItem* section = sectionOf(list);
    if (!section)
        return;
    const QString name = QFileInfo(cleanTwice(path)).fileName();
    // In entry order a new file goes last. In alphabetical order it goes before the first larger
    // name, so "b.dat" among "a.dat" and "c.dat" takes row 1.
    const int row = section->sortOrder() ? section->childCount() : section->findAlphaRow(name);
    ProjectTreeItem* node = insertChild(section, row);
    node->setData(0, name);
    node->setData(1, path);
    markProjectModified();
}

void ProjectTreeModel::onFileRemoved(FileListModel* list, const QString& path)
{
    ProjectTreeItem* section = sectionOf(list);
    int row = -1;
    if (!fileItem(section, path, &row))
        return;
    removeChild(section, row);
    markProjectModified();
}

void ProjectTreeModel::onFileModified(FileListModel* list, const QString& path)
{
    int row = -1;
    ProjectTreeItem* node = fileItem(sectionOf(list), path, &row);
    if (!node)
        return;
    const QString text = node->data(0).toString();
    // A second notice for the same file finds the mark in place and adds no other.
    if (text.endsWith(modifiedMark))
        return;
    // Column 0 alone takes the mark; column 1 keeps the plain path by which fileItem finds the row
    // again.
    node->setData(0, text + modifiedMark);
    announce(node);
    // A modified saved state marks the Model State row as well. That mark goes when
    // setModelStateRow next writes the row anew.
    if (list->name() == savedStates) {
        const QString state = modelItem()->data(0).toString();
        if (!state.endsWith(modifiedMark)) {
            modelItem()->setData(0, state + modifiedMark);
            announce(modelItem());
        }
    }
}

void ProjectTreeModel::onFileNoLongerModified(FileListModel* list, const QString& path)
{
    int row = -1;
    ProjectTreeItem* node = fileItem(sectionOf(list), path, &row);
    if (!node)
        return;
    const QString text = node->data(0).toString();
    if (!text.endsWith(modifiedMark))
        return;
    node->setData(0, text.left(text.size() - 2));
    announce(node);
}

// Empties the section but keeps its row, which belongs to the registered list. A list without a
// section ends the loop at once.
void ProjectTreeModel::onCleared(FileListModel* list)
{
    ProjectTreeItem* section = sectionOf(list);
    while (section && section->childCount() > 0)
        removeChild(section, 0);
}

void ProjectTreeModel::onFileRenamed(FileListModel* list, const QString& oldPath,
                                     const QString& newPath)
{
    int row = -1;
    ProjectTreeItem* node = fileItem(sectionOf(list), oldPath, &row);
    if (!node)
        return;
    rename(node, row, newPath);
    markProjectModified();
}

void ProjectTreeModel::setModelStateRow(const QString& text)
{
    modelItem()->setData(0, text);
    modelItem()->setData(1, text);
}

// Goes through all saved states instead of stopping at the match, so that a state that was bold
// before loses its weight. Rows whose weight stays the same send no signal.
void ProjectTreeModel::onSaveModelState(const QString& path)
{
    const QString name = QFileInfo(cleanTwice(path)).fileName();
    setModelStateRow(modelStatePrefix + name);
    if (ProjectTreeItem* section = savedStatesSection())
        for (int r = 0; r < section->childCount(); ++r) {
            ProjectTreeItem* node = section->child(r);
            const bool bold = node->data(0).toString() == name;
            if (node->showBold() != bold) {
                node->showBold(bold);
                announce(node);
            }
        }
    announce(modelItem());
}

// Both flags stay set until onRestoreModelStateEnd clears them, so each start has to be followed
// by an end, or the engine rows stay grey.
void ProjectTreeModel::onRestoreModelStateStart()
{
    pause_ = true;
    restore_ = true;
}

void ProjectTreeModel::onRestoreModelStateEnd(const QString& path)
{
    pause_ = false;
    restore_ = false;
    const QString name = QFileInfo(cleanTwice(path)).fileName();
    setModelStateRow(modelStatePrefix + name);
    if (ProjectTreeItem* section = savedStatesSection())
        for (int r = 0; r < section->childCount(); ++r) {
            ProjectTreeItem* node = section->child(r);
            if (node->data(0).toString() == name) {
                node->showBold(true);
                announce(node);
                break;
            }
        }
    announce(modelItem());
}

void ProjectTreeModel::onResetModelState()
{
    setModelStateRow(QStringLiteral("Model State :  --"));
    if (ProjectTreeItem* section = savedStatesSection())
        for (int r = 0; r < section->childCount(); ++r) {
            ProjectTreeItem* node = section->child(r);
            if (node->showBold()) {
                node->showBold(false);
                announce(node);
            }
        }
    announce(modelItem());
}

// Column 0 shows the file name alone, while column 1, which data() gives as the tool tip, has the
// absolute path.
void ProjectTreeModel::setProjectRow()
{
    KelvorMainWindow* window = KelvorMainWindow::instance();
    const QFileInfo info(cleanTwice(window ? window->getProjectPath() : QString()));
    projectItem()->setData(0, projectPrefix + info.fileName());
    projectItem()->setData(1, projectPrefix + info.absoluteFilePath());
    announce(projectItem());
}

void ProjectTreeModel::onRestoreProjectComplete()
{
    setProjectRow();
    // A project that brought watched entries gets their rows at once, with the stored values,
    // rather than at the next periodic update. The test for an empty branch keeps them from being
    // added twice.
    if (!watch_.isEmpty() && watchItem()->childCount() == 0)
        firstAdd(this, watchItem(), watch_, false);
    Q_EMIT doResolveExpanded();
}

void ProjectTreeModel::onResetProjectComplete()
{
    projectItem()->setData(0, QStringLiteral("Project :  --"));
    projectItem()->setData(1, QStringLiteral("Project :  --"));
    announce(projectItem());
    // The watch rows stay for the moment. As long as the branch has rows, onPeriodicUpdate goes on
    // refreshing it when watching is on, and updateTree then removes them because the report is
    // empty.
    watch_.clear();
}

void ProjectTreeModel::onCreateNewProject()
{
    setProjectRow();
    Q_EMIT doResolveExpanded();
}

// Leaves the tree alone. The next onPeriodicUpdate that reaches its refresh finds the flag and
// does not wait for the cycle count.
void ProjectTreeModel::onListenNotice()
{
    changed_ = true;
}

// --- sorting and outlines ---

namespace {

// All that survives a sort of a child: its values, weight and ordinal. Its descendants, overflow
// list and sort mode are not carried over, so the sorts suit nodes whose children are leaves.
struct Record {
    QVector<QVariant> values;
    bool bold;
    int order;
};

Record recordOf(const ProjectTreeItem* node)
{
    return {node->itemData(), node->showBold(), node->orderEntered()};
}

} // namespace

// Deletes the children and makes new nodes in the map's order, so pointers to the old ones become
// invalid. insertChild hands out fresh ordinals; the recorded ones are put back because sortOrder
// needs them to find the entry order again.
template <typename Map>
void ProjectTreeModel::reinsert(ProjectTreeItem* node, const Map& records)
{
    removeChildren(node);
    int k = 0;
    for (const auto& [key, record] : records) {
        ProjectTreeItem* child = insertChild(node, k++);
        child->orderEntered(record.order);
        child->showBold(record.bold);
        for (int c = 0; c < record.values.size(); ++c)
            child->setData(c, record.values[c]);
    }
}

// Sorts by the lower-cased name and then by the exact one: "b", "a", "A" become "A", "a", "b". The
// cleared flag also makes onFileAdded place later files by name, and a second call returns at
// once.
void ProjectTreeModel::sortAlpha(ProjectTreeItem* node)
{
    if (!node || !node->sortOrder())
        return;
    node->sortOrder(false);
    // Names that differ only in letter case are different files: both stay.
    std::multimap<std::pair<QString, QString>, Record> records;
    for (int r = 0; r < node->childCount(); ++r) {
        const QString name = node->child(r)->data(0).toString();
        records.emplace(std::make_pair(name.toLower(), name), recordOf(node->child(r)));
    }
    reinsert(node, records);
}

// A multimap, because ordinals can repeat: insertChildren leaves them all at 0. Children with
// equal ordinals keep their present order among themselves.
void ProjectTreeModel::sortOrder(ProjectTreeItem* node)
{
    if (!node || node->sortOrder())
        return;
    node->sortOrder(true);
    std::multimap<int, Record> records;
    for (int r = 0; r < node->childCount(); ++r)
        records.emplace(node->child(r)->orderEntered(), recordOf(node->child(r)));
    reinsert(node, records);
}

namespace {

struct OutlineLine {
    int indent;
    QStringList columns;
};

// Two blanks followed by "Core", a tab and "data" give indent 2 and the columns "Core" and "data".
// Tabs do not count as indent, and empty fields are skipped, so a later field moves up a column. A
// blank line answers false.
bool readOutlineLine(const QString& line, OutlineLine* out)
{
    int position = 0;
    while (position < line.size() && line[position] == QLatin1Char(' '))
        ++position;
    const QString rest = line.mid(position).trimmed();
    if (rest.isEmpty())
        return false;
    out->indent = position;
    out->columns = rest.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    return !out->columns.isEmpty();
}

} // namespace

// Keeps a stack of open parents with their indents. For "a", "  b", "  c", "d" the second line
// makes a the open parent, b and c go below it, and d with indent 0 pops the stack back to the
// given parent.
void ProjectTreeModel::setupModelData(const QStringList& lines, ProjectTreeItem* parent)
{
    QVector<ProjectTreeItem*> parents{parent};
    QVector<int> indentations{0};
    const int columns = rootItem_->dataCount();
    for (const QString& text : lines) {
        OutlineLine line;
        if (!readOutlineLine(text, &line))
            continue;
        if (line.indent > indentations.last()) {
            // A deeper line hangs under the line before it at this level; if there is none, it
            // stays with the present parent and the stack does not grow.
            if (parents.last()->childCount() > 0) {
                parents << parents.last()->child(parents.last()->childCount() - 1);
                indentations << line.indent;
            }
        } else {
            while (line.indent < indentations.last() && parents.size() > 1) {
                parents.pop_back();
                indentations.pop_back();
            }
        }
        ProjectTreeItem* p = parents.last();
        beginInsertRows(indexOf(p), p->childCount(), p->childCount());
        ProjectTreeItem* child = p->insertChild(p->childCount(), columns);
        endInsertRows();
        // The child has the root's number of columns and setData is not asked to expand, so fields
        // past that number are dropped.
        for (int c = 0; c < line.columns.size(); ++c)
            child->setData(c, line.columns[c]);
        qDebug() << "setupModelData:" << p->data(0).toString() << line.columns.first();
    }
}

// Remembers the names of the enclosing lines instead of their nodes, and for each line walks down
// from parent by lower-cased name. Siblings are placed by findAlphaRow, so their order in the
// outline is not kept.
void ProjectTreeModel::setupModelDataAlpha(const QStringList& lines, ProjectTreeItem* parent)
{
    QVector<QPair<int, QString>> enclosing;
    const int columns = rootItem_->dataCount();
    for (const QString& text : lines) {
        OutlineLine line;
        if (!readOutlineLine(text, &line))
            continue;
        // Drops the levels at the same or a deeper indent, which leaves the line's ancestors:
        // after lines at 0, 2 and 4, a line at 2 keeps just the one at 0.
        while (!enclosing.isEmpty() && enclosing.last().first >= line.indent)
            enclosing.pop_back();
        const QString name = line.columns.first().toLower();
        enclosing.append({line.indent, name});
        ProjectTreeItem* at = parent;
        for (const auto& level : enclosing) {
            const QString& step = level.second;
            for (int r = 0; r < at->childCount(); ++r)
                if (at->child(r)->data(0).toString().toLower() == step) {
                    at = at->child(r);
                    break;
                }
        }
        const int row = at->findAlphaRow(name);
        beginInsertRows(indexOf(at), row, row);
        ProjectTreeItem* child = at->insertChild(row, columns);
        endInsertRows();
        for (int c = 0; c < line.columns.size(); ++c)
            child->setData(c, line.columns[c]);
    }
}

// --- the engine branches ---

void firstAdd(ProjectTreeModel* treeModel, ProjectTreeItem* section, const StateInfoOutput& report,
              bool clearItems)
{
    // Each engine branch has its own entry list. A section that is neither the program nor the
    // watch row is taken for the model branch.
    TreeItems& entries = section == treeModel->programItem() ? treeModel->progItems()
                         : section == treeModel->watchItem() ? treeModel->watchItems()
                                                             : treeModel->items();
    if (clearItems)
        entries.clear();
    // New rows make the memo's row numbers stale, so it goes even when the entries stay.
    treeModel->refreshMemo(entries).reset();
    // Counts on keys with a common prefix coming one after another, since a component is compared
    // with the last child of its level alone. "Core Power" = 5 and "Core Temp" = 7 make one node
    // "Core" with the children "Power :  5" and "Temp :  7", and the entries "Core", "Core Power :
    // 5" and "Core Temp :  7".
    report.forEach([&](const QString& key, const QStringList& list) {
        const QStringList components = key.split(QLatin1Char(' '), Qt::KeepEmptyParts);
        const QString raw = list.value(0);
        const QString value = ProjectTreeModel::unmarked(raw).simplified();
        if (components.size() == 1) {
            const QString name = ProjectTreeModel::unmarked(components[0].simplified());
            ProjectTreeItem* node = treeModel->insertChild(section, section->childCount());
            node->setData(0, value.isEmpty() ? name : name + addAfterName + value);
            setColumns(node, list);
            // The entry keeps the component and value as reported, marks and spacing included, so
            // that updateTree can compare them directly with the next report.
            entries.append({components[0] + addAfterName + raw, node});
            return;
        }
        ProjectTreeItem* current = section;
        QString path;
        for (int j = 0; j < components.size(); ++j) {
            path += (j ? QStringLiteral(" ") : QString()) + components[j];
            const QString name =
                ProjectTreeModel::unmarked(components[j].simplified()).simplified();
            // For a node without children this asks for row -1, which child() answers with null.
            ProjectTreeItem* last = current->child(current->childCount() - 1);
            if (last && last->name() == name) {
                current = last;
                continue;
            }
            ProjectTreeItem* node = treeModel->insertChild(current, current->childCount());
            node->setData(0, name);
            const bool lastComponent = j == components.size() - 1;
            // A step on the way gets its bare path, without the separator; by that updateTree
            // recognises a row that has no value.
            entries.append({lastComponent ? path + addAfterName + raw : path, node});
            current = node;
        }
        QString text = current->data(0).toString();
        if (!value.isEmpty())
            text += addAfterName + value;
        current->setData(0, ProjectTreeModel::unmarked(text));
        setColumns(current, list);
    });
}

namespace {

using FlatRow = TreeFlatRow;

// Whether the entry of a row whose path is key is still that row's, with another value.
bool entryOfRow(const QString& entryKey, const QString& key)
{
    // "Core Power :  5" is cut at its separator, so it belongs to the key "Core Power" and not to
    // "Core". An entry without a separator has to equal the key.
    const int sep = entryKey == key ? int(key.size()) : int(entryKey.indexOf(addAfterName));
    return sep >= 0 && entryKey.left(sep) == key;
}

// The refresh by the memo: false, with nothing touched, unless the report has the memo's keys
// in order and its lists differ from the memo's in their values only.
bool refreshChangedRows(ProjectTreeModel* treeModel, ProjectTreeItem* section,
                        TreeRefreshMemo& memo, const StateInfoOutput& report, TreeItems& entries,
                        kelvor::Poll& poll)
{
    // A different number of keys or entries means that rows have to come or go, which this way of
    // refreshing cannot do.
    if (report.size() != int(memo.keys.size()) || entries.size() != int(memo.rows.size()))
        return false;
    std::vector<std::pair<std::size_t, const QStringList*>> changed;
    std::size_t at = 0;
    bool same = true;
    report.forEach([&](const QString& key, const QStringList& list) {
        // After the first difference the remaining calls do nothing.
        if (!same)
            return;
        poll(false);
        const auto& [oldKey, oldList] = memo.keys[at];
        if (key != oldKey) {
            same = false;
            return;
        }
        if (list != oldList) {
            if (list.size() != oldList.size()) {
                same = false;
                return;
            }
            // A description or action list also shows in the path rows it made.
            for (int c = 1; c < list.size(); ++c)
                if (list[c] != oldList[c]) {
                    same = false;
                    return;
                }
            // Keeps the address of the report's own list, so forEach has to hand out references
            // that stay valid until the loops below are done.
            changed.emplace_back(at, &list);
        }
        ++at;
    });
    if (!same)
        return false;
    // All changed rows are checked before the first one is touched. Answering false halfway
    // through would leave some nodes and entries already rewritten when the full refresh takes
    // over.
    for (const auto& [pos, list] : changed) {
        const int r = memo.keyRow[pos];
        const QString& key = memo.keys[pos].first;
        const QString& entryKey = entries[r].first;
        if (!entryOfRow(entryKey, key) || entryKey == key + addAfterName + list->value(0))
            return false;
    }
    // The memo's row and list, the entry and the node change together, so that the next refresh
    // compares with what is now shown.
    for (const auto& [pos, list] : changed) {
        const int r = memo.keyRow[pos];
        const QString& key = memo.keys[pos].first;
        const QString value0 = list->value(0);
        memo.rows[std::size_t(r)].entry = QStringList{key} + *list;
        memo.keys[pos].second = *list;
        entries[r].first = key + addAfterName + value0;
        ProjectTreeItem* node = entries[r].second;
        const QString shown = value0.simplified();
        // name() gives the old text up to the separator: "Power :  5" with the new value 7 becomes
        // "Power :  7", and with a blank value just "Power".
        node->setData(0, shown.isEmpty() ? node->name() : node->name() + addAfterName + shown);
        treeModel->announce(node);
        node->overflow({});
    }
    section->overflow({});
    return true;
}

// The memo of a refresh whose rows are final; null when the branch has overflow lists or its
// entries do not match the rows one for one.
std::unique_ptr<TreeRefreshMemo> memoOf(const StateInfoOutput& report, std::vector<FlatRow>& rows,
                                        const QVector<QStringList>& sectionOverflow,
                                        const TreeItems& entries)
{
    // The memo finds nodes by row number, so it is of use only if entry r belongs to row r
    // throughout. The loop below checks this for each row, path and value alike.
    if (!sectionOverflow.isEmpty() || entries.size() != int(rows.size()))
        return nullptr;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const FlatRow& row = rows[r];
        if (!row.overflow.isEmpty())
            return nullptr;
        const QString& key = row.entry.first();
        const QString value0 = row.entry.value(1);
        const QString& entryKey = entries[int(r)].first;
        if (!(entryKey == key && value0.isEmpty()) && entryKey != key + addAfterName + value0)
            return nullptr;
    }
    auto memo = std::make_unique<TreeRefreshMemo>();
    memo->keys.reserve(std::size_t(report.size()));
    memo->keyRow.reserve(std::size_t(report.size()));
    std::size_t r = 0;
    bool found = true;
    report.forEach([&](const QString& key, const QStringList& list) {
        // Keys and rows are expected in the same order, so r just moves forward, past the path
        // rows that have no key of their own. A key that is not found runs r to the end, and no
        // memo is made.
        while (found && r < rows.size() && rows[r].entry.first() != key)
            ++r;
        if (r == rows.size()) {
            found = false; // a key that shares its row with another differing in letter case
            return;
        }
        memo->keys.emplace_back(key, list);
        memo->keyRow.push_back(int(r++));
    });
    if (!found)
        return nullptr;
    // Empties the caller's vector, so this has to be the last use of the rows.
    memo->rows = std::move(rows);
    return memo;
}

} // namespace

// Plans first and changes afterwards: the report is flattened into ordered rows, then rows and
// entries are walked side by side like a merge, and nodes are kept, rewritten, inserted or
// removed. entries has to list the branch's nodes depth first, each parent before its children.
// widget may be null; then nothing is collapsed.
void updateTree(ProjectTreeModel* treeModel, ProjectTreeItem* section, const StateInfoOutput& report,
                QTreeView* widget, TreeItems& entries)
{
    std::unique_ptr<TreeRefreshMemo>& memo = treeModel->refreshMemo(entries);
    // Rows and entries go together, because the entries point at the nodes being deleted. The
    // branch is then empty, and onPeriodicUpdate fills it with firstAdd the next time.
    if (report.isEmpty()) {
        memo.reset();
        treeModel->removeChildren(section);
        entries.clear();
        section->overflow({});
        return;
    }
    kelvor::Poll poll;
    if (memo && refreshChangedRows(treeModel, section, *memo, report, entries, poll))
        return;
    // Dropped before any node changes, so that an exception further down leaves no memo that
    // disagrees with the tree.
    memo.reset();

    // Every proper prefix of a key is a row of its own, without a value.
    std::map<QString, QStringList, kelvor::QStringCILess2> flat;
    // The key "a b c" also makes the rows "a" and "a b", which take over the list's further
    // columns but an empty value. A prefix already present is left alone, so its value is not
    // wiped, and a key that comes after its own prefix row replaces that row's list.
    report.forEach([&](const QString& key, const QStringList& list) {
        poll(false);
        int at = key.indexOf(QLatin1Char(' '));
        while (at >= 0) {
            const QString prefix = key.left(at);
            if (flat.find(prefix) == flat.end()) {
                QStringList copy = list;
                if (!copy.isEmpty())
                    copy[0].clear();
                flat.emplace(prefix, copy);
            }
            at = key.indexOf(QLatin1Char(' '), at + 1);
        }
        flat[key] = list;
    });

    // Rows. A node's 501st child sends the node's children, with their descendants, to its
    // overflow list, and every later child and descendant follows them there; a branch's
    // 501st top-level entry does the same with the branch row.
    std::vector<FlatRow> rows;
    rows.reserve(flat.size());
    QHash<QString, int> rowOf;          // path → row
    QHash<QString, int> overflowOwner;  // path → row holding it in its overflow (-1: section)
    QHash<QString, int> childCount;     // parent path → children seen
    QVector<QStringList> sectionOverflow;
    int topCount = 0;
    // Moves all rows after from, each followed by what it held in its own overflow, into one list
    // and records owner for them. This counts on flat listing a node's descendants directly after
    // it, so that the rows behind a parent are its own subtree.
    const auto takeRowsAfter = [&](int from, QVector<QStringList>& into, int owner) {
        for (std::size_t k = std::size_t(from + 1); k < rows.size(); ++k) {
            const QString& path = rows[k].entry.first();
            rowOf.remove(path);
            overflowOwner.insert(path, owner);
            into.append(rows[k].entry);
            for (const QStringList& o : rows[k].overflow)
                into.append(o);
        }
        // Shrinking the vector keeps references to the remaining rows valid, which the caller
        // needs for the parent row it holds.
        rows.resize(std::size_t(from + 1));
        // Owners above from have just lost their rows, so the paths they held pass to the new
        // owner.
        for (auto it = overflowOwner.begin(); it != overflowOwner.end(); ++it)
            if (it.value() > from)
                it.value() = owner;
    };
    for (const auto& [path, list] : flat) {
        poll(false);
        QStringList entry = QStringList{path} + list;
        const int space = path.lastIndexOf(QLatin1Char(' '));
        if (space < 0) {
            const int pos = topCount++;
            // Positions 0 to 499 get rows. Position 500 first moves every row made so far into the
            // section's overflow, which leaves none in the tree, and then joins them there, as do
            // all later top-level entries.
            if (pos >= maxChildren) {
                if (pos == maxChildren)
                    takeRowsAfter(-1, sectionOverflow, -1);
                sectionOverflow.append(entry);
                overflowOwner.insert(path, -1);
                continue;
            }
            rowOf.insert(path, int(rows.size()));
            rows.push_back({pos, -1, entry, {}});
            continue;
        }
        const QString parentPath = path.left(space);
        const auto owned = overflowOwner.constFind(parentPath);
        // The parent sits in an overflow list, so the path goes into the same one. It is recorded
        // under the same owner for its own descendants to follow.
        if (owned != overflowOwner.constEnd()) {
            const int owner = owned.value();
            (owner < 0 ? sectionOverflow : rows[std::size_t(owner)].overflow).append(entry);
            overflowOwner.insert(path, owner);
            continue;
        }
        // Throws for a path whose parent is neither a row nor in an overflow list. No node has
        // been touched at this point, since the rows are still being planned.
        const auto parentRow = rowOf.constFind(parentPath);
        if (parentRow == rowOf.constEnd())
            throw Exception("How can this happen?");
        const int parent = parentRow.value();
        const int pos = childCount[parentPath]++;
        if (pos >= maxChildren) {
            FlatRow& p = rows[std::size_t(parent)];
            // Done once, at the 501st child. The note is added to the parent's value, so a value
            // of 3 reads "3 (Too many to list...)", and the changed value makes the walk below
            // rewrite the parent's text.
            if (pos == maxChildren) {
                takeRowsAfter(parent, p.overflow, parent);
                if (p.entry.size() > 1)
                    p.entry[1] += tooMany;
                else
                    p.entry << tooMany;
            }
            p.overflow.append(entry);
            overflowOwner.insert(path, parent);
            continue;
        }
        rowOf.insert(path, int(rows.size()));
        rows.push_back({pos, parent, entry, {}});
    }

    // Taken now, because the walk below rewrites and removes entries.
    const QString lastName =
        entries.isEmpty() ? QString() : entries.last().first.section(addAfterName, 0, 0);
    StateInfoOutput newRows;
    int i = 0;
    // Take the entries "Core", "Core Power :  1", "Core Temp :  2" and the rows Core, Core Power =
    // 5, Core Void = 3. Core stays, Core Power gets its new value, Core Temp sorts before Core
    // Void and is removed, and Core Void, now past the end of the entries, is left to firstAdd.
    while (i < int(rows.size())) {
        poll(false);
        const FlatRow& row = rows[std::size_t(i)];
        const QString& key = row.entry.first();
        const QStringList values = row.entry.mid(1);
        const QString value0 = values.value(0);
        if (i >= entries.size()) {
            if (QString::compare(key, lastName, Qt::CaseInsensitive) >= 0)
                newRows[key] = values;
            ++i;
            continue;
        }
        QString& entryKey = entries[i].first;
        ProjectTreeItem* node = entries[i].second;
        if (entryKey == key && value0.isEmpty()) {
            // The overflow list is renewed even for an unchanged row, since the part of the report
            // below it may have changed.
            node->overflow(row.overflow);
            ++i;
            continue;
        }
        // A node made as a path step that now has a value of its own counts as changed.
        const int sep = entryKey == key ? int(key.size()) : int(entryKey.indexOf(addAfterName));
        if (sep >= 0) {
            if (entryKey == key + addAfterName + value0) {
                node->overflow(row.overflow);
                ++i;
                continue;
            }
            if (entryKey.left(sep) == key) {
                entryKey = key + addAfterName + value0;
                const QString shown = value0.simplified();
                node->setData(0, shown.isEmpty() ? node->name() : node->name() + addAfterName + shown);
                treeModel->announce(node);
                node->overflow(row.overflow);
                ++i;
                continue;
            }
        }
        // The row sorts before the entry, so it has no node yet. Its parent stands earlier in
        // rows, and the entries before i have already been matched to the rows, so row.parent
        // finds the parent's node in entries.
        if (QString::compare(key, entryKey, Qt::CaseInsensitive) < 0) {
            ProjectTreeItem* parent = row.parent < 0 ? section
                                      : row.parent < entries.size() ? entries[row.parent].second
                                                                    : nullptr;
            ProjectTreeItem* added =
                parent ? treeModel->insertChild(parent, std::min(row.childPos, parent->childCount()))
                       : nullptr;
            if (!added) {
                qDebug() << "no parent" << key;
                ++i;
                continue;
            }
            // The node shows the last component alone: the key "Core Power" with value 5 becomes
            // "Power :  5".
            const QString last = key.mid(key.lastIndexOf(QLatin1Char(' ')) + 1);
            const QString text =
                value0.simplified().isEmpty() ? last : last + addAfterName + value0;
            added->setData(0, ProjectTreeModel::unmarked(text));
            for (int c = 1; c < values.size(); ++c)
                added->setData(c, values[c], true);
            added->overflow(row.overflow);
            // Inserted at i, so that rows and entries stay in step for the next turn.
            entries.insert(i, {value0.isEmpty() ? key : key + addAfterName + value0, added});
            ++i;
            continue;
        }
        // The entry's node is gone, with everything below it.
        int end = i + 1;
        // In depth-first order the descendants follow their node without a gap, so the first entry
        // not below it ends the range.
        while (end < entries.size() && entries[end].second->isBelow(node))
            ++end;
        // Has to come before the removal, while the nodes still have indexes.
        collapseAllChildren(treeModel, node, widget);
        // Goes from the back, because a node's descendants come after it: deleting the node first
        // would delete them too and leave their entries pointing at freed nodes. i stays as it is,
        // so the same row is compared next with the entry that moved up.
        for (int k = end - 1; k >= i; --k) {
            ProjectTreeItem* gone = entries[k].second;
            treeModel->removeChild(gone->parent(), gone->childNumber());
            entries.removeAt(k);
        }
    }
    // Entries past the last row are no longer in the report. They too go from the back, children
    // before their parents.
    while (entries.size() > int(rows.size())) {
        ProjectTreeItem* gone = entries.last().second;
        treeModel->removeChild(gone->parent(), gone->childNumber());
        entries.removeLast();
    }
    if (!newRows.isEmpty())
        firstAdd(treeModel, section, newRows, false);
    section->overflow(sectionOverflow);
    // Has to come after firstAdd, which drops the memo and appends the last entries the rows are
    // checked against.
    treeModel->refreshMemo(entries) = memoOf(report, rows, sectionOverflow, entries);
}

// Changes the values under the watched keys and adds no key. An entry that drops out of the report
// thus keeps its row, reading "Not Present", and shows its value again once the report has it.
void updateWatch(const StateInfoOutput& report, StateInfoOutput& watch)
{
    for (const QString& key : watch.keys())
        watch[key] = report.contains(key) ? report.value(key)
                                          : QStringList{QStringLiteral("Not Present")};
}

// Walks the leaves in display order. With A holding a1 and a2 and B holding b1, a1 leads to a2 and
// a2 to b1; a node with children, such as A, leads to its own first leaf, a1.
ProjectTreeItem* nextLeaf(ProjectTreeItem* node)
{
    if (!node)
        return nullptr;
    if (node->childCount() == 0) {
        ProjectTreeItem* at = node;
        // Climbs for as long as the node is its parent's last child. Arriving at the root means
        // that no leaf follows.
        while (at->parent() && at->childNumber() == at->parent()->childCount() - 1)
            at = at->parent();
        if (!at->parent())
            return nullptr;
        node = at->parent()->child(at->childNumber() + 1);
        if (!node)
            return nullptr;
    }
    while (node->childCount() > 0)
        node = node->child(0);
    return node;
}

// Needs nodes that are still in the tree, as the view is addressed by index. The levels below are
// collapsed too, since collapsing a node does not by itself collapse its children in the view.
void collapseAllChildren(ProjectTreeModel* treeModel, ProjectTreeItem* node, QTreeView* widget)
{
    if (!widget || !node)
        return;
    widget->collapse(treeModel->indexOf(node));
    for (int r = 0; r < node->childCount(); ++r)
        collapseAllChildren(treeModel, node->child(r), widget);
}

// Fills empty branches at once, whatever the counters say, and notes the filled ones for a refresh
// further down. That refresh runs if a notice has come in, or else during a cycle once enough
// calls have been counted. The first value tells whether this point was reached; the second is
// false in each return.
std::pair<bool, bool> ProjectTreeModel::onPeriodicUpdate(bool model, bool project, bool doWatch,
                                                         QTreeView* widget)
{
    if (!kernel_)
        return {false, false};
    ProjectTreeItem* modelRow = modelItem();
    ProjectTreeItem* programRow = programItem();
    ProjectTreeItem* watchRow = watchItem();
    // Rows left over from a cleared watch list count as well, so that updateTree gets the chance
    // to remove them.
    const bool watchOn = doWatch && (!watch_.isEmpty() || watchRow->childCount() > 0);
    bool held = false;
    StateInfoOutput report;
    // Fetches the model report when it is first needed and at most once in a call, so the model
    // and watch branches show the same state.
    const auto modelReport = [&]() -> const StateInfoOutput& {
        if (!held) {
            report = kernel_->getModelStateInformation();
            held = true;
        }
        return report;
    };
    // Acts once each time expandWatch_ is set. The flag is cleared even without a view to expand.
    const auto expandWatchBranch = [&] {
        if (!expandWatch_)
            return;
        if (widget)
            widget->expandRecursively(indexOf(watchRow));
        expandWatch_ = false;
    };
    bool refreshProgram = false;
    bool refreshModel = false;
    bool refreshWatch = false;
    if (project) {
        if (programRow->childCount() == 0)
            firstAdd(this, programRow, kernel_->getProgramStateInformation(), true);
        else
            refreshProgram = true;
    }
    if (model) {
        if (modelRow->childCount() == 0)
            firstAdd(this, modelRow, modelReport(), true);
        else
            refreshModel = true;
    }
    if (watchOn) {
        if (watchRow->childCount() == 0) {
            updateWatch(modelReport(), watch_);
            firstAdd(this, watchRow, watch_, true);
            expandWatchBranch();
        } else {
            refreshWatch = true;
        }
    }
    if (!changed_) {
        if (!kernel_->getInCycle())
            return {false, false};
        // With updateCycCnt_ at 10 and the count at 0, nine calls return here and the tenth
        // refreshes and sets the count back to 0. Outside a cycle the count stands still, as the
        // line above returns first.
        if (++curCycCnt_ < updateCycCnt_)
            return {false, false};
    }
    if (refreshProgram)
        updateTree(this, programRow, kernel_->getProgramStateInformation(), widget, progItems_);
    if (refreshModel)
        updateTree(this, modelRow, modelReport(), widget, items_);
    if (refreshWatch) {
        // Brings watch_ up to date first, because updateTree reads it as the report.
        updateWatch(modelReport(), watch_);
        updateTree(this, watchRow, watch_, widget, watchItems_);
        expandWatchBranch();
    }
    changed_ = false;
    curCycCnt_ = 0;
    return {true, false};
}

} // namespace kelvorxd
