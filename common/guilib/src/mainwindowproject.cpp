// KelvorMainWindow's project part: the project file (writing, opening with its header check and
// progress), the project commands of the File menu, the recent projects and the engine's
// project requests. The layout is in docs/formats.md ("The project file").
#include "guilib/src/kelvormainwindow.h"

#include "base/src/baseexception.h"
#include "guilib/src/editormodule.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/modelpage.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/progressfile.h"
#include "guilib/src/projectsaveheader.h"
#include "guilib/src/terminalmodule.h"
#include "guilib/src/terminalpage.h"
#include "guilib/src/tiledviewer.h"
#include "guilib/src/workspacedelegate.h"
#include "guiengine/src/claimprogram.h"
#include "guiengine/src/guikernelinput.h"
#include "kernel/interface/ikernel.h"
#include "kernel/interface/iprogram.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "shared/src/file.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/guibase.h"
#include "viewgrund/src/guimodule.h"
#include "viewgrund/src/kelvorfiledialog.h"
#include "viewgrund/src/paneaction.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

namespace kelvorxd {

using kelvor::guibase::warn;

namespace {

using kelvor::Archive2;
using kelvor::Label;

// The version of the body's layout; a newer one is refused.
constexpr int projectLayoutVersion = 1;

// Used for the file dialogs and also by addExtension, which gets the same filter text to complete
// a typed name.
const char* const projectFilter = "Project Files (*.prj)";

// While a project or its layout is read, a plot that leaves the workspace goes straight into a
// buffer; the flag is lowered on every way out.
class PlotRestoreFlag {
public:
    PlotRestoreFlag()
    {
        if (PlotModule* plots = PlotModule::instance())
            plots->setOnRestoreProject(true);
    }
    ~PlotRestoreFlag()
    {
        if (PlotModule* plots = PlotModule::instance())
            plots->setOnRestoreProject(false);
    }
    // A copy's destructor would lower the flag while the original is still in use.
    PlotRestoreFlag(const PlotRestoreFlag&) = delete;
    PlotRestoreFlag& operator=(const PlotRestoreFlag&) = delete;
};

} // namespace

// --- Writing

QString KelvorMainWindow::saveProject(const QString& path, bool interactive)
{
    // An empty result stands for success; failures come back as text, and showing it is left to
    // the caller.
    if (path.isEmpty())
        return QStringLiteral("The project has no file name.");
    // Made absolute first, since projectPath_ and the recent list hold this form and compare it as
    // plain text.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The console module's record comes first, then the others in module order.
    QList<kelvor::GuiModule*> modules = getModules();
    // removeOne answers true only if the console module was in the list, so a module that is not
    // registered is not added.
    if (TerminalModule* terminal = TerminalModule::instance(); modules.removeOne(terminal))
        modules.prepend(terminal);
    try {
        shared::FileWriteErr file{IString(absolute.toStdString())};
        file.setTemporary(true);
        file.open(shared::File::Binary, shared::File::Truncate);
        {
            // The archive lives in its own block so that it is destroyed before file.close() is
            // called below.
            Archive2 a(file, Archive2::State::Save, Archive2::Text, Archive2::Project);
            a.init();
            // The header stands ahead of the "Project" object because restoreProject has to read
            // and check it before it resets anything.
            kelvor::GenericSaveFileHeader::saveHeader(a, ProjectSaveHeader());
            a.saveObjFunc(
                "Project",
                [&](Archive2& p) {
                    // Written first, so that a reader can refuse a newer layout before it meets a
                    // module record.
                    p.save("Version", projectLayoutVersion);
                    p.saveLabel("GuiModuleList");
                    p.addDivider();
                    {
                        // The array is given its length up front, so the loop has to write exactly
                        // one object for each module. A module cannot simply be skipped inside it.
                        Archive2::ArraySave array(p, uint64_t(modules.size()),
                                                  Archive2::Type::Object, Archive2::Newline);
                        for (kelvor::GuiModule* module : modules) {
                            p.saveObjFunc(
                                Label(),
                                [module, interactive](Archive2& m) {
                                    // The name has to come before the record: restoreProject finds
                                    // the module by it and passes over a record whose module is
                                    // not known yet.
                                    m.save("Name", module->getPluginName());
                                    m.saveObjFunc(
                                        "Record",
                                        [module, interactive](Archive2& r) {
                                            module->save(r, interactive);
                                        },
                                        typeid(*module));
                                },
                                typeid(kelvor::GuiModule));
                        }
                    }
                    p.addCount();
                    // The tiled viewer's layout, then the workspace's recent list.
                    p.saveObjFunc(
                        "Layout",
                        [this](Archive2& layout) {
                            // Tiles named after their contents (a file saved under another
                            // name since) find their panes again when the layout is read.
                            if (workspaceDelegate_)
                                workspaceDelegate_->nameTiles();
                            if (tiledViewer_)
                                layout.saveObj("Viewer", *tiledViewer_);
                            if (workspaceDelegate_)
                                layout.saveObj("Recent", *workspaceDelegate_);
                        },
                        typeid(KelvorMainWindow));
                    p.saveObjFunc(
                        "Panes",
                        [](Archive2& panes) {
                            // These two pages are saved here, apart from the module records. A
                            // page that does not exist is left out, and restoreProject then does
                            // not meet its label.
                            if (TerminalPage* console = TerminalPage::global_)
                                panes.saveObj("Terminal", *console);
                            if (ModelPage* model = ModelPage::current_)
                                panes.saveObj("Model", *model);
                        },
                        typeid(KelvorMainWindow));
                },
                typeid(KelvorMainWindow));
            a.cleanup();
        }
        if (!file.close())
            return QStringLiteral("The project file %1 could not be written.").arg(absolute);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    // Reached only after the file was written and closed, so a failed save keeps the old path and
    // the modified mark. The comparison has to come before projectPath_ is overwritten.
    const bool moved = projectPath_ != absolute;
    projectPath_ = absolute;
    addRecentProject(absolute);
    setWindowModified(false);
    if (moved)
        Q_EMIT projectPathChanged(absolute);
    return QString();
}

// --- Reading

bool KelvorMainWindow::restoreProject(const QString& path, bool interactive, const QString& doc)
{
    Q_UNUSED(doc)
    const PlotRestoreFlag plotsRestoring;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // This check and those down to the header come before resetProject, so a wrong path or a
    // foreign file leaves the open project as it was.
    if (!QFileInfo(absolute).isFile()) {
        warn(QStringLiteral("Cannot find file %1.").arg(absolute));
        return false;
    }
    ProgressFile file(absolute);
    if (!file.open()) {
        warn(QStringLiteral("Cannot open file %1.").arg(absolute));
        return false;
    }
    Archive2 a(file, Archive2::State::Restore, Archive2::Text, Archive2::Project);
    ProjectSaveHeader header;
    try {
        a.init();
    } catch (const std::exception& e) {
        warn(QStringLiteral("%1 is not a project file: %2").arg(absolute, QString::fromUtf8(e.what())));
        return false;
    }
    // The header is checked before the open project is touched.
    if (!ProjectSaveHeader::restoreHeader(a, &header))
        return false;
    // The progress dialog is given the header, so it can start only after the header has been
    // read.
    file.startDialog(header, this);

    // From here on the former project is gone, and a later failure does not bring it back.
    resetProject(interactive);
    QList<kelvor::GuiModule*> modules = getModules();
    // Gives null for a name that no module has; the record that follows is then skipped.
    auto findModule = [&modules](const QString& name) -> kelvor::GuiModule* {
        for (kelvor::GuiModule* m : modules)
            if (m->getPluginName() == name)
                return m;
        return nullptr;
    };
    try {
        // Labels are compared in their encoded form, which also lets them serve as case values in
        // the switch below.
        if (a.restoreLabel() != Label("Project").encode_)
            throw Exception("The project file holds no project.");
        a.restoreObjFunc([&](Archive2& p, uint64_t label) {
            switch (label) {
            case Label("Version").encode_: {
                int version = 0;
                p.restore(version);
                // An equal or older version is accepted: with the constant at 1, a file marked 2
                // is refused. The exception ends in the catch block below, which shows its text.
                if (version > projectLayoutVersion)
                    throw Exception("The project file's layout %1 is newer than this program "
                                    "reads.",
                                    QString::number(version));
                return true;
            }
            case Label("GuiModuleList").encode_:
                p.startArrayRestore();
                while (p.checkArray()) {
                    // Declared anew for each array element, so that a record without a known name
                    // cannot go to the module of the element before it.
                    kelvor::GuiModule* module = nullptr;
                    p.restoreObjFunc([&](Archive2& m, uint64_t l) {
                        if (l == Label("Name").encode_) {
                            QString name;
                            m.restore(name);
                            module = findModule(name);
                            return true;
                        }
                        if (l != Label("Record").encode_)
                            return false;
                        // A record of a module this program does not have is passed over.
                        if (!module)
                            return m.skipValue();
                        // The module is handed the labels of its own record one by one and answers
                        // for each; this function knows nothing of their meaning.
                        return m.restoreObjFunc([module, interactive](Archive2& r, uint64_t rl) {
                            return module->restore(r, rl, interactive);
                        });
                    });
                }
                return true;
            case Label("Layout").encode_: {
                // Set only when the file held a viewer layout and there is a viewer to take it;
                // otherwise the tiles stay as resetProject left them.
                bool viewer = false;
                p.restoreObjFunc([&](Archive2& layout, uint64_t l) {
                    if (l == Label("Viewer").encode_) {
                        if (!tiledViewer_)
                            return layout.skipValue();
                        viewer = true;
                        return layout.restoreObj(*tiledViewer_);
                    }
                    if (l == Label("Recent").encode_)
                        return workspaceDelegate_ ? layout.restoreObj(*workspaceDelegate_)
                                                  : layout.skipValue();
                    return false;
                });
                // The saved shape with named placeholders; the tiles it takes apart do not
                // enter the recent list.
                if (viewer) {
                    if (workspaceDelegate_)
                        workspaceDelegate_->suspendMRU();
                    tiledViewer_->rebuildLayout();
                    if (workspaceDelegate_)
                        workspaceDelegate_->resumeMRU();
                }
                return true;
            }
            case Label("Panes").encode_:
                return p.restoreObjFunc([](Archive2& panes, uint64_t l) {
                    if (l == Label("Terminal").encode_) {
                        // The console page is not created here, unlike the model page below;
                        // without one its saved state is passed over.
                        if (TerminalPage* console = TerminalPage::global_)
                            return panes.restoreObj(*console);
                        return panes.skipValue();
                    }
                    if (l == Label("Model").encode_) {
                        if (ModelPage* model = prepareModelPage())
                            return panes.restoreObj(*model);
                        return panes.skipValue();
                    }
                    return false;
                });
            default:
                return false;
            }
        });
        a.cleanup();
        // The remap pass.
        a.setState(Archive2::State::Remap);
        a.setTarget(static_cast<shared::Stream*>(nullptr));
        a.init();
        for (kelvor::GuiModule* module : modules)
            module->remap(a);
        a.cleanup();
    } catch (const std::exception& e) {
        warn(QStringLiteral("The project file %1 could not be read:\n%2")
                 .arg(absolute, QString::fromUtf8(e.what())));
        // projectPath_ was cleared by resetProject and is still empty here, so after a failed read
        // the program has no current project file.
        return false;
    }
    // The panes are filled only after the remap pass, when the modules have settled their restored
    // data.
    afterRemapProject();
    projectPath_ = absolute;
    addRecentProject(absolute);
    // Done after the panes are filled, so that a modified mark set on the way does not survive the
    // loading.
    setWindowModified(false);
    Q_EMIT restoreProjectComplete(interactive);
    return true;
}

// Gives the current model page, making it first if needed. The result is null if there is no
// "Model" action or if preparing it yields no page, so the caller has to check.
ModelPage* KelvorMainWindow::prepareModelPage()
{
    if (ModelPage* page = ModelPage::current_)
        return page;
    // The pane's own action makes and docks the page, so that the layout's tile of the pane
    // finds the same page; the tile shows it.
    for (kelvor::PaneAction* action : kelvor::PaneAction::getList()) {
        // The list holds other kinds of actions too; for those the cast gives null and the loop
        // goes on.
        auto* create = qobject_cast<kelvor::CreatePaneAction*>(action);
        if (!create || create->name() != QLatin1String("Model"))
            continue;
        create->prepare();
        if (QDockWidget* dock = create->getDock())
            dock->hide();
        break;
    }
    // Read again, because the page comes into being as an effect of prepare() and is not returned
    // by it.
    return ModelPage::current_;
}

void KelvorMainWindow::afterRemapProject()
{
    // The named placeholders of the restored layout get the panes they stood for.
    if (tiledViewer_)
        tiledViewer_->repopulate();
    // The plots the layout named are open again: the IDs of the rest are made consistent.
    if (PlotModule* plots = PlotModule::instance())
        plots->cleanUpIDs();
    // Comes last, so that it judges the layout after the restored panes have been put in.
    ensurePanelOpen();
}

void KelvorMainWindow::resetProject(bool interactive)
{
    // Asks nothing about unsaved changes. The File menu commands call askToSaveChanges beforehand,
    // while an engine restore request gets here without that question.
    for (kelvor::GuiModule* module : getModules())
        module->resetProject(interactive);
    // One empty tile and an empty recent list.
    if (tiledViewer_)
        tiledViewer_->reset();
    projectPath_.clear();
    setWindowModified(false);
    Q_EMIT resetProjectComplete();
}

// --- Commands

bool KelvorMainWindow::askToSaveChanges(bool canSave)
{
    // The result tells whether the caller may go on: true if nothing is modified, after Discard or
    // after a successful save; false after Cancel or if the save failed or was called off.
    bool model = false;
    bool project = false;
    if (!isModified(&model, &project))
        return true;
    const QString text = model && project ? QStringLiteral("Save changes to the current project and model?")
                         : model          ? QStringLiteral("Save changes to the current model?")
                                          : QStringLiteral("Save changes to the current project?");
    const QMessageBox::StandardButtons buttons =
        canSave ? QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel
                : QMessageBox::Discard | QMessageBox::Cancel;
    // The default button is one that loses nothing: Save where it is offered, otherwise Cancel.
    const int answer = QMessageBox::warning(kelvor::Application::getCenterWidget(),
                                            kelvor::Application::getDialogTitle(), text, buttons,
                                            canSave ? QMessageBox::Save : QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel)
        return false;
    // A project without a file goes through the Save As dialog. Cancelling that dialog gives
    // false, so the command that asked is stopped as well.
    if (answer == QMessageBox::Save)
        return projectPath_.isEmpty() ? onFileSaveAs() : onFileSave();
    return true;
}

bool KelvorMainWindow::autoTestRun()
{
    // The input's own flag is asked first, which spares claiming the program when it already gives
    // the answer.
    if (GuiKernelInput* input = GuiKernelInput::global_; input && input->autoTestMode())
        return true;
    ClaimProgram claim(static_cast<unsigned>(-1));
    // The claim can come back without a program, so it is tested before use; without a kernel the
    // run counts as an ordinary one.
    kelvor::IKernel* kernel = claim ? claim->getIKernel() : nullptr;
    return kernel && kernel->getAutoTestMode();
}

bool KelvorMainWindow::askToEndProgram()
{
    // Automatic-test runs end without a question.
    if (autoTestRun())
        return true;
    // While a command runs the project cannot be saved (the engine is in the middle of it):
    // only Discard or Cancel; the data files can always be saved.
    if (!askToSaveChanges(!GuiKernelInput::isProcessing()))
        return false;
    // The data files are asked about after the project. A refusal in either question keeps the
    // program running.
    return EditorModule::askToSaveModifiedPages(true);
}

void KelvorMainWindow::onEngineQuit()
{
    // Taken and cleared before the message box opens. The box runs its own event loop, so a second
    // call arriving meanwhile finds no notice and returns.
    const QString notice = engineNotice_;
    engineNotice_.clear();
    if (notice.isEmpty() || autoTestRun())
        return;
    QMessageBox::critical(kelvor::Application::getCenterWidget(),
                          kelvor::Application::getDialogTitle(), notice);
    // The program ends whatever the answers: no Cancel.
    EditorModule::askToSaveModifiedPages(false);
}

bool KelvorMainWindow::onFileNew()
{
    if (!askToSaveChanges())
        return false;
    // The old project is dropped before a file name is chosen, so cancelling the dialog below does
    // not bring it back.
    resetProject(true);
    const QString caption =
        QStringLiteral("Create a %1 project file.").arg(KelvorApplication::getEngineName());
    QString selected;
    QString path = kelvor::KelvorFileDialog::getSaveFileName(
        this, caption, kelvor::getCurrentDirectory(), QString::fromLatin1(projectFilter),
        &selected);
    // A cancelled dialog still counts as success: the new project simply stays empty and without a
    // file.
    if (path.isEmpty())
        return true;
    path = kelvor::guibase::addExtension(path, QString::fromLatin1(projectFilter));
    // Saved as non-interactive, unlike the Save commands, and the value is passed on to each
    // module's save.
    const QString failed = saveProject(path, false);
    if (!failed.isEmpty()) {
        warn(failed);
        return false;
    }
    Q_EMIT createNewProject();
    return true;
}

bool KelvorMainWindow::onFileOpen()
{
    if (!askToSaveChanges())
        return false;
    const QString caption =
        QStringLiteral("Load a %1 project file.").arg(KelvorApplication::getEngineName());
    // Starts in the folder of the open project, or in the current directory if the project has no
    // file.
    const QString start = projectPath_.isEmpty() ? kelvor::getCurrentDirectory()
                                                 : QFileInfo(projectPath_).absolutePath();
    const QString path = kelvor::KelvorFileDialog::getOpenFileName(
        this, caption, start, QString::fromLatin1(projectFilter));
    if (path.isEmpty())
        return false;
    // restoreProject does the reset itself, so the open project stays untouched until a file has
    // been chosen and its header accepted.
    return restoreProject(path, true, QString());
}

bool KelvorMainWindow::onFileSave()
{
    // Without a file name this gives false and opens no dialog; the switch to Save As is made in
    // askToSaveChanges.
    if (projectPath_.isEmpty())
        return false;
    const QString failed = saveProject(projectPath_, true);
    if (!failed.isEmpty()) {
        warn(failed);
        return false;
    }
    return true;
}

bool KelvorMainWindow::onFileSaveAs()
{
    const QString caption =
        QStringLiteral("Save a %1 project file.").arg(KelvorApplication::getEngineName());
    // The full path is passed, not just the folder as in onFileOpen, so that the dialog can start
    // from the present file name.
    const QString start = projectPath_.isEmpty() ? kelvor::getCurrentDirectory() : projectPath_;
    QString selected;
    QString path = kelvor::KelvorFileDialog::getSaveFileName(
        this, caption, start, QString::fromLatin1(projectFilter), &selected);
    if (path.isEmpty())
        return false;
    path = kelvor::guibase::addExtension(path, QString::fromLatin1(projectFilter));
    // On success saveProject also makes the new path the current one and emits projectPathChanged
    // if it differs.
    const QString failed = saveProject(path, true);
    if (!failed.isEmpty()) {
        warn(failed);
        return false;
    }
    return true;
}

bool KelvorMainWindow::onFileClose()
{
    if (!askToSaveChanges())
        return false;
    resetProject(true);
    return true;
}

// --- Recent projects and the modified mark

QStringList KelvorMainWindow::getRecentProjectsList() const
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("project"));
    // A missing entry reads as an empty list, so a first start needs no special case.
    return settings.value(QStringLiteral("recent projects")).toStringList();
}

