// TerminalModule: the console module ("Terminal"), the program's owner of the model's files as
// the project sees them. It holds the project's lists of plots, saved states and results
// files; makes the File-menu actions Call, Save, Save As and Restore (and the application-wide
// Ctrl+Alt+C and Ctrl+Alt+R); registers the open types "Data File: Call", "Saved State: Add"
// and "Results File: Add"; turns actions, list requests and the engine's notices into engine
// commands ("program call", "model restore", "model save", "model result import", "model new")
// and follows which save file and which results file the model state comes from. It also
// relays the engine's prompts and wait notices and shows the compression progress box.
//
// Every file name goes into a command through guibase::encodeInQuotes (names other than the
// called data file relative to the current folder); a name it cannot quote throws, and
// nothing is issued.
//
// Project: the module's record ("SaveFile", "Kernel", "SaveFiles", "ResultFiles") comes first
// in the project file; the save file that was open waits in storedSaveFile_ until the whole
// project is read (onRestoreProjectComplete offers to restore it). The command-line words
// "quit", "-test <file>", save files and "call <file>" become engine commands.
//
// Sets: registerSets makes one set list per set-owning module named by the main window and
// keeps it in step with the module's setAdded/setRemoved; a set's full name is the module's
// plug-in name (its magic) followed by the set's own name.
#pragma once

#include "viewgrund/src/filelistmodel.h"
#include "viewgrund/src/guimodule.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <map>
#include <vector>

class QAction;
class QFont;
class QColor;

namespace kelvorxd {

class WaitNoticeDialog;

class TerminalModule : public kelvor::GuiModule {
    Q_OBJECT
public:
    TerminalModule();
    ~TerminalModule() override;

    static TerminalModule* global_;
    static TerminalModule* instance() { return global_; }
    // The type words of the main window's file signals and the project file entries.
    static const QString saveFileType_;
    static const QString resultFileType_;

    QString getPluginName() const override { return QStringLiteral("Terminal"); }
    // The actions and shortcuts, the open types, the lists' icons and requests, and the
    // notices of the engine wrapper and the kernel output object.
    void initialize(QMainWindow* mainWindow) override;
    // Tabs the Listing pages onto the dock of the console area (horizontal, vertical and
    // single presets) or of the main area (wide presets).
    void setLayout(kelvor::PresetLayout layout) override;
    // Saved states, then results files; a path in both keeps its results entry.
    kelvor::FileDataList getProjectFileList() const override;

    // The module's project record, written inside the object the main window opens for it.
    void save(kelvor::Archive2& archive, bool interactive) const override;
    bool restore(kelvor::Archive2& archive, quint64 label, bool interactive) override;
    // Offers to save a changed model state first (Yes saves and waits); the save file name for
    // the record, relative to the current folder.
    QString checkAndSaveModel() const;
    // Empties the module's project state; interactive sends "project new" first.
    void resetProject(bool interactive) override;
    // Pushes the commands of the words it handles; the other arguments, in order.
    QStringList processArguments(const QStringList& arguments) override;

    // Set registration and the lookups by prefix (case-sensitive).
    void registerSets(const QStringList& theNames);
    QString getMagicFromFullName(const QString& fullName) const;
    QString pageTypeToMagic(unsigned type) const;
    bool findNewMagic(const QString& newMagic, QString& modName) const;
    kelvor::FileListModel_Sets* getMutableSetsList(const QString& typeWithName);
    std::vector<QPointer<kelvor::GuiModule>> getGuiModulesSets() const
    {
        return registeredModules_;
    }
    QString getStoredSaveFile() const { return storedSaveFile_; }

    QAction* getCallAction() const { return callAction_; }
    QAction* getSaveAction() const { return saveAction_; }
    QAction* getSaveAsAction() const { return saveAsAction_; }
    QAction* getRestoreAction() const { return restoreAction_; }
    QAction* getSepAction() const { return sepAction_; }
    QAction* getSeparatorAction() const { return separatorAction_; }
    QString getSaveFileName() const { return currentSaveFile_; }
    QString getResultFileName() const { return currentResultFile_; }
    QString getLastSaveFile() const { return lastSaveFile_; }
    QString getLastDataFile() const { return lastDataFile_; }
    kelvor::FileListModel_Plots& getMutablePlotsList() { return plots_; }
    const kelvor::FileListModel_SavedStates& getSaveFileList() const { return saveFiles_; }
    const kelvor::FileListModel_ResultStates& getResultFileList() const { return resultFiles_; }
    kelvor::FileListModel_SavedStates& getMutableSaveFileList() { return saveFiles_; }
    kelvor::FileListModel_ResultStates& getMutableResultFileList() { return resultFiles_; }
    bool getInternalModified() const { return internalModified_; }
    quint64 getAfterNewID() const { return afterNewID_; }

