/*
 * Keeps an ordered list of file paths, each with a state and a type, and offers it to Qt views as
 * a flat list model. Paths are unique and not empty: rows enter through insertEntry, and renaming
 * checks the same. State changes go through changeState, which tells the views and then emits one
 * signal saying what the change means for the file. The menu slots change nothing themselves; they
 * emit a request carrying the menu's target path. A saved record is read into a separate list and
 * replaces the rows only when its block ends. The subclasses add tracking of master files and
 * types derived from path prefixes.
 */
#include "viewgrund/src/filelistmodel.h"

#include "viewgrund/src/filelistview.h"

#include "base/src/baseexception.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtWidgets/QTreeView>

#include <string>

namespace kelvor {

namespace {

// The record's layout version (docs/formats.md, "File-list record").
constexpr int recordVersion = 1;

// Depends on None being the lowest and ClosedModified the highest state; a state added outside
// these two would be refused by changeState and restore.
bool validState(int state)
{
    return state >= FileData::None && state <= FileData::ClosedModified;
}

bool isModifiedState(FileData::State state)
{
    return state == FileData::Modified || state == FileData::ClosedModified;
}

// One row of the record.
struct RowRecord {
    QString path;
    int state = FileData::None;
    QString type;

    void save(Archive2& a) const
    {
        a.save("Path", path);
        a.save("State", state);
        // Left out when empty; restore then works the type out from the path with typeOf.
        if (!type.isEmpty())
            a.save("Type", type);
    }
    bool restore(Archive2& a, uint64_t label)
    {
        switch (label) {
        case Label("Path").encode_:
            return a.restore(path);
        case Label("State").encode_:
            return a.restore(state);
        case Label("Type").encode_:
            return a.restore(type);
        default:
            return false;
        }
    }
};

} // namespace

FileListModel::FileListModel(const QString& name, QObject* parent, int version)
    : QAbstractListModel(parent), name_(name)
{
    Q_UNUSED(version)
}

FileListModel::~FileListModel() = default;

int FileListModel::rowCount(const QModelIndex& parent) const
{
    // Rows of a flat list have no children, so a valid parent has none.
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(entries_.size()))
        return {};
    const Entry& e = entries_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(e.path);
    case Qt::ToolTipRole:
    case PathRole:
        return e.path;
    case Qt::DecorationRole: {
        const QIcon icon = getIcon(e.data.state_, e.data.type_);
        // A null icon is answered with an empty variant, so the view gets no decoration instead of
        // an empty one.
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case StateRole:
        return int(e.data.state_);
    default:
        return {};
    }
}

QString FileListModel::getPath(int row) const
{
    return row >= 0 && row < int(entries_.size()) ? entries_[size_t(row)].path : QString();
}

FileData::State FileListModel::getState(int row) const
{
    // A row out of range gives None. Callers rely on this to pass findRow's -1 straight in: for an
    // unknown path fileHasBeenSaved sees None, matches neither branch and does nothing.
    return row >= 0 && row < int(entries_.size()) ? entries_[size_t(row)].data.state_
                                                  : FileData::None;
}

QString FileListModel::getType(int row) const
{
    return row >= 0 && row < int(entries_.size()) ? entries_[size_t(row)].data.type_ : QString();
}

int FileListModel::findRow(const QString& path) const
{
    // Compares the exact text, so "/a/b" and "/a/./b" are different files here. The search is
    // linear.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].path == path)
            return int(i);
    return -1;
}

QStringList FileListModel::getNames() const
{
    QStringList out;
    for (const Entry& e : entries_)
        out.append(e.path);
    return out;
}

QStringList FileListModel::getOpenFiles() const
{
    QStringList out;
    for (const Entry& e : entries_)
        if (e.data.state_ == FileData::Opened || e.data.state_ == FileData::Modified)
            out.append(e.path);
    return out;
}

QStringList FileListModel::getAllUnbrokenFiles() const
{
    QStringList out;
    for (const Entry& e : entries_)
        if (e.data.state_ != FileData::Missing)
            out.append(e.path);
    return out;
}

QString FileListModel::typeOf(const QString& path) const
{
    Q_UNUSED(path)
    return {};
}

QString FileListModel::displayText(const QString& path) const
{
    // A path ending in "/" has no file name, so "/data/run/" is shown whole instead of as an empty
    // row.
    const QString file = QFileInfo(path).fileName();
    return file.isEmpty() ? path : file;
}