void KelvorMainWindow::addRecentProject(const QString& path)
{
    QStringList recent = getRecentProjectsList();
    // Removing first keeps the list free of duplicates and moves a known path to the front: A, B,
    // C with C added becomes C, A, B. The match is by exact text, hence the absolute paths passed
    // in.
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > recentProjectsLimit)
        recent.removeLast();
    QSettings settings;
    settings.beginGroup(QStringLiteral("project"));
    settings.setValue(QStringLiteral("recent projects"), recent);
}

void KelvorMainWindow::setAndRestoreLastProject(const QString& path)
{
    // The path moves to the front before the question, so it stays there even if the user cancels
    // or the file cannot be read.
    addRecentProject(QFileInfo(path).absoluteFilePath());
    if (!askToSaveChanges())
        return;
    restoreProject(path, true, QString());
}

void KelvorMainWindow::fillRecentMenu()
{
    if (!recentMenu_)
        return;
    // Clearing deletes the menu's old actions, and their connections go with them, so refilling
    // does not pile up handlers.
    recentMenu_->clear();
    const QStringList recent = getRecentProjectsList();
    for (int i = 0; i < recent.size(); ++i) {
        const QString path = recent[i];
        // The path is put in last, so a "%1" inside a file name is not taken for a placeholder.
        QAction* a = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(path));
        // The path is captured by value because the handler runs long after this loop has ended.
        connect(a, &QAction::triggered, this, [this, path]() { setAndRestoreLastProject(path); });
    }
    recentMenu_->setEnabled(!recent.isEmpty());
}

