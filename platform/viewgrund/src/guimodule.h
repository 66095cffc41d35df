// GuiModule: the base of the program's GUI modules (console, editor, project, plots, sets):
// project record, layout, command-line words, project files and the set-owner operations; and
// GuiModuleList, the modules by their registered names. Also the layout presets and areas and
// the project-file records (FileData) the modules report.
#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <map>

class QMainWindow;

namespace kelvor {

class Archive2;
class IPage;
class IThing;
class ProjectTreeItem;

// The arrangements of panes the main window offers.
enum PresetLayout {
    HorizontalPresetLayout = 0,
    VerticalPresetLayout = 1,
    SinglePresetLayout = 2,
    WidePresetLayout = 3,
    VospPresetLayout = 4
};

// The areas of a layout a module can ask the main window for (getLayoutAreaDockWidget).
enum LayoutArea { ConsoleLayoutArea = 0, MainLayoutArea = 1 };

// One file (or named entry) of the project as a module reports it.
struct FileData {
    enum State { None = 0, Opened = 1, Closed = 2, Modified = 3, Missing = 4, ClosedModified = 5 };
    QString name_;
    QString type_;
    State state_ = None;
    QVariant var_;
};
// Path → record; a path may appear more than once (in lists of different owners).
using FileDataList = QMultiMap<QString, FileData>;
// Entry keys with their object-tree nodes, in report order.
using TreeItems = QList<QPair<QString, ProjectTreeItem*>>;

class GuiModule : public QObject {
    Q_OBJECT
public:
    explicit GuiModule(QObject* parent = nullptr);
    ~GuiModule() override;

    // The module's registered name; also the prefix of its full set names.
    virtual QString getPluginName() const = 0;
    // The minor version of the module's project record.
    virtual int getMinorVersion() const { return 0; }
    // Called once by the main window after every module is registered.
    virtual void initialize(QMainWindow* mainWindow) { Q_UNUSED(mainWindow) }
    virtual void resetProject(bool interactive) { Q_UNUSED(interactive) }
    // The module's record of the project file; restore answers true when it handled the label.
    virtual void save(Archive2& archive, bool interactive) const
    {
        Q_UNUSED(archive)
        Q_UNUSED(interactive)
    }
    virtual bool restore(Archive2& archive, quint64 label, bool interactive)
    {
        Q_UNUSED(archive)
        Q_UNUSED(label)
        Q_UNUSED(interactive)
        return false;
    }
    virtual void remap(Archive2& archive) { Q_UNUSED(archive) }
    // Saves every modified item the module owns; false when one could not be saved.
    virtual bool saveAllItems() { return true; }
    virtual void setLayout(PresetLayout layout) { Q_UNUSED(layout) }
    // Takes the command-line words it handles and returns the rest.
    virtual QStringList processArguments(const QStringList& arguments) { return arguments; }
    // The project's files this module holds.
    virtual FileDataList getProjectFileList() const { return {}; }
    // A module whose project state changed marks the main window modified; only a project
    // save or reset clears the mark.
    virtual void setModified(bool modified);

    // Set-owner operations: neutral answers for a module that owns no sets.
    virtual bool registerAsSetType() const { return false; }
    virtual unsigned getPageType() const { return 0; }
    virtual QString setTypeDecsriptor() const { return {}; }
    virtual QString openSetIcon() const { return {}; }
    virtual QString closeSetIcon() const { return {}; }
    virtual QString setIcon() const { return {}; }
    virtual QString newSetMagic() const { return {}; }
    virtual QString deleteSetCommand() const { return {}; }
    virtual QStringList getSetList() const { return {}; }
    virtual void onSetAdded(const IThing* thing) { Q_UNUSED(thing) }
    // The name of a new set the user chose, or "" when cancelled.
    virtual QString askToCreateNewSet() { return {}; }
    virtual IPage* createPage() { return nullptr; }
    virtual QString pageStartName() const { return {}; }

Q_SIGNALS:
    void setAdded(const QString& name);
    void setRemoved(const QString& name);
};

// The program's modules by registered name, iterated in name order. An entry may be null (a
// name reserved, or a module that has gone).
class GuiModuleList {
public:
    using Map = std::map<QString, QPointer<GuiModule>>;

    static GuiModuleList* instance() { return global_; }
    static GuiModuleList* global_;

    GuiModuleList();
    ~GuiModuleList();
    GuiModuleList(const GuiModuleList&) = delete;
    GuiModuleList& operator=(const GuiModuleList&) = delete;

    // Registers the module under the name (a second registration replaces the first); null
    // reserves the name.
    void add(const QString& name, GuiModule* module);
    void remove(const QString& name);
    // The module of that name, or null.
    GuiModule* find(const QString& name) const;
    // The modules that exist, in name order.
    QList<GuiModule*> modules() const;

    Map::const_iterator begin() const { return map_.begin(); }
    Map::const_iterator end() const { return map_.end(); }
    size_t size() const { return map_.size(); }

private:
    Map map_;
};

} // namespace kelvor