bool FileListModel::insertEntry(const QString& path, FileData::State state, const QString& type)
{
    // Keeps paths unique, which findRow and the operations that take a path depend on.
    if (path.isEmpty() || findRow(path) >= 0)
        return false;
    const int row = int(entries_.size());
    beginInsertRows(QModelIndex(), row, row);
    Entry e;
    e.path = path;
    e.data.name_ = path;
    e.data.type_ = type;
    e.data.state_ = state;
    entries_.push_back(std::move(e));
    endInsertRows();
    // Emitted after endInsertRows, so a listener already finds the new row in the model.
    Q_EMIT fileAdded(this, path);
    return true;
}

bool FileListModel::removeRow(int row)
{
    if (row < 0 || row >= int(entries_.size()))
        return false;
    // Copied before the erase, since the signal below still needs the path.
    const QString path = entries_[size_t(row)].path;
    beginRemoveRows(QModelIndex(), row, row);
    entries_.erase(entries_.begin() + row);
    endRemoveRows();
    Q_EMIT fileRemoved(this, path);
    return true;
}

bool FileListModel::addFile(const QString& path)
{
    return insertEntry(path, FileData::Closed, typeOf(path));
}

bool FileListModel::removeFile(const QString& path)
{
    // An unknown path gives row -1, which removeRow refuses with false.
    return removeRow(findRow(path));
}

void FileListModel::clear()
{
    // Clearing an empty list emits nothing. Otherwise one cleared signal stands for the whole
    // list, and fileRemoved is not emitted for its rows.
    if (entries_.empty())
        return;
    beginResetModel();
    entries_.clear();
    endResetModel();
    Q_EMIT cleared(this);
}

// Emits exactly one of three signals for a real change, by whether the modified condition begins,
// ends or stays. Opened to Modified gives fileModified, Modified to Closed gives
// fileNoLongerModified, and Modified to ClosedModified gives stateChanged because the file was
// modified before and after. Setting the state a row already has emits nothing.
void FileListModel::changeState(int row, FileData::State state)
{
    if (row < 0 || row >= int(entries_.size()) || !validState(state))
        return;
    Entry& e = entries_[size_t(row)];
    const FileData::State old = e.data.state_;
    if (old == state)
        return;
    e.data.state_ = state;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, {Qt::DecorationRole, StateRole});
    const QString path = e.path;
    if (isModifiedState(state) && !isModifiedState(old))
        Q_EMIT fileModified(this, path);
    else if (!isModifiedState(state) && isModifiedState(old))
        Q_EMIT fileNoLongerModified(this, path);
    else
        Q_EMIT stateChanged(this, path, int(state));
}

void FileListModel::setState(int row, FileData::State state)
{
    changeState(row, state);
}

void FileListModel::setStateAllStarting(const QString& prefix, FileData::State state)
{
    // The prefix is compared as plain text: "/a/b" also matches "/a/bc/x", while "/a/b/" does not.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].path.startsWith(prefix))
            changeState(int(i), state);
}

void FileListModel::openFile(const QString& path)
{
    changeState(findRow(path), FileData::Opened);
}

void FileListModel::closeFile(const QString& path)
{
    changeState(findRow(path), FileData::Closed);
}

void FileListModel::fileHasBeenSaved(const QString& path)
{
    // Saving removes the modified part and keeps the file open or closed as it was. Other states,
    // such as Missing, are left alone.
    const int row = findRow(path);
    const FileData::State s = getState(row);
    if (s == FileData::Modified)
        changeState(row, FileData::Opened);
    else if (s == FileData::ClosedModified)
        changeState(row, FileData::Closed);
}

void FileListModel::fileHasBeenModified(const QString& path)
{
    // The reverse of fileHasBeenSaved: only Opened and Closed files become modified.
    const int row = findRow(path);
    const FileData::State s = getState(row);
    if (s == FileData::Opened)
        changeState(row, FileData::Modified);
    else if (s == FileData::Closed)
        changeState(row, FileData::ClosedModified);
}

void FileListModel::fileHasBeenClosedModified(const QString& path)
{
    // Unlike fileHasBeenModified, this applies whatever the state was before.
    changeState(findRow(path), FileData::ClosedModified);
}