    // Issues the save command for the file: sent and its reply stored when waitString is
    // given, else pushed. An empty name does nothing.
    void saveModel(const QString& name, QString* waitString) const;
    // Asks for a file and saves into it; the file name, or "" when cancelled or when a
    // waited-for save answered an error.
    QString saveModelAs(QString* waitString) const;

public Q_SLOTS:
    // After the whole project was read: offers to restore the save file that was open.
    void onRestoreProjectComplete(bool interactive);
    void openSet(const QString& setTypeAndName);
    void closeSet(const QString& setTypeAndName);
    // Pushes the owning module's delete command and announces setDeleted at once.
    void deleteSet(const QString& setTypeAndName);

    // Model state commands.
    void executeNew(QObject* receiver, const char* slot);
    void executeCall();
    void executeCall(const QString& name, bool multiple);
    void executeSave();
    void executeSaveAs();
    void executeRestore(QString* waitString = nullptr);
    void executeRestore(const QString& filename, QString* waitString = nullptr);
    void executeRestore(const QStringList& filenames);
    void executeResultImport(const QString& filename);
    void executeResultImport(const QStringList& filenames);
    void onOpenItemSave(const QString& fullPathname, bool multiple);
    void onOpenItemResult(const QString& fullPathname, bool multiple);

    // The engine's notices.
    void onSaveModelState(const QString& name);
    void onRestoreModelState(const QString& name);
    void onResetModelState();
    void onExportResultFile(const QString& name);
    void onImportResultFile(const QString& name);
    void onModelModified(bool modified);
    void setInternalModified(bool modified);
    void checkModified();

    // Requests of the saved-state list.
    void onOpenRequested(const QString& fullPathName);
    void onCloseRequested(const QString& fullPathName);
    void onRemoveRequested(const QString& fullPathName);
    void onDeleteRequested(const QString& fullPathName);
    // Requests of the results list.
    void onResultImportRequested(const QString& fullPathName);
    void onResultCloseRequested(const QString& fullPathName);
    void onResultRemoveRequested(const QString& fullPathName);
    void onResultDeleteRequested(const QString& fullPathName);
    // After the "model new" of a remove or delete request; each acts only for the latest
    // "model new", after success, and once the file is no longer current.
    void removeAfterNew(quint64 id, const QString& error);
    void deleteAfterNew(quint64 id, const QString& error);
    void removeResultAfterNew(quint64 id, const QString& error);
    void deleteResultAfterNew(quint64 id, const QString& error);

    // Compression of listed files, with the progress box; nothing without an engine.
    void onCompressionRequested(const QStringList fileList);
    void onDecompressionRequested(const QStringList fileList);

    void closeAllPrintPages();
    void setListFont(const QFont& font);
    void setListColor(const QColor& color);
    void setListBackground(const QColor& color);
    void onPushInputItem(const char* type, const QString& name, bool start);
    void onPopInputItem(const char* type, const QString& name);
    void onPrompt(const QString& message, const QString& options, const QString& keys, uint ok,
                  uint cancel);
    void onWaitNotice(bool show, const QString& message);

Q_SIGNALS:
    void projectReset(bool interactive);
    void cancelWait();
    void setDeleted(const QString& typeAndName);

protected:
    // The module marks itself modified (the project must be saved again).
    void markModified() { setInternalModified(true); }
    // Opens the path in the list, listing it first when it is not listed yet.
    static void openInList(kelvor::FileListModel& list, const QString& path);
    // The question before a file is deleted; true on Yes.
    static bool confirmDelete(const QString& path);
    void compress(const QStringList& fileList, bool compressing);

    std::map<unsigned, QString> typeToMagic_;
    QStringList magics_;
    QString currentSaveFile_;
    QString currentResultFile_;
    QString lastSaveFile_;
    QString lastDataFile_;
    QString lastPlot_;
    QAction* callAction_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* saveAsAction_ = nullptr;
    QAction* restoreAction_ = nullptr;
    QAction* separatorAction_ = nullptr;
    QAction* sepAction_ = nullptr;
    std::map<QString, kelvor::FileListModel_Sets*> registeredSets_;
    std::vector<QPointer<kelvor::GuiModule>> registeredModules_;
    kelvor::FileListModel_Plots plots_;
    kelvor::FileListModel_SavedStates saveFiles_;
    kelvor::FileListModel_ResultStates resultFiles_;
    bool internalModified_ = false;
    bool modelModified_ = false;
    quint64 afterNewID_ = 0;
    QString afterNewFile_;
    QString afterNewResultFile_;
    QString storedSaveFile_;
    // The wait box of the current notice, while it is open.
    QPointer<WaitNoticeDialog> waitDialog_;
};

} // namespace kelvorxd
