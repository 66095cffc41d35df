// EditorModule: the GUI module "Editor", the spine of the data-file editor. It owns the
// project's data-file list ("Data Files") and the shared highlight settings, decides which
// editor page shows which file, and routes the requests of the list, the workspace and the main
// window to the pages. A page closed while it still has an undo or redo history is parked (kept
// alive with its dock, so reopening it brings the edits back); a page closed without one is
// destroyed and only its selection and horizontal scroll are remembered. The module also
// writes its record of the project file, the project master file "projectmaster.dat" and makes
// new data files.
//
// Files are identified by their cleaned absolute path, compared exactly (letter case counts),
// in the page registry and in both caches alike.
#pragma once

#include "viewgrund/src/filelistmodel.h"
#include "viewgrund/src/guimodule.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QKeySequence>

#include <functional>
#include <string>
#include <tuple>
#include <unordered_map>

class HighlightInfo;
class QAction;
class QColor;
class QMenu;

namespace kelvor {
class KelvorDockWidget;
class OptionsDialog;
} // namespace kelvor

namespace kelvorxd {

class EditorPage;
class FindReplaceDialog;

class EditorModule : public kelvor::GuiModule {
    Q_OBJECT
public:
    // Creates the data-file list with its state icons and the shared settings (loaded from
    // the settings file) and connects the list's requests, the engine's request for the
    // master file name, the application's activation and the main window's Run Project.
    explicit EditorModule(QObject* parent = nullptr);
    // Stores the shared settings and the search shortcuts. Parked pages and their docks are
    // left to their parents.
    ~EditorModule() override;

    QString getPluginName() const override { return QStringLiteral("Editor"); }
    // Makes the actions and the local-options menu, registers the open type "Data File:
    // Edit", fills the main window's Edit menu, connects the engine wrapper's notices,
    // registers the data-file list with the project pane and reads the stored search
    // shortcuts (group "editor", subgroup "shortcuts", names compared ignoring case).
    void initialize(QMainWindow* mainWindow) override;
    static EditorModule* instance() { return global_; }
    // The one find and replace window, made with the module on its Find tab.
    FindReplaceDialog* getFindReplaceDialog() const;

    // Preferences of group "editor": "cut or copy at cursor" (false), "inline help button"
    // (true), "replace slashes" (true).
    static bool getCutOrCopyLineAtCursor();
    static bool getInlineHelpButtonEnabled();
    static bool getReplaceSlashes();

    // The project's data-file list.
    kelvor::FileListModel_DataFiles* getDataFileNames() { return &dataFiles_; }
    // The full name of the master file last written; empty when none.
    const QString& getProjectMasterFileName() const { return projectMasterFileName_; }

    // Pages by path. getPageIfFileOpen: the registry's page unless the file is parked;
    // getPageIfCached: the parked page; getIfExists: the registry's page, parked or not.
    EditorPage* getPageIfFileOpen(const QString& fullPath) const;
    EditorPage* getPageIfCached(const QString& fullPath) const;
    EditorPage* getIfExists(const QString& fullFilePath) const;
    // Whether the file's page has unsaved edits; false without a page.
    bool isPageModified(const QString& fullFilePath) const;
    // Before a file runs: its page (parked or not) with unsaved edits is saved, so the engine
    // reads what the editor shows; false when that save failed (nothing should run).
    bool saveBeforeRun(const QString& path) const;
    // Before the program ends: one question per page with unsaved edits, parked pages
    // included, in registry order (Save, Discard and, with canCancel, Cancel); false when
    // cancelled or when a save failed.
    static bool askToSaveModifiedPages(bool canCancel);

    // A page for the file without placing it: the parked page taken back, the open page
    // (activated), or a new page read from disk (null when it cannot be read).
    EditorPage* prepare(const QString& fullFilePath);
    // A new page for the file with its dock, wired to the module, the list and the main
    // window; placing it is the caller's business.
    EditorPage* create(const QString& fullFilePath);
    // create, then the dock goes to the main window's focus tile.
    EditorPage* createAndPushToMainWindow(const QString& fullFilePath);
    // Discards every parked page, unsaved edits included; true.
    bool clearEditedPagesCache(bool prompt);

    // The absolute path of the first "data<n>.dat" (n = 1, 2, ...) missing from the current
    // directory: the name a new data file is offered.
    static QString getNewDataName();

    // The module's modified state as the main window sees it.
    void setModified(bool modified) override { modified_ = modified; }
    bool isModified() const { return modified_; }
    bool getInternalModified() const { return internalModified_; }

    // The module's record of the project file: "DataFiles" (the list) and "OpenFiles" (an
    // array of paths, written empty; an older project's names are opened on restore).
    void save(kelvor::Archive2& archive, bool interactive) const override;
    bool restore(kelvor::Archive2& archive, quint64 label, bool interactive) override;
    // Hides every page (parked or destroyed as when its tile closes), empties the list, the
    // master file name and both caches.
    void resetProject(bool interactive) override;
    bool saveAllItems() override;
    // Puts the dock of every open page with the dock of the preset's area (the console area
    // for the horizontal preset, the workspace otherwise).
    void setLayout(kelvor::PresetLayout layout) override;
    // One "Edit" entry per row of the data-file list, with the row's state.
    kelvor::FileDataList getProjectFileList() const override;
    // Opens the data files named on the command line and returns the other arguments:
    // "call" and "-test" keep the argument after them; a name with one of the suffixes dat,
    // b3dat, b2dat, j2dat, j3dat, edat, b3edat (exactly) is opened.
    QStringList processArguments(const QStringList& arguments) override;