void FileListModel::fileHasBeenRenamed(const QString& oldPath, const QString& newPath)
{
    const int row = findRow(oldPath);
    // A new path already in the list is refused, since two rows would then share it. The row
    // otherwise keeps its place and state.
    if (row < 0 || newPath.isEmpty() || oldPath == newPath || findRow(newPath) >= 0)
        return;
    Entry& e = entries_[size_t(row)];
    e.path = newPath;
    e.data.name_ = newPath;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at);
    Q_EMIT fileRenamed(this, oldPath, newPath);
}

void FileListModel::setIcon(FileData::State state, const QIcon& icon, const QString& type)
{
    icons_[{type, int(state)}] = icon;
    // Any row may use the new icon, directly or as the default, so the decoration of all rows is
    // refreshed.
    if (!entries_.empty())
        Q_EMIT dataChanged(index(0), index(int(entries_.size()) - 1), {Qt::DecorationRole});
}

QIcon FileListModel::getIcon(FileData::State state, const QString& type) const
{
    // Looks for the icon of the exact type first, then the one registered under type "default" for
    // the same state, and ends with a null icon when neither is set.
    auto it = icons_.find({type, int(state)});
    if (it == icons_.end())
        it = icons_.find({QStringLiteral("default"), int(state)});
    return it == icons_.end() ? QIcon() : it->second;
}

QTreeView* FileListModel::getView(QWidget* parent)
{
    auto* view = new FileListView(this, parent);
    views_.append(view);
    return view;
}

QList<QTreeView*> FileListModel::getViewList() const
{
    QList<QTreeView*> out;
    for (const auto& v : views_)
        if (v)
            out.append(v.data());
    return out;
}

void FileListModel::openMenu()
{
    Q_EMIT openRequested(menuTarget_);
}

void FileListModel::openSideMenu()
{
    Q_EMIT openRequestedSide(menuTarget_);
}

void FileListModel::closeMenu()
{
    Q_EMIT closeRequested(menuTarget_);
}

void FileListModel::removeMenu()
{
    Q_EMIT removeRequested(menuTarget_);
}

void FileListModel::deleteMenu()
{
    Q_EMIT deleteRequested(menuTarget_);
}

void FileListModel::renameMenu()
{
    Q_EMIT renameRequested(menuTarget_);
}

void FileListModel::compressMenu()
{
    Q_EMIT compressionRequested(QStringList{menuTarget_});
}

void FileListModel::decompressMenu()
{
    Q_EMIT decompressionRequested(QStringList{menuTarget_});
}

void FileListModel::exploreMenu()
{
    // Without a target, absolutePath would give the current directory, and that folder would be
    // opened.
    if (menuTarget_.isEmpty())
        return;
    const QString folder = QFileInfo(menuTarget_).absolutePath();
    // The folder goes as one argument: no shell reads it.
    QProcess::startDetached(QStringLiteral("xdg-open"),
                            {QDir::toNativeSeparators(QDir::current().relativeFilePath(folder))});
}

void FileListModel::save(Archive2& a) const
{
    a.save("Version", recordVersion);
    a.save("Name", name_);
    std::vector<RowRecord> rows;
    rows.reserve(entries_.size());
    for (const Entry& e : entries_)
        rows.push_back({e.path, int(e.data.state_), e.data.type_});
    a.saveLabel("Rows");
    a.addDivider();
    {
        // The inner block ends the ArraySave's life before addCount is called.
        Archive2::ArraySave array(a, rows.size(), Archive2::Type::Object, Archive2::Auto);
        for (const RowRecord& r : rows)
            a.saveObj(Label(), r);
    }
    a.addCount();
}

void FileListModel::saveAs(Archive2& a, const char* label) const
{
    a.saveObj(Label(runtime_encode(label), label), *this);
}