bool KelvorMainWindow::isModified(bool* model, bool* project) const
{
    bool m = false;
    // The project counts as modified if either the window mark or the kernel says so, while the
    // model's state comes from the kernel alone. If no kernel can be reached, only the window mark
    // counts.
    bool p = isWindowModified();
    {
        ClaimProgram claim(static_cast<unsigned>(-1));
        if (kelvor::IKernel* kernel = claim ? claim->getIKernel() : nullptr) {
            m = kernel->modelChanged();
            p = p || kernel->projectChanged();
        }
    }
    // Both output pointers may be null, for callers that want just the combined answer.
    if (model)
        *model = m;
    if (project)
        *project = p;
    return m || p;
}

void KelvorMainWindow::setModified(bool modified)
{
    // Touches the window mark alone; after clearing it, isModified can still give true because of
    // the kernel's own flags.
    setWindowModified(modified);
}

// --- The engine's requests

void KelvorMainWindow::onEngineSaveProject(const QString& path, bool interactive, bool autoSave,
                                           QString* reply)
{
    const QString target = path.isEmpty() ? projectPath_ : path;
    // An automatic save of a project without a file is passed over with an empty reply, which
    // reads as success. The same request without autoSave goes on to saveProject and gets its text
    // about the missing name.
    if (target.isEmpty() && autoSave) {
        *reply = QString();
        return;
    }
    *reply = saveProject(target, interactive);
}

// The reply is empty on success. On failure it carries a general text for the engine; the details
// have gone to the user through the warnings in restoreProject.
void KelvorMainWindow::onEngineRestoreProject(const QString& path, bool interactive,
                                              const QString& doc, QString* reply)
{
    *reply = restoreProject(path, interactive, doc)
                 ? QString()
                 : QStringLiteral("The project file %1 was not restored.")
                       .arg(QFileInfo(path).absoluteFilePath());
}

} // namespace kelvorxd