    // The module's edit actions (made by initialize) in lists. The context menu's: undo,
    // redo, cut, copy, paste, select all (with the main window), then the search and block
    // commands, F1 help and Run Selection. The standard edit actions: the main window's undo
    // and redo (with includeUndoRedo), cut, copy, paste, select all. The search actions with
    // their names (texts without "&") and current shortcuts: Find, Find Next, Replace, Go to
    // Line, Go to Token.
    void getContextMenuActionList(QList<QAction*>* list) const;
    void getStandardEditActions(QList<QAction*>* list, bool includeUndoRedo) const;
    void getSearchActionList(QList<QAction*>* actions, QStringList* names,
                             QList<QKeySequence>* keys) const;
    // The search actions' tool tips: "%1 (%2)", their base text and current shortcut.
    void updateCustomToolTips();
    // Connects the last active page to the find and replace window, shows it with the page's
    // selection (at most 1024 bytes, possibly empty) added to the search history and selects
    // the tab (0 Find, 1 Replace). Nothing without a page.
    void launchFindReplaceDialog(int tab);

    // The options tab's relays, applied to every page in registry order: the background to
    // pages that are no Python file, the Python background to Python pages, code folding and
    // highlighting only where the page is a data file. The three preferences are stored in
    // group "editor" first.
    void setBackground(const QColor& color);
    void setPythonBackground(const QColor& color);
    void setTabSize(int size);
    void setLineNumbersVisible(bool on);
    void setCodeFoldingEnabled(bool on);
    void setIndentationGuidesEnabled(bool on);
    void setSyntaxHighlightingEnabled(bool on);
    void setWordWrapEnabled(bool on);
    void setCutOrCopyLineAtCursor(bool on);
    void setInlineHelpButtonEnabled(bool on);
    void setReplaceSlashes(bool on);

    // The actions, children of the module; null before initialize.
    QAction* newAction_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* openAction_ = nullptr;
    QAction* saveAllAction_ = nullptr;
    QAction* closeAllAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    QAction* infoAction_ = nullptr;
    QAction* findAction_ = nullptr;
    QAction* findNextAction_ = nullptr;
    QAction* findSelectionAction_ = nullptr;
    QAction* replaceAction_ = nullptr;
    QAction* blockCommentSelectionAction_ = nullptr;
    QAction* blockUncommentSelectionAction_ = nullptr;
    QAction* gotoAction_ = nullptr;
    QAction* gotoTokenAction_ = nullptr;
    QAction* autoFormatAction_ = nullptr;
    QAction* commandConversionAction_ = nullptr;
    QAction* runSelectionAction_ = nullptr;
    QAction* editorOptionsAction_ = nullptr;
    QAction* localOptionsAction_ = nullptr;
    QPointer<QMenu> localOptionsMenu_;
    QAction* localLineNumbersAction_ = nullptr;
    QAction* localCodeFoldingAction_ = nullptr;
    QAction* localIndentationGuides_ = nullptr;
    QAction* localSyntaxHighlighting_ = nullptr;
    QAction* localWordWrapping_ = nullptr;
    QAction* separatorAction1_ = nullptr;
    QAction* separatorAction2_ = nullptr;
    QAction* separatorAction3_ = nullptr;
    QAction* separatorAction4_ = nullptr;
    // Test seam: runs the editor options dialog instead of exec.
    static std::function<void(kelvor::OptionsDialog*)> optionsRunner_;

public Q_SLOTS:
    // Shows the file (name may be relative) in the workspace: an open file's dock moves to
    // the focus tile, moved first by side (0 keeps it, -1 the leftmost, else the rightmost);
    // any other file is prepared and placed there. Nothing when the focus tile may not close.
    // The flag has no effect.
    void openDataFile(const QString& name, bool flag, int side = 0);
    void openDataFile(const QString& name);
    void openDataFileLeft(const QString& name);
    // Opens each name in turn.
    void openDataFile(const QStringList& names, bool restore = false);
    // Asks for a file with the open dialog.
    void openDataFile();

    // The workspace removed an editor tile (w is the page's dock): parks the page when it can
    // undo or redo, else destroys it and remembers its selection and scroll. With exactly
    // Control held the file then leaves the list. Throws when w is no editor page's dock.
    void closeDataFileWidget(QWidget* w);
    // Hides the dock of the last active page, or of the file's page.
    void closeDataFile();
    void closeDataFile(const QString& fullPathName);
    void closeAllDataFiles();
    void saveDataFile();
    // Saves every page, parked ones included.
    void saveAllDataFiles();
    // Takes the file off the list (the file stays on disk).
    void removeDataFile(const QString& fullPathName);
    // Asks, then takes the file off the list and moves it to the trash.
    void deleteDataFile(const QString& fullPathName);

