// FileListModel: one of the project's lists (data files, plots, saved states, results files,
// sets) as an item model: a row per entry with its state, the changes announced by signal, the
// user's requests emitted for the list's owner to carry out, the capabilities that decide which
// entries the views offer, and the list's record in the project file.
#pragma once

#include "viewgrund/src/guimodule.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QPointer>
#include <QtGui/QIcon>

#include <map>
#include <vector>

class QTreeView;
class QWidget;

namespace kelvor {

class FileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Roles beyond Qt's: the entry's path (or name) and its FileData::State as int.
    enum Role { PathRole = Qt::UserRole + 1, StateRole };

    // name: the list's own name (the object tree's section text). The int is the record's
    // version the owner expects; only 1 exists.
    FileListModel(const QString& name, QObject* parent, int version);
    ~FileListModel() override;

    const QString& name() const { return name_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Rows. getPath and getState of a row out of range give "" and None.
    QString getPath(int row) const;
    FileData::State getState(int row) const;
    QString getType(int row) const;
    // The row of the entry, exactly as written; negative when it is not listed.
    int findRow(const QString& path) const;
    QStringList getNames() const;
    // Entries Opened or Modified.
    QStringList getOpenFiles() const;
    // Every entry but the Missing ones.
    QStringList getAllUnbrokenFiles() const;

    // Changes. Each is announced by the signals below; a change that changes nothing (an
    // absent path, a state it already has) announces nothing.
    virtual bool addFile(const QString& path);
    virtual bool removeFile(const QString& path);
    virtual void clear();
    void setState(int row, FileData::State state);
    // Gives every entry whose path begins with prefix (case-sensitive) the state.
    void setStateAllStarting(const QString& prefix, FileData::State state);
    void openFile(const QString& path);
    void closeFile(const QString& path);
    // Modified becomes Opened, ClosedModified becomes Closed.
    void fileHasBeenSaved(const QString& path);
    // Opened becomes Modified, Closed becomes ClosedModified.
    void fileHasBeenModified(const QString& path);
    void fileHasBeenClosedModified(const QString& path);
    void fileHasBeenRenamed(const QString& oldPath, const QString& newPath);

    // The icon of a state for entries of the type ("default": every entry without an icon of
    // its own type).
    void setIcon(FileData::State state, const QIcon& icon,
                 const QString& type = QStringLiteral("default"));
    QIcon getIcon(FileData::State state, const QString& type) const;

    // A new view of the list (a FileListView; parent owns it); the views that still exist.
    QTreeView* getView(QWidget* parent);
    QList<QTreeView*> getViewList() const;

    // The entry the menu operations act on.
    void setMenuTarget(const QString& path) { menuTarget_ = path; }
    const QString& menuTarget() const { return menuTarget_; }
    void openMenu();
    void openSideMenu();
    void closeMenu();
    void removeMenu();
    void deleteMenu();
    void renameMenu();
    void compressMenu();
    void decompressMenu();
    // Shows the folder of the menu target in the desktop's file manager.
    virtual void exploreMenu();

    // Capabilities: which entries the views offer for the list's rows.
    virtual bool canCall() const { return false; }
    virtual bool canRestore() const { return false; }
    virtual bool canExplore() const { return false; }
    virtual bool canCompress() const { return false; }
    virtual bool canRename() const { return false; }
    virtual bool canRemove() const { return false; }
    virtual bool canDelete() const { return false; }

    // The list's record: one archive object holding its rows (docs/formats.md).
    void save(Archive2& archive) const;
    bool restore(Archive2& archive, quint64 label);
    // Saves the list as the labelled object of the owner's record.
    void saveAs(Archive2& archive, const char* label) const;

Q_SIGNALS:
    void fileAdded(FileListModel* list, const QString& path);
    void fileRemoved(FileListModel* list, const QString& path);
    void fileModified(FileListModel* list, const QString& path);
    void fileNoLongerModified(FileListModel* list, const QString& path);
    void fileRenamed(FileListModel* list, const QString& oldPath, const QString& newPath);
    void cleared(FileListModel* list);
    // A state change that is neither a modification nor its end (open, close, missing).
    void stateChanged(FileListModel* list, const QString& path, int state);

    void openRequested(const QString& path);
    void openRequestedSide(const QString& path);
    void closeRequested(const QString& path);
    void removeRequested(const QString& path);
    void deleteRequested(const QString& path);
    void renameRequested(const QString& path);
    void compressionRequested(const QStringList paths);
    void decompressionRequested(const QStringList paths);

protected:
    struct Entry {
        QString path;
        FileData data;
    };
    // Appends the entry; false when the path is listed already.
    bool insertEntry(const QString& path, FileData::State state, const QString& type);
    bool removeRow(int row);
    // The type of a new entry.
    virtual QString typeOf(const QString& path) const;
    // The text a row shows: the file name of a path.
    virtual QString displayText(const QString& path) const;
    const std::vector<Entry>& entries() const { return entries_; }

private:
    void changeState(int row, FileData::State state);

    QString name_;
    std::vector<Entry> entries_;
    std::map<std::pair<QString, int>, QIcon> icons_;
    QList<QPointer<QTreeView>> views_;
    QString menuTarget_;
    std::vector<Entry> pending_;
};

// A list of file paths.
class FileListModel_Files : public FileListModel {
    Q_OBJECT
public:
    using FileListModel::FileListModel;
    bool canExplore() const override { return true; }
    bool canRemove() const override { return true; }
    bool canDelete() const override { return true; }
};

// The project's data files; the masters are those whose file name begins with "master".
class FileListModel_DataFiles : public FileListModel_Files {
    Q_OBJECT
public:
    using FileListModel_Files::FileListModel_Files;
    bool addFile(const QString& path) override;
    bool removeFile(const QString& path) override;
    void clear() override;
    bool canCall() const override { return true; }
    bool canRename() const override { return true; }
    QStringList getMasterFiles() const;
    // Asks the owner to run the menu target.
    void callMenu();

Q_SIGNALS:
    void masterFilesChanged();
    void callRequested(const QString& path);

private:
    void checkMasters(const QStringList& before);
};

// The project's plots, by name.
class FileListModel_Plots : public FileListModel {
    Q_OBJECT
public:
    using FileListModel::FileListModel;
    bool canRename() const override { return true; }
    bool canDelete() const override { return true; }

protected:
    QString displayText(const QString& path) const override { return path; }
};

// Save files of model states.
class FileListModel_SavedStates : public FileListModel_Files {
    Q_OBJECT
public:
    using FileListModel_Files::FileListModel_Files;
    bool canRestore() const override { return true; }
    bool canCompress() const override { return true; }
};

// Results files.
class FileListModel_ResultStates : public FileListModel_Files {
    Q_OBJECT
public:
    using FileListModel_Files::FileListModel_Files;
    bool canRestore() const override { return true; }
};

// The sets of one set-owning module, by full name (plug-in name followed by the set's name).
class FileListModel_Sets : public FileListModel {
    Q_OBJECT
public:
    using FileListModel::FileListModel;
    bool canDelete() const override { return true; }
    // The plug-in names an entry's type is taken from (the longest one it begins with), and
    // their readable names.
    void setTypes(const QStringList& types) { types_ = types; }
    void setTypeDescriptions(const QStringList& descriptions) { descriptions_ = descriptions; }
    const QStringList& types() const { return types_; }
    const QStringList& typeDescriptions() const { return descriptions_; }
    // Set by the owner before it announces the removal of a set with an empty name, which
    // means that every set of the module has gone: the next removal of a name that is not
    // listed removes every entry beginning with it; the flag lasts for one removal.
    void setRemovingAll(bool on) { removingAll_ = on; }
    bool removingAll() const { return removingAll_; }
    bool removeFile(const QString& path) override;

protected:
    QString typeOf(const QString& path) const override;
    QString displayText(const QString& path) const override;

private:
    QStringList types_;
    QStringList descriptions_;
    bool removingAll_ = false;
};

} // namespace kelvor