// Handles one label per call. The start label empties pending_, "Rows" fills it and the finish
// label commits it; an exception on the way leaves entries_ untouched.
bool FileListModel::restore(Archive2& a, quint64 label)
{
    // Rows are kept apart until the block ends, so a record that fails to read leaves the list
    // as it was.
    switch (label) {
    case Archive2::start_:
        pending_.clear();
        return true;
    case Label("Version").encode_: {
        int version = 0;
        a.restore(version);
        // Older versions are accepted; only a newer one is refused.
        if (version > recordVersion)
            throw Exception(("File list \"" + name_.toStdString() + "\": record version " +
                             std::to_string(version) + " is newer than this program reads.")
                                .c_str());
        return true;
    }
    case Label("Name").encode_: {
        QString stored;
        // The stored name is read to move past it and then dropped; the model keeps the name it
        // was constructed with.
        return a.restore(stored);
    }
    case Label("Rows").encode_:
        pending_.clear();
        a.startArrayRestore();
        while (a.checkArray()) {
            RowRecord r;
            a.restoreObj(r);
            // Checked while the state is still an int, before the cast to FileData::State below.
            if (!validState(r.state))
                throw Exception(("File list \"" + name_.toStdString() + "\": unknown state " +
                                 std::to_string(r.state) + " of \"" + r.path.toStdString() +
                                 "\".")
                                    .c_str());
            Entry e;
            e.path = r.path;
            e.data.name_ = r.path;
            e.data.type_ = r.type;
            e.data.state_ = FileData::State(r.state);
            pending_.push_back(std::move(e));
        }
        return true;
    case Archive2::finish_: {
        std::vector<Entry> rows;
        // Swapping leaves pending_ empty before the signals of clear and insertEntry go out.
        rows.swap(pending_);
        clear();
        // Goes through insertEntry, so fileAdded is emitted for each row taken, and an empty or
        // repeated path in the record is dropped.
        for (const Entry& e : rows)
            insertEntry(e.path, e.data.state_, e.data.type_.isEmpty() ? typeOf(e.path) : e.data.type_);
        return true;
    }
    default:
        return false;
    }
}

bool FileListModel_DataFiles::addFile(const QString& path)
{
    // Taken before the change, so that checkMasters can compare the two lists and signal only when
    // the master files really differ.
    const QStringList before = getMasterFiles();
    const bool added = FileListModel_Files::addFile(path);
    checkMasters(before);
    return added;
}

bool FileListModel_DataFiles::removeFile(const QString& path)
{
    const QStringList before = getMasterFiles();
    const bool removed = FileListModel_Files::removeFile(path);
    checkMasters(before);
    return removed;
}

void FileListModel_DataFiles::clear()
{
    const QStringList before = getMasterFiles();
    FileListModel_Files::clear();
    checkMasters(before);
}

QStringList FileListModel_DataFiles::getMasterFiles() const
{
    QStringList out;
    // Only the file name counts, and case matters: "/data/master_1.h5" is a master file,
    // "/master/a.h5" is not.
    for (const Entry& e : entries())
        if (QFileInfo(e.path).fileName().startsWith(QLatin1String("master")))
            out.append(e.path);
    return out;
}

void FileListModel_DataFiles::callMenu()
{
    Q_EMIT callRequested(menuTarget());
}

void FileListModel_DataFiles::checkMasters(const QStringList& before)
{
    // The comparison includes the order of the paths, not just which ones are present.
    if (getMasterFiles() != before)
        Q_EMIT masterFilesChanged();
}

// With removingAll_ set, the path is taken as a prefix and the rows that start with it are
// removed; otherwise one exact path is removed.
bool FileListModel_Sets::removeFile(const QString& path)
{
    const bool all = removingAll_;
    // Cleared before any work, so the flag holds for a single call, whichever way that call ends.
    removingAll_ = false;
    // A row with exactly this path takes precedence: only that row is removed, even when the flag
    // was set.
    if (!all || findRow(path) >= 0)
        return FileListModel::removeFile(path);
    bool removed = false;
    // Runs from the last row to the first, so a removal does not shift rows still to be visited.
    for (int row = rowCount() - 1; row >= 0; --row)
        if (getPath(row).startsWith(path))
            removed = removeRow(row) || removed;
    return removed;
}

QString FileListModel_Sets::typeOf(const QString& path) const
{
    // The longest matching prefix wins, whatever the order of types_: with "/s/" and "/s/a/", the
    // path "/s/a/x" gets "/s/a/".
    QString best;
    for (const QString& t : types_)
        if (path.startsWith(t) && t.size() > best.size())
            best = t;
    return best;
}

QString FileListModel_Sets::displayText(const QString& path) const
{
    const QString type = typeOf(path);
    // Shows what follows the type prefix: "/s/a/x" with type "/s/a/" appears as "x". A path
    // without a type is shown whole.
    return type.isEmpty() ? path : path.mid(type.size());
}

} // namespace kelvor