    // Asks every page whether its file changed on disk.
    void onApplicationActivated();
    // Modified when the module's own flag is set or any page is modified.
    void onModifiedChanged();
    void setInternalModified(bool b = true);

    // Asks for a new file's name (the dialog offers getNewDataName()), writes the new-file
    // header into it at once and shows it; null when nothing was created.
    EditorPage* newDataFile(QString caption = QString(), const QString& message = QString());

    // Rewrites "projectmaster.dat" in the project's folder (the current directory without a
    // project path), only while a main window exists: one "program call" line per master,
    // or the private master ("master-private.*dat") when there is not exactly one master; no
    // file without any. A master that cannot be quoted, or a file that cannot be written,
    // shows a warning and leaves no master name, so running the project asks for masters.
    void updateProjectMasterFile();
    // The engine asks for the master file's name.
    void onGetProjectMasterFileName(QStringList* names);
    // Saves every page and queues "program call" of the master file (with " suppress").
    void onExecuteProjectNow(bool suppress);

    // The engine's notices. A data file the engine reads ("file" input items, files of type
    // "Grid") joins the list. A tag opens its file (a parked page comes back first), selects
    // the position (1-based line and columns; a start column below 1: the whole line, an end
    // column below 1: to the line's end) and gives the focus back to the line edit that had
    // it. An error selects the first place its text names in a listed file, else the
    // signal's own line when that file is listed; an expected error opens nothing. A warning
    // picked at the console selects its line in a listed file.
    void onPushInputItem(const char* type, const QString& name, bool start);
    void onPopInputItem(const char* type, const QString& name);
    void onStartProcessingFile(const QString& fullPathName, const QString& type);
    void onTagInEditor(const QString& source, long long line, long long columnStart,
                       long long columnEnd);
    void onError(const QString& error, int line, const QString& file, bool expected);
    void onWarning(int line, const QString& file);

    // The page's tool-bar actions: new, open, save, undo, redo, cut, copy, paste, select
    // all, the search and block commands, Run Selection, the options and F1 help (nothing
    // without the main window).
    void onRequestActionList(QList<QAction*>* list);

    // Forwarded to the last active page; nothing without one. find and replace open the
    // find and replace window on their tab.
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();
    void clear();
    void information();
    void find();
    void findNext();
    void findSelection();
    void replace();
    void blockCommentSelection();
    void blockUncommentSelection();
    void gotoLine();
    void gotoToken();
    void autoFormatFile();
    void onRunSelection();
    void onLocalLineNumbers(bool on);
    void onLocalCodeFolding(bool on);
    void onLocalIndentationGuides(bool on);
    void onLocalSyntaxHighlighting(bool on);
    void onLocalWordWrapping(bool on);

    // Enabled and checked states. The Edit menu follows the active page when it is an editor
    // page (all off otherwise); activation follows the last active page and checks the local
    // options from it; a columnar selection disables Find Selection and the block commands.
    void editMenuAboutToShow();
    void editPageActivated();
    void editPageDeactivated();
    void localOptionsMenuAboutToShow();
    void onRedoAvailable(bool available);
    void onRunSelectionEnabled();
    // The main window's Paste is enabled exactly when the clipboard holds text.
    void clipboardChanged();

    // A modal options dialog with the editor tab, over the last active page (nothing without
    // one); the main options dialog gets an editor tab through optionsDialog.
    void showEditorOptions();
    void optionsDialog(kelvor::OptionsDialog* dialog);

Q_SIGNALS:
    // A page's status text.
    void statusMessageChanged(const QString& message);
    // A file left the data-file list through removeDataFile or deleteDataFile.
    void dataFileRemoved(const QString& fullPath);

public:
    static EditorModule* global_;
    HighlightInfo* info_ = nullptr;

private:
    using Selection = std::tuple<unsigned long long, unsigned long long, int>;

    // The actions, menus and connections of initialize.
    void makeActions();
    void fillEditMenu();
    void readShortcuts();
    void writeShortcuts() const;
    // Enables the page-dependent actions for the page (none: all off).
    void enableFor(EditorPage* page);
    void checkLocalOptions(EditorPage* page);

    // The list lists the file (when it does not yet) and marks it open.
    void markOpen(const QString& path);
    // Sets the module's own flag when it is clear.
    void noteChanged();
    // Clears the module's own flag, when set, and applies the modified rule.
    void settleModified();
    // The page's dock leaves the workspace (the main window hides it).
    static void hidePage(EditorPage* page);

    kelvor::FileListModel_DataFiles dataFiles_;
    bool internalModified_ = false;
    bool modified_ = false;
    QString projectMasterFileName_;
    std::unordered_map<std::string, Selection> contextCache_;
    std::unordered_map<std::string, QPointer<kelvor::KelvorDockWidget>> editedPagesCache_;
    QPointer<FindReplaceDialog> findReplaceDialog_;
};

} // namespace kelvorxd
