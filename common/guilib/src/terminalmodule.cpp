/*
 * Ties the model state in the engine to the project's lists of save and results files. Menu
 * actions, list requests and command-line words become engine commands, either queued or sent and
 * waited for; the engine's notices then come back and move the current file, the row states and
 * the window's open and close signals. A request to remove or delete the current file runs in two
 * halves around a "model new". The module also writes and reads its part of the project record. It
 * keeps a list of sets per registered type, so registerSets must run before set names can be
 * matched.
 */
#include "guilib/src/terminalmodule.h"

#include "guilib/src/compressiondialog.h"
#include "guilib/src/editormodule.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/printpage.h"
#include "guilib/src/projectpage.h"
#include "guilib/src/promptdialog.h"
#include "guilib/src/terminalpage.h"
#include "guilib/src/warningdialog.h"
#include "guiengine/src/claimprogram.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guikerneloutput.h"
#include "guiengine/src/guiprogram.h"
#include "kernel/interface/ikernel.h"
#include "kernel/interface/iprogram.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "system/include/system.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/fileopenitemdialog.h"
#include "viewgrund/src/guibase.h"
#include "viewgrund/src/kelvorfiledialog.h"
#include "viewgrund/src/mainwindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtWidgets/QAction>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QShortcut>
#include <QtWidgets/QTreeView>

namespace kelvorxd {

TerminalModule* TerminalModule::global_ = nullptr;
const QString TerminalModule::saveFileType_ = QStringLiteral("Save");
const QString TerminalModule::resultFileType_ = QStringLiteral("Result");

namespace {

const char* const saveMasks = "*.sav *.b3sav *.b2sav *.j3sav *.j2sav *.tmsav";
const char* const resultMasks = "*.result *.b3result *.b2result *.j3result *.j2result *.tmresult";

// Paths go into commands and the project record relative to the program's current directory: with
// /work current, /work/a/b.sav becomes a/b.sav.
QString relative(const QString& name)
{
    return kelvor::getCurrentDirectoryObject().relativeFilePath(name);
}

QString startLocation(const QString& preferred)
{
    return preferred.isEmpty() ? kelvor::getCurrentDirectory() : preferred;
}

void announceOpened(const QString& path, const QString& type)
{
    if (kelvor::MainWindow* window = kelvor::MainWindow::global_)
        window->sendFileOpenedSignal(path, type);
}

void announceClosed(const QString& path, const QString& type)
{
    if (kelvor::MainWindow* window = kelvor::MainWindow::global_)
        window->sendFileClosedSignal(path, type);
}

void warning(const QString& text)
{
    QMessageBox::warning(kelvor::Application::getCenterWidget(),
                         kelvor::Application::getDialogTitle(), text, QMessageBox::Ok);
}

QIcon twoModeIcon(const char* normal, const char* active)
{
    QIcon icon;
    icon.addFile(QString::fromLatin1(normal), QSize(), QIcon::Normal);
    icon.addFile(QString::fromLatin1(active), QSize(), QIcon::Active);
    return icon;
}

void setSaveIcons(kelvor::FileListModel& list)
{
    // The icon list has to come in the order of states[]: index 0 is Opened, 3 is Missing. If it
    // is shorter, the remaining states get an empty icon.
    const QList<QIcon> icons = KelvorApplication::getSaveIcons();
    const kelvor::FileData::State states[] = {kelvor::FileData::Opened, kelvor::FileData::Closed,
                                              kelvor::FileData::Modified,
                                              kelvor::FileData::Missing};
    for (int i = 0; i < 4; ++i)
        list.setIcon(states[i], i < icons.size() ? icons[i] : QIcon(), QStringLiteral("default"));
}

// The question of the Open dialog's save and results files: 0 cancel, 1 add and change the
// model state, 2 add only.
int askAddOrChange(const QString& text, const QString& changeButton)
{
    QMessageBox box(QMessageBox::Question, kelvor::Application::getDialogTitle(), text,
                    QMessageBox::NoButton, kelvor::Application::getCenterWidget(),
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // The change button carries the reject role like Cancel, so the answer is taken from which
    // button was clicked and not from the role.
    QPushButton* change = box.addButton(changeButton, QMessageBox::RejectRole);
    QPushButton* add = box.addButton(QStringLiteral("&Add"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    // Escape and the close box thereby count as Cancel and give 0, so neither can change the model
    // state.
    box.setEscapeButton(cancel);
    box.setModal(true);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == change)
        return 1;
    if (clicked == add)
        return 2;
    return 0;
}

} // namespace

// The input object and the program must exist before the module for these two links to be made, as
// initialize() does not make them later. Without them prompts do not reach onPrompt and cancelWait
// does not trigger the abort action.
TerminalModule::TerminalModule()
    : kelvor::GuiModule(nullptr), plots_(QStringLiteral("Plots"), nullptr, 1),
      saveFiles_(QStringLiteral("Saved States"), nullptr, 1),
      resultFiles_(QStringLiteral("Results Files"), nullptr, 1)
{
    global_ = this;
    if (GuiKernelInput* input = GuiKernelInput::global_)
        connect(input, &GuiKernelInput::promptSignal, this, &TerminalModule::onPrompt);
    if (GuiProgram* program = ProgramAccess::instance())
        if (QAction* abort = program->getAbortAction())
            connect(this, &TerminalModule::cancelWait, abort, &QAction::trigger);
}

// A newer module may have taken over global_, so it is cleared only if it still points here. The
// set lists were created with a null parent and have to be deleted by hand.
TerminalModule::~TerminalModule()
{
    if (global_ == this)
        global_ = nullptr;
    for (auto& [name, list] : registeredSets_)
        delete list;
    registeredSets_.clear();
}

// Each step is tied to the object it needs: without a main window there are no shortcuts and no
// open types, without an engine wrapper no notices, without a project pane no sections. Nothing
// here is tried again, so those objects have to exist before this runs.
void TerminalModule::initialize(QMainWindow* mainWindow)
{
    // 1. Icons.
    const QIcon callIcon = twoModeIcon(":/Icons/call_off.svg", ":/Icons/call_on.svg");
    const QIcon saveIcon(QStringLiteral(":/Icons/save.svg"));
    const QIcon restoreIcon(QStringLiteral(":/Icons/open.svg"));
    const QIcon saveAsIcon(QStringLiteral(":/Icons/saveas.svg"));

    // 2. Actions and the two application-wide shortcuts.
    callAction_ = new QAction(callIcon, QStringLiteral("&Call... (CTRL+ALT+C)"), this);
    callAction_->setObjectName(QStringLiteral("CallAction"));
    // The key is the window's shortcut below (the text names it, as for the other actions):
    // bound to the action as well, Qt would find it ambiguous and the action would ignore it.
    connect(callAction_, &QAction::triggered, this, qOverload<>(&TerminalModule::executeCall));
    if (mainWindow) {
        auto* call = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C), mainWindow);
        call->setContext(Qt::ApplicationShortcut);
        connect(call, &QShortcut::activated, this, qOverload<>(&TerminalModule::executeCall));
        // Qt sends activatedAmbiguously in place of activated when another shortcut has the same
        // keys, so both signals run the call.
        connect(call, &QShortcut::activatedAmbiguously, this,
                qOverload<>(&TerminalModule::executeCall));
    }
    saveAction_ = new QAction(saveIcon, QStringLiteral("&Save (CTRL+S)"), this);
    saveAction_->setObjectName(QStringLiteral("SaveStateAction"));
    connect(saveAction_, &QAction::triggered, this, &TerminalModule::executeSave);
    saveAsAction_ = new QAction(saveAsIcon, QStringLiteral("Save &As... (CTRL+ALT+S)"), this);
    saveAsAction_->setObjectName(QStringLiteral("SaveStateAsAction"));
    connect(saveAsAction_, &QAction::triggered, this, &TerminalModule::executeSaveAs);
    restoreAction_ = new QAction(restoreIcon, QStringLiteral("&Restore... (CTRL+ALT+R)"), this);
    restoreAction_->setObjectName(QStringLiteral("RestoreAction"));
    connect(restoreAction_, &QAction::triggered, this, [this]() { executeRestore(); });
    sepAction_ = new QAction(this);
    sepAction_->setSeparator(true);
    separatorAction_ = new QAction(this);
    separatorAction_->setSeparator(true);
    if (mainWindow) {
        auto* restore = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), mainWindow);
        restore->setContext(Qt::ApplicationShortcut);
        connect(restore, &QShortcut::activated, this, [this]() { executeRestore(); });
        connect(restore, &QShortcut::activatedAmbiguously, this, [this]() { executeRestore(); });
    }
    for (QAction* a : {callAction_, saveAction_, saveAsAction_, restoreAction_})
        GuiKernelInput::disableWhileProcessing(a);

    auto* window = kelvor::MainWindow::global_;
    // 3, 4. Open types of data files (with an engine wrapper) and save files.
    if (window && GuiKernel::instance())
        window->registerOpen(QStringLiteral("Data File: Call"),
                             GuiKernel::instance()->getDataFileMasks().join(' '), this,
                             "executeCall");
    // The handler is given by name as text, so renaming onOpenItemSave, or executeCall above,
    // means changing the string too.
    if (window)
        window->registerOpen(QStringLiteral("Saved State: Add"), QString::fromLatin1(saveMasks),
                             this, "onOpenItemSave");
    // 5, 6. The saved-state list.
    setSaveIcons(saveFiles_);
    connect(&saveFiles_, &kelvor::FileListModel::openRequested, this,
            &TerminalModule::onOpenRequested);
    connect(&saveFiles_, &kelvor::FileListModel::closeRequested, this,
            &TerminalModule::onCloseRequested);
    connect(&saveFiles_, &kelvor::FileListModel::removeRequested, this,
            &TerminalModule::onRemoveRequested);
    connect(&saveFiles_, &kelvor::FileListModel::deleteRequested, this,
            &TerminalModule::onDeleteRequested);
    // Queued, so the work starts from the event loop after the list's signal has returned;
    // compress() puts up a dialog and then stays busy until the engine is done.
    connect(&saveFiles_, &kelvor::FileListModel::compressionRequested, this,
            &TerminalModule::onCompressionRequested, Qt::QueuedConnection);
    connect(&saveFiles_, &kelvor::FileListModel::decompressionRequested, this,
            &TerminalModule::onDecompressionRequested, Qt::QueuedConnection);
    // 7, 8, 9. Results files.
    if (window)
        window->registerOpen(QStringLiteral("Results File: Add"),
                             QString::fromLatin1(resultMasks), this, "onOpenItemResult");
    setSaveIcons(resultFiles_);
    connect(&resultFiles_, &kelvor::FileListModel::openRequested, this,
            &TerminalModule::onResultImportRequested);
    connect(&resultFiles_, &kelvor::FileListModel::closeRequested, this,
            &TerminalModule::onResultCloseRequested);
    connect(&resultFiles_, &kelvor::FileListModel::removeRequested, this,
            &TerminalModule::onResultRemoveRequested);
    connect(&resultFiles_, &kelvor::FileListModel::deleteRequested, this,
            &TerminalModule::onResultDeleteRequested);
    connect(&resultFiles_, &kelvor::FileListModel::compressionRequested, this,
            &TerminalModule::onCompressionRequested, Qt::QueuedConnection);
    connect(&resultFiles_, &kelvor::FileListModel::decompressionRequested, this,
            &TerminalModule::onDecompressionRequested, Qt::QueuedConnection);
    // 10. The engine's notices.
    if (GuiKernel* kernel = GuiKernel::instance()) {
        connect(kernel, &GuiKernel::pushInputItemNotice, this, &TerminalModule::onPushInputItem);
        connect(kernel, &GuiKernel::popInputItemNotice, this, &TerminalModule::onPopInputItem);
        connect(kernel, &GuiKernel::saveModelStateNotice, this,
                &TerminalModule::onSaveModelState);
        connect(kernel, &GuiKernel::restoreModelStateNotice, this,
                &TerminalModule::onRestoreModelState);
        connect(kernel, &GuiKernel::resetModelStateNotice, this,
                &TerminalModule::onResetModelState);
        connect(kernel, &GuiKernel::exportResultFileNotice, this,
                &TerminalModule::onExportResultFile);
        connect(kernel, &GuiKernel::importResultFileNotice, this,
                &TerminalModule::onImportResultFile);
        connect(kernel, &GuiKernel::modelChangedNotice, this, &TerminalModule::onModelModified);
    }
    // 11. Wait notices.
    if (GuiKernelOutput* output = GuiKernelOutput::global_)
        connect(output, &GuiKernelOutput::waitNoticeSignal, this, &TerminalModule::onWaitNotice);
    // 12. The three lists are sections of the project pane's object tree.
    if (ProjectPage* project = ProjectPage::instance()) {
        project->registerModel(&plots_, QStringLiteral("plots"));
        project->registerModel(&saveFiles_, QStringLiteral("save files"));
        project->registerModel(&resultFiles_, QStringLiteral("results files"));
    }
    // 13. The end of a project restore.
    if (auto* main = qobject_cast<KelvorMainWindow*>(mainWindow))
        connect(main, &KelvorMainWindow::restoreProjectComplete, this,
                &TerminalModule::onRestoreProjectComplete);
}

// --- Layout and Listing pages

void TerminalModule::setLayout(kelvor::PresetLayout layout)
{
    auto* window = KelvorMainWindow::instance();
    if (!window)
        return;
    // Two presets put the listing pages in the main area; every other value falls to the console
    // area.
    const kelvor::LayoutArea area =
        (layout == kelvor::WidePresetLayout || layout == kelvor::VospPresetLayout)
            ? kelvor::MainLayoutArea
            : kelvor::ConsoleLayoutArea;
    QDockWidget* areaDock = window->getLayoutAreaDockWidget(area);
    if (!areaDock)
        return;
    // A copy of the list, so docking a page cannot disturb the walk.
    const QList<PrintPage*> pages = PrintPage::getList();
    for (PrintPage* page : pages) {
        if (!page)
            break;
        if (QDockWidget* dock = page->getDock())
            window->tabifyDock(areaDock, dock);
    }
}

// Deletes a docked page through its dock. The list is fetched anew in each round because it
// shrinks as pages go; the loop ends only if deleting a page, or its dock, takes the page off
// PrintPage's list.
void TerminalModule::closeAllPrintPages()
{
    while (!PrintPage::getList().isEmpty()) {
        PrintPage* page = PrintPage::getList().first();
        if (QDockWidget* dock = page->getDock())
            delete dock;
        else
            delete page;
    }
}

void TerminalModule::setListFont(const QFont& font)
{
    PrintPage::setDefaultFont(font);
}

void TerminalModule::setListColor(const QColor& color)
{
    PrintPage::setDefaultColor(color);
}

void TerminalModule::setListBackground(const QColor& color)
{
    PrintPage::setDefaultBackground(color);
}

// --- Engine requests

void TerminalModule::onPushInputItem(const char* type, const QString& name, bool start)
{
    // Only the start of an input of type "file" counts, so other kinds of input leave the start
    // location of the Call dialog as it is.
    if (start && type && qstrcmp(type, "file") == 0)
        lastDataFile_ = name;
}

// The end of an input changes nothing: lastDataFile_ outlives the file's run.
void TerminalModule::onPopInputItem(const char*, const QString&) {}

void TerminalModule::onPrompt(const QString& message, const QString& options,
                              const QString& keys, uint ok, uint cancel)
{
    KelvorMainWindow* window = KelvorMainWindow::instance();
    if (!window)
        return;
    const uint32_t answer = PromptDialog::prompt(message, options, keys, ok, cancel, window);
    if (GuiKernelInput* input = GuiKernelInput::global_)
        input->returnPrompt(answer);
}

// Splits wait notices two ways. A shown text without "~" opens a box; a text with "~", or the end
// of a wait, goes to the console page, while an open box hears the end through its own connection.
void TerminalModule::onWaitNotice(bool show, const QString& message)
{
    KelvorMainWindow* window = KelvorMainWindow::instance();
    if (!window)
        return;
    try {
        if (show && !message.contains(QLatin1Char('~'))) {
            // One box per notice: while the box of this notice is open it follows the later
            // texts through its own connection.
            if (waitDialog_)
                return;
            auto* dialog = new WaitNoticeDialog(message, window);
            waitDialog_ = dialog;
            if (GuiKernelOutput* output = GuiKernelOutput::global_)
                connect(output, &GuiKernelOutput::waitNoticeSignal, dialog,
                        &WaitNoticeDialog::onWaitNotice);
            dialog->show();
            // Lets the box paint before the engine goes on. User input is held back, so a click or
            // key cannot start another command from inside this notice.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return;
        }
        if (TerminalPage::global_)
            TerminalPage::instance().outputWaitNotice(show, message);
    } catch (...) {
        // Gives pending events up to 1 ms, then passes the exception on unchanged.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        throw;
    }
}

// --- Modified mark

void TerminalModule::setInternalModified(bool modified)
{
    // Only a change reaches setModified; checkModified() is the way to send the kept value again.
    if (modified == internalModified_)
        return;
    internalModified_ = modified;
    setModified(modified);
}

void TerminalModule::checkModified()
{
    setModified(internalModified_);
}

// --- Model state commands

void TerminalModule::executeCall()
{
    const QString start = startLocation(lastDataFile_);
    const QString caption =
        QStringLiteral("Choose a %1 data file to call").arg(KelvorApplication::getEngineName());
    QString filter = QStringLiteral("Any item (*)\n");
    // The mask list may hold several masks in one string, so it is joined, split at blanks and put
    // one to a line: "*.dat *.txt" and "*.py" become three lines.
    if (GuiKernel* kernel = GuiKernel::instance())
        filter += kernel->getDataFileMasks().join(' ').split(' ').join('\n');
    else
        filter += QStringLiteral("Data Files (*dat *.tvs *.txt *.dvr *.py)");
    const QString file = kelvor::KelvorFileDialog::getOpenFileName(
        kelvor::Application::getCenterWidget(), caption, start, filter);
    if (!file.isEmpty())
        executeCall(file, false);
}

// Queues the engine command for one data file. An empty name is ignored, and a call while commands
// are running is turned down with a message and not queued.
void TerminalModule::executeCall(const QString& name, bool)
{
    if (name.isEmpty())
        return;
    if (GuiKernelInput::global_ && GuiKernelInput::isProcessing()) {
        QMessageBox::information(kelvor::Application::getCenterWidget(),
                                 kelvor::Application::getDialogTitle(),
                                 QStringLiteral("A file can't be called while other commands "
                                                "are being processed."),
                                 QMessageBox::Ok);
        return;
    }
    // The engine reads the file from disk: unsaved edits in its editor page are saved first
    // (a failed save has shown its reason, and the stale file does not run).
    const QString command =
        QStringLiteral("program call %1").arg(kelvor::guibase::encodeInQuotes(name));
    // The command above is already built, so a name that encodeInQuotes refuses by throwing does
    // not get as far as saving the editor page. Without an editor module there is nothing to save.
    if (EditorModule* editor = EditorModule::instance(); editor && !editor->saveBeforeRun(name))
        return;
    GuiKernelInput::pushCommand(command, true);
}

void TerminalModule::executeRestore(QString* waitString)
{
    // Starts at the file last saved or restored, which outlives a "model new" because
    // onResetModelState keeps lastSaveFile_.
    const QString start = startLocation(lastSaveFile_);
    const QString caption =
        QStringLiteral("Select a %1 file to restore").arg(KelvorApplication::getEngineName());
    const QString filter = GuiKernel::instance()
                               ? QStringLiteral("Save Files (%1)").arg(QLatin1String(saveMasks))
                               : QStringLiteral("Save Files (*.sav)");
    const QString file = kelvor::KelvorFileDialog::getOpenFileName(
        kelvor::Application::getCenterWidget(), caption, start, filter);
    if (!file.isEmpty())
        executeRestore(relative(file), waitString);
}

// The pointer picks the mode: with one, the command is sent at once and the engine's reply is
// stored in it; with null, the command is only queued and the result is seen through
// onRestoreModelState.
void TerminalModule::executeRestore(const QString& filename, QString* waitString)
{
    const QString command =
        QStringLiteral("model restore %1").arg(kelvor::guibase::encodeInQuotes(relative(filename)));
    if (waitString)
        *waitString = GuiKernelInput::sendCommand(command, true, true);
    else
        GuiKernelInput::pushCommand(command, true);
}

void TerminalModule::executeRestore(const QStringList& filenames)
{
    // An empty list gets the same warning as two or more files.
    if (filenames.size() == 1)
        executeRestore(filenames.first(), nullptr);
    else
        warning(QStringLiteral("May only restore one save file."));
}

// Does nothing while no save file is current, for instance after a results import; Save As gives
// the first name.
void TerminalModule::executeSave()
{
    if (!currentSaveFile_.isEmpty())
        saveModel(currentSaveFile_, nullptr);
}

void TerminalModule::executeSaveAs()
{
    saveModelAs(nullptr);
}

// currentSaveFile_ is not set here: a queued save has not happened yet, and onSaveModelState sets
// it when the engine reports the save.
void TerminalModule::saveModel(const QString& name, QString* waitString) const
{
    if (name.isEmpty())
        return;
    const QString command =
        QStringLiteral("model save") + QLatin1Char(' ') +
        kelvor::guibase::encodeInQuotes(relative(name));
    if (waitString)
        *waitString = GuiKernelInput::sendCommand(command, true, true);
    else
        GuiKernelInput::pushCommand(command, true);
}

// Returns the chosen path, or an empty string on cancel or when a waited-for save replied with any
// text, which counts as an error. With a null waitString the save is only queued, so a returned
// path does not mean the file has been written.
QString TerminalModule::saveModelAs(QString* waitString) const
{
    const QString start =
        !currentSaveFile_.isEmpty() ? currentSaveFile_ : startLocation(lastSaveFile_);
    const QString caption = QStringLiteral("Select a %1 file to save model into")
                                .arg(KelvorApplication::getEngineName());
    const QString filter = QStringLiteral("Save File (%1);;Any File (*)").arg(
        QLatin1String(saveMasks));
    QString selectedFilter;
    QString file = kelvor::KelvorFileDialog::getSaveFileName(
        kelvor::Application::getCenterWidget(), caption, start, filter, &selectedFilter,
        QFileDialog::DontConfirmOverwrite);
    if (file.isEmpty())
        return QString();
    // Has to come before saveModel, since the same completed name is both saved and returned.
    file = kelvor::guibase::addExtension(file, selectedFilter);
    saveModel(file, waitString);
    if (waitString && !waitString->isEmpty())
        return QString();
    return file;
}

void TerminalModule::executeResultImport(const QString& filename)
{
    GuiKernelInput::pushCommand(QStringLiteral("model result import %1")
                                    .arg(kelvor::guibase::encodeInQuotes(relative(filename))),
                                true);
}

void TerminalModule::executeResultImport(const QStringList& filenames)
{
    if (filenames.size() == 1)
        executeResultImport(filenames.first());
    else
        warning(QStringLiteral("May only import one result file."));
}

// Starts a fresh model and has the receiver's slot called with this request's number; the receiver
// is null when nothing is to follow. The number rises with each request, so the after-slots can
// tell an old reply: if 5 was followed by 6, the reply to 5 is dropped. A busy engine gives a
// warning, with no new number and no command.
void TerminalModule::executeNew(QObject* receiver, const char* slot)
{
    if (GuiKernelInput::isProcessing()) {
        warning(QStringLiteral("Cannot perform this operation while the engine is busy!"));
        return;
    }
    ++afterNewID_;
    GuiKernelInput::pushCommand(QStringLiteral("model new"), true, receiver, slot, afterNewID_);
}

// Several files opened at once are only added, since one model state can be restored at a time. A
// single file is restored straight away unless promptBeforeChangingModelState() is on.
void TerminalModule::onOpenItemSave(const QString& fullPathname, bool multiple)
{
    if (multiple) {
        saveFiles_.addFile(fullPathname);
        return;
    }
    if (!kelvor::FileOpenItemDialog::promptBeforeChangingModelState()) {
        executeRestore(fullPathname, nullptr);
        return;
    }
    switch (askAddOrChange(QStringLiteral("The save file will be added to the project.\n\n"
                                          "Restore the save file as well?"),
                           QStringLiteral("Add && &Restore"))) {
    case 1:
        // No addFile here: the list entry comes from openInList when the engine reports the
        // restore.
        executeRestore(fullPathname, nullptr);
        break;
    case 2:
        saveFiles_.addFile(fullPathname);
        break;
    default:
        break;
    }
}

// Same course as onOpenItemSave, with the import's notice adding the file to the results list.
void TerminalModule::onOpenItemResult(const QString& fullPathname, bool multiple)
{
    if (multiple) {
        resultFiles_.addFile(fullPathname);
        return;
    }
    if (!kelvor::FileOpenItemDialog::promptBeforeChangingModelState()) {
        executeResultImport(fullPathname);
        return;
    }
    switch (askAddOrChange(QStringLiteral("The result file will be added to the project.\n\n"
                                          "Import the result file as well?\n"
                                          "Note that importing will overwrite the current "
                                          "model state."),
                           QStringLiteral("Add && &Import"))) {
    case 1:
        executeResultImport(fullPathname);
        break;
    case 2:
        resultFiles_.addFile(fullPathname);
        break;
    default:
        break;
    }
}

// --- The engine's notices

void TerminalModule::openInList(kelvor::FileListModel& list, const QString& path)
{
    list.addFile(path);
    list.openFile(path);
}

// After a save the model belongs to the new save file, so an open results file and the former save
// file are both closed first. Going from a.sav to b.sav sends closed for a.sav, then opened for
// b.sav; saving over a.sav closes and opens the same row.
void TerminalModule::onSaveModelState(const QString& name)
{
    const QString path = QFileInfo(name).absoluteFilePath();
    if (!currentResultFile_.isEmpty()) {
        resultFiles_.closeFile(currentResultFile_);
        announceClosed(currentResultFile_, resultFileType_);
    }
    if (!currentSaveFile_.isEmpty()) {
        saveFiles_.closeFile(currentSaveFile_);
        announceClosed(currentSaveFile_, saveFileType_);
    }
    currentSaveFile_ = path;
    currentResultFile_.clear();
    openInList(saveFiles_, currentSaveFile_);
    announceOpened(currentSaveFile_, saveFileType_);
    lastSaveFile_ = currentSaveFile_;
}

void TerminalModule::onRestoreModelState(const QString& name)
{
    if (!currentSaveFile_.isEmpty()) {
        saveFiles_.closeFile(currentSaveFile_);
        announceClosed(currentSaveFile_, saveFileType_);
    }
    // Made absolute because the list requests compare their full path with this member.
    currentSaveFile_ = QFileInfo(name).absoluteFilePath();
    openInList(saveFiles_, name);
    announceOpened(currentSaveFile_, saveFileType_);
    lastSaveFile_ = currentSaveFile_;
}

// The rows stay in their lists and are only closed. The cleared names are what lets removeAfterNew
// and its siblings go ahead, as they stop while their file is still current.
void TerminalModule::onResetModelState()
{
    if (!kelvor::MainWindow::global_)
        return;
    if (!currentSaveFile_.isEmpty()) {
        saveFiles_.closeFile(currentSaveFile_);
        announceClosed(currentSaveFile_, saveFileType_);
        currentSaveFile_.clear();
    }
    if (!currentResultFile_.isEmpty()) {
        resultFiles_.closeFile(currentResultFile_);
        announceClosed(currentResultFile_, resultFileType_);
        currentResultFile_.clear();
    }
}

// A results file and a save file are not current together after an import. With currentSaveFile_
// empty, Save does nothing and a later modification marks no row.
void TerminalModule::onImportResultFile(const QString& name)
{
    if (!currentSaveFile_.isEmpty()) {
        saveFiles_.closeFile(currentSaveFile_);
        announceClosed(currentSaveFile_, saveFileType_);
    }
    if (!currentResultFile_.isEmpty()) {
        resultFiles_.closeFile(currentResultFile_);
        announceClosed(currentResultFile_, resultFileType_);
    }
    currentSaveFile_.clear();
    currentResultFile_ = name;
    openInList(resultFiles_, name);
    announceOpened(currentResultFile_, resultFileType_);
}

void TerminalModule::onExportResultFile(const QString& name)
{
    // An export leaves the current file as it was, so the row is added but not opened.
    resultFiles_.addFile(QFileInfo(name).absoluteFilePath());
}

void TerminalModule::onModelModified(bool modified)
{
    // Runs on every unmodified notice, also a repeated one, since the test for a change comes
    // later. It brings back the set views that resetProject hid, for modules that now hold sets.
    if (!modified) {
        for (const QPointer<kelvor::GuiModule>& module : registeredModules_) {
            if (!module || module->getSetList().isEmpty())
                continue;
            module->onSetAdded(nullptr);
            auto it = registeredSets_.find(module->getPluginName());
            if (it != registeredSets_.end() && it->second)
                for (QTreeView* view : it->second->getViewList())
                    view->setVisible(true);
        }
        if (KelvorMainWindow* window = KelvorMainWindow::instance())
            window->cleanUpSetStatus();
    }
    // Without a main window the new value is not kept either, so the next notice still counts as a
    // change.
    if (modified == modelModified_ || !kelvor::MainWindow::global_)
        return;
    modelModified_ = modified;
    // Only the step to modified is passed on to the row and the window; on the way back this
    // handler leaves both alone.
    if (modified && !currentSaveFile_.isEmpty()) {
        saveFiles_.fileHasBeenModified(currentSaveFile_);
        kelvor::MainWindow::global_->sendFileModifiedSignal(currentSaveFile_, saveFileType_);
    }
}

// --- Requests of the lists

bool TerminalModule::confirmDelete(const QString& path)
{
    // Escape gives Cancel, so only an explicit Yes deletes.
    const int answer = QMessageBox::warning(
        kelvor::Application::getCenterWidget(), kelvor::Application::getDialogTitle(),
        QStringLiteral("Are you sure you want to delete the file %1?").arg(path),
        QMessageBox::Yes | QMessageBox::Cancel);
    return answer == QMessageBox::Yes;
}

void TerminalModule::onOpenRequested(const QString& fullPathName)
{
    executeRestore(fullPathName, nullptr);
}

// Closing the current save file means emptying the model; the row itself is closed by
// onResetModelState. Rows of other files hold no model state, so there is nothing to do for them.
void TerminalModule::onCloseRequested(const QString& fullPathName)
{
    if (fullPathName == currentSaveFile_)
        executeNew(nullptr, nullptr);
}

// The current file stays listed while the model still belongs to it: its path is parked in
// afterNewFile_ and the removal waits for the "model new". Another file is dropped at once. The
// file on disk is not touched.
void TerminalModule::onRemoveRequested(const QString& fullPathName)
{
    if (fullPathName == currentSaveFile_) {
        afterNewFile_ = fullPathName;
        executeNew(this, "removeAfterNew");
        return;
    }
    saveFiles_.removeFile(fullPathName);
    markModified();
}

void TerminalModule::onDeleteRequested(const QString& fullPathName)
{
    // A path with no row is ignored before the user is asked.
    if (saveFiles_.findRow(fullPathName) < 0)
        return;
    // The question comes before anything changes, also for the current file, whose model
    // state a "model new" would discard.
    if (!confirmDelete(fullPathName))
        return;
    if (fullPathName == currentSaveFile_) {
        afterNewFile_ = fullPathName;
        executeNew(this, "deleteAfterNew");
        return;
    }
    saveFiles_.removeFile(fullPathName);
    markModified();
    // The row goes before the file, so the list holds no entry for a file already gone.
    kelvor::guibase::recycleFile(fullPathName, kelvor::Application::getCenterWidget());
}

void TerminalModule::onResultImportRequested(const QString& fullPathName)
{
    executeResultImport(fullPathName);
}

void TerminalModule::onResultCloseRequested(const QString& fullPathName)
{
    if (fullPathName == currentResultFile_)
        executeNew(nullptr, nullptr);
}

// Keeps its path apart from the save-file requests in afterNewResultFile_, but shares afterNewID_:
// the later of two requests, of either kind, makes a still open earlier one lapse.
void TerminalModule::onResultRemoveRequested(const QString& fullPathName)
{
    if (fullPathName == currentResultFile_) {
        afterNewResultFile_ = fullPathName;
        executeNew(this, "removeResultAfterNew");
        return;
    }
    resultFiles_.removeFile(fullPathName);
    markModified();
}

void TerminalModule::onResultDeleteRequested(const QString& fullPathName)
{
    if (resultFiles_.findRow(fullPathName) < 0)
        return;
    if (!confirmDelete(fullPathName))
        return;
    if (fullPathName == currentResultFile_) {
        afterNewResultFile_ = fullPathName;
        executeNew(this, "deleteResultAfterNew");
        return;
    }
    resultFiles_.removeFile(fullPathName);
    markModified();
    kelvor::guibase::recycleFile(fullPathName, kelvor::Application::getCenterWidget());
}

// Second half of onRemoveRequested. It goes on only if the engine reported no error, the reply
// belongs to the latest request and the reset notice has already cleared or changed the current
// file; otherwise the row stays.
void TerminalModule::removeAfterNew(quint64 id, const QString& error)
{
    if (afterNewFile_ == currentSaveFile_ || !error.isEmpty() || id != afterNewID_)
        return;
    saveFiles_.removeFile(afterNewFile_);
    markModified();
}

void TerminalModule::deleteAfterNew(quint64 id, const QString& error)
{
    // A failed "model new" stops here too, so the file on disk is kept although the user said yes.
    if (afterNewFile_ == currentSaveFile_ || !error.isEmpty() || id != afterNewID_)
        return;
    // Asked before the "model new" (onDeleteRequested).
    saveFiles_.removeFile(afterNewFile_);
    markModified();
    kelvor::guibase::recycleFile(afterNewFile_, kelvor::Application::getCenterWidget());
}

void TerminalModule::removeResultAfterNew(quint64 id, const QString& error)
{
    if (afterNewResultFile_ == currentResultFile_ || !error.isEmpty() || id != afterNewID_)
        return;
    resultFiles_.removeFile(afterNewResultFile_);
    markModified();
}

void TerminalModule::deleteResultAfterNew(quint64 id, const QString& error)
{
    if (afterNewResultFile_ == currentResultFile_ || !error.isEmpty() || id != afterNewID_)
        return;
    resultFiles_.removeFile(afterNewResultFile_);
    markModified();
    kelvor::guibase::recycleFile(afterNewResultFile_, kelvor::Application::getCenterWidget());
}

// --- Project files

kelvor::FileDataList TerminalModule::getProjectFileList() const
{
    // One entry per path: a results entry replaces a saved-state entry of the same path.
    QMap<QString, kelvor::FileData> map;
    for (int row = 0; row < saveFiles_.rowCount(); ++row) {
        kelvor::FileData data;
        data.name_ = saveFiles_.getPath(row);
        data.type_ = saveFileType_;
        data.state_ = saveFiles_.getState(row);
        map.insert(data.name_, data);
    }
    for (int row = 0; row < resultFiles_.rowCount(); ++row) {
        kelvor::FileData data;
        data.name_ = resultFiles_.getPath(row);
        data.type_ = resultFileType_;
        data.state_ = resultFiles_.getState(row);
        map.insert(data.name_, data);
    }
    kelvor::FileDataList out;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

// --- Compression

void TerminalModule::onCompressionRequested(const QStringList fileList)
{
    compress(fileList, true);
}

void TerminalModule::onDecompressionRequested(const QStringList fileList)
{
    compress(fileList, false);
}

void TerminalModule::compress(const QStringList& fileList, bool compressing)
{
    // The claim is held to the end of the function, so it covers the engine's whole run over the
    // files.
    ClaimProgram claim(static_cast<unsigned>(-1));
    if (!claim)
        return;
    kelvor::IKernel* kernel = claim->getIKernel();
    if (!kernel)
        return;
    CompressionDialog dialog(int(fileList.size()), compressing, KelvorMainWindow::instance());
    dialog.setModal(true);
    // open() returns at once, unlike exec(), so the engine call below can run here while its index
    // and progress signals drive the dialog. accept() then closes it when the call returns.
    dialog.open();
    kernel->compressingFileIndex.connect(&dialog, &CompressionDialog::onCompressingFileIndex);
    kernel->compressingFileProgress.connect(&dialog,
                                            &CompressionDialog::onCompressingFileProgress);
    if (compressing)
        kernel->compressFileList(fileList);
    else
        kernel->decompressFileList(fileList);
    dialog.accept();
}

// --- Project record

void TerminalModule::save(kelvor::Archive2& archive, bool interactive) const
{
    ClaimProgram claim(static_cast<unsigned>(-1));
    kelvor::IKernel* kernel = claim ? claim->getIKernel() : nullptr;
    // Asked before anything is written: a Save As at this point changes both the name stored as
    // SaveFile and the row states stored further down.
    const QString name = interactive ? checkAndSaveModel() : currentSaveFile_;
    kelvor::GuiModule::save(archive, interactive);
    archive.save("SaveFile", name.isEmpty() ? QString() : relative(name));
    // Without an engine the record simply has no Kernel part; restore() does not depend on it.
    if (kernel)
        archive.saveObjFunc(
            "Kernel", [kernel](kelvor::Archive2& a) { kernel->saveProject(a); },
            typeid(kelvor::IKernel));
    saveFiles_.saveAs(archive, "SaveFiles");
    resultFiles_.saveAs(archive, "ResultFiles");
    // Last, once the whole record is out. The method is const, so the mark can only be cleared
    // through the cast.
    const_cast<TerminalModule*>(this)->setInternalModified(false);
}

// Gives the name to store in the record, relative or empty. The question comes up only for a
// changed model and an idle engine, and the save is then waited for. No, a cancelled file dialog
// and a failed save all keep the name of the save file that was current.
QString TerminalModule::checkAndSaveModel() const
{
    QString result = currentSaveFile_;
    if (modelModified_ && (!GuiKernelInput::global_ || !GuiKernelInput::isProcessing())) {
        QMessageBox box(QMessageBox::Question, kelvor::Application::getDialogTitle(),
                        QStringLiteral("The model state is unsaved.  Save the model state?\n"
                                       "(Choose \"No\" to save the project only.)"),
                        QMessageBox::Yes | QMessageBox::No,
                        kelvor::Application::getCenterWidget());
        box.setDefaultButton(static_cast<QPushButton*>(nullptr));
        if (box.exec() == QMessageBox::Yes) {
            QString reply;
            const QString saved = saveModelAs(&reply);
            // The save notice has made the saved file current by now.
            if (!saved.isEmpty())
                result = QFileInfo(saved).absoluteFilePath();
        }
    }
    if (!result.isEmpty())
        result = relative(result);
    return result;
}

bool TerminalModule::restore(kelvor::Archive2& archive, quint64 label, bool interactive)
{
    // Called label by label. True means the label's value has been dealt with; the base class gets
    // the first turn, and what it takes does not reach the switch.
    if (kelvor::GuiModule::restore(archive, label, interactive))
        return true;
    switch (label) {
    case kelvor::Archive2::start_:
        Q_EMIT projectReset(interactive);
        closeAllPrintPages();
        // A record without a SaveFile entry must not inherit the name from the project before.
        storedSaveFile_.clear();
        return false;
    case kelvor::Label("SaveFile").encode_:
        // Only remembered here; onRestoreProjectComplete offers it once the whole project is in.
        return archive.restore(storedSaveFile_);
    case kelvor::Label("Kernel").encode_: {
        ClaimProgram claim(static_cast<unsigned>(-1));
        kelvor::IKernel* kernel = claim ? claim->getIKernel() : nullptr;
        if (!kernel) {
            // The value still has to be stepped over, or reading would go on inside the engine's
            // data.
            archive.skipValue();
            return true;
        }
        return archive.restoreObjFunc([kernel](kelvor::Archive2& a, uint64_t l) {
            return kernel->restoreProject(a, l);
        });
    }
    case kelvor::Label("SaveFiles").encode_:
        archive.restoreObj(saveFiles_);
        return true;
    case kelvor::Label("ResultFiles").encode_:
        archive.restoreObj(resultFiles_);
        return true;
    case kelvor::Archive2::finish_:
        // Cleared at the end, so a mark set while the lists were being filled does not stay.
        setInternalModified(false);
        return false;
    default:
        return false;
    }
}

void TerminalModule::onRestoreProjectComplete(bool interactive)
{
    // Without a user nobody can be asked, so the stored save file is not restored.
    if (!interactive)
        return;
    if (!storedSaveFile_.isEmpty() && QFileInfo::exists(storedSaveFile_)) {
        const QFileInfo info(storedSaveFile_);
        currentSaveFile_ = info.absoluteFilePath();
        const QString size = kelvor::toBytes(static_cast<uint64_t>(info.size()));
        const QString text = QStringLiteral("The save file: \n\n") + currentSaveFile_ +
                             QStringLiteral("\n\n") +
                             QStringLiteral("was open when the project was closed.\n") +
                             QStringLiteral("Would you like to restore it (size: ") + size +
                             QStringLiteral(")?\n");
        const int answer = QMessageBox::question(kelvor::Application::getCenterWidget(),
                                                 kelvor::Application::getDialogTitle(), text,
                                                 QMessageBox::Yes | QMessageBox::No,
                                                 QMessageBox::Yes);
        if (answer != QMessageBox::Yes) {
            currentSaveFile_.clear();
            storedSaveFile_.clear();
            return;
        }
        QString reply;
        // Passing a reply string makes this a waited-for restore, so a mark set meanwhile is
        // cleared by the line after the block.
        executeRestore(storedSaveFile_, &reply);
    }
    setInternalModified(false);
}

// Listeners hear of the reset first, while the lists and names are still in place. The open files
// are announced as closed from the current names, which therefore must be read before they are
// cleared; their rows need no closeFile, as both lists are emptied afterwards.
void TerminalModule::resetProject(bool interactive)
{
    Q_EMIT projectReset(interactive);
    if (interactive && GuiKernelInput::global_)
        GuiKernelInput::sendCommand(QStringLiteral("project new"), true, true);
    closeAllPrintPages();
    if (!currentSaveFile_.isEmpty()) {
        announceClosed(currentSaveFile_, saveFileType_);
        currentSaveFile_.clear();
    }
    if (!currentResultFile_.isEmpty()) {
        announceClosed(currentResultFile_, resultFileType_);
        currentResultFile_.clear();
    }
    lastSaveFile_.clear();
    lastDataFile_.clear();
    lastPlot_.clear();
    saveFiles_.clear();
    resultFiles_.clear();
    for (QTreeView* view : resultFiles_.getViewList())
        view->setVisible(false);
    plots_.clear();
    // Set lists that still hold rows are passed over; only empty ones are hidden, and
    // onModelModified(false) shows them again when their module holds sets.
    for (auto& [magic, list] : registeredSets_) {
        if (!list || list->rowCount() > 0)
            continue;
        list->clear();
        for (QTreeView* view : list->getViewList())
            view->setVisible(false);
    }
    setInternalModified(false);
}

// --- Command line

QStringList TerminalModule::processArguments(const QStringList& arguments)
{
    // Names are quoted by encodeInQuotes, so a name holding a double quote stays one argument;
    // a name that cannot be quoted at all is reported and skipped.
    auto quoted = [](const QString& name, QString* out) {
        try {
            *out = kelvor::guibase::encodeInQuotes(name);
            return true;
        } catch (const std::exception& e) {
            warning(QString::fromUtf8(e.what()));
            return false;
        }
    };
    static const QStringList saveSuffixes = {QStringLiteral("sav"), QStringLiteral("b3sav"),
                                             QStringLiteral("b2sav"), QStringLiteral("j3sav"),
                                             QStringLiteral("j2sav")};
    QStringList rest;
    QString name;
    // Known words are turned into queued commands and used up; the rest is returned in order. For
    // "a.sav call run.dat x" the engine gets a restore of a.sav and a call of run.dat, and x is
    // returned.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const QString lower = argument.toLower();
        if (lower == QLatin1String("quit")) {
            GuiKernelInput::pushCommand(QStringLiteral("program quit"), true);
        } else if (lower == QLatin1String("-test")) {
            if (GuiKernelInput* input = GuiKernelInput::global_)
                input->setAutoTestMode(true);
            // As the last argument, -test switches the mode on but queues neither a test nor a
            // quit.
            if (i + 1 < arguments.size()) {
                ++i;
                if (quoted(arguments[i], &name))
                    GuiKernelInput::pushCommand(QStringLiteral("-test start ") + name, true);
                // Automatic-test mode ends the program also when the test file was skipped.
                GuiKernelInput::pushCommand(QStringLiteral("program quit"), true);
            }
        } else if (saveSuffixes.contains(QFileInfo(argument).suffix().toLower())) {
            if (quoted(argument, &name))
                GuiKernelInput::pushCommand(QStringLiteral("model restore ") + name, true);
        } else if (argument == QLatin1String("call") && i + 1 < arguments.size()) {
            // Takes the file name along, so the next round does not look at it. A "call" with no
            // name after it is returned as unknown.
            ++i;
            if (quoted(relative(arguments[i]), &name))
                GuiKernelInput::pushCommand(QStringLiteral("program call ") + name, true);
        } else {
            rest << argument;
        }
    }
    return rest;
}

// --- Sets

void TerminalModule::registerSets(const QStringList& theNames)
{
    kelvor::GuiModuleList* modules = kelvor::GuiModuleList::global_;
    if (!modules)
        return;
    for (const QString& wanted : theNames) {
        // These lists are local to one wanted name, so a set list gets the types and icons
        // gathered for that name, not those of the names before it.
        QStringList types;
        QStringList descriptions;
        QList<QIcon> openIcons;
        QList<QIcon> closedIcons;
        for (const auto& [key, entry] : *modules) {
            kelvor::GuiModule* module = entry.data();
            if (!module || !module->registerAsSetType() || module->getPluginName() != wanted)
                continue;
            const QString magic = module->getPluginName();
            magics_ << magic;
            typeToMagic_[module->getPageType()] = magic;
            types << magic;
            descriptions << module->setTypeDecsriptor();
            openIcons << QIcon(module->openSetIcon());
            closedIcons << QIcon(module->closeSetIcon());
            auto* list = new kelvor::FileListModel_Sets(
                module->setTypeDecsriptor() + QLatin1Char('s'), nullptr, 1);
            registeredModules_.emplace_back(module);
            // Registering a name again replaces its list. The old one is deleted, which also ends
            // the connections that have it as sender or context.
            auto old = registeredSets_.find(magic);
            if (old != registeredSets_.end())
                delete old->second;
            registeredSets_[magic] = list;
            // Rows are named magic plus set name, which is the form openSet, closeSet and
            // deleteSet are given: magic "M_" and set "a" give "M_a". The list is the context
            // object, so the connection ends with it.
            connect(module, &kelvor::GuiModule::setAdded, list,
                    [list, magic](const QString& name) { list->addFile(magic + name); });
            connect(module, &kelvor::GuiModule::setRemoved, list,
                    [list, magic](const QString& name) {
                        // An empty name stands for all sets: the flag goes up first, and the name
                        // passed on is the bare magic.
                        if (name.isEmpty())
                            list->setRemovingAll(true);
                        list->removeFile(magic + name);
                    });
            list->setTypes(types);
            list->setTypeDescriptions(descriptions);
            for (int i = 0; i < openIcons.size(); ++i) {
                list->setIcon(kelvor::FileData::Opened, openIcons[i], types[i]);
                list->setIcon(kelvor::FileData::Closed, closedIcons[i], types[i]);
            }
            connect(list, &kelvor::FileListModel::openRequested, this, &TerminalModule::openSet);
            connect(list, &kelvor::FileListModel::closeRequested, this,
                    &TerminalModule::closeSet);
            connect(list, &kelvor::FileListModel::deleteRequested, this,
                    &TerminalModule::deleteSet);
        }
    }
}

// Returns the first registered magic the name begins with, or an empty string. The answer is only
// clear as long as no magic is the beginning of another.
QString TerminalModule::getMagicFromFullName(const QString& fullName) const
{
    for (const QString& magic : magics_)
        if (fullName.startsWith(magic))
            return magic;
    return QString();
}

QString TerminalModule::pageTypeToMagic(unsigned type) const
{
    auto it = typeToMagic_.find(type);
    return it == typeToMagic_.end() ? QString() : it->second;
}

// Searches the whole module list, not just the types taken in by registerSets. modName is written
// only on success.
bool TerminalModule::findNewMagic(const QString& newMagic, QString& modName) const
{
    if (kelvor::GuiModuleList* modules = kelvor::GuiModuleList::global_) {
        for (const auto& [key, entry] : *modules) {
            kelvor::GuiModule* module = entry.data();
            if (module && module->registerAsSetType() && module->newSetMagic() == newMagic) {
                modName = module->getPluginName();
                return true;
            }
        }
    }
    return false;
}

// Borrowed pointer: the module owns the list, and a second registerSets for the same type deletes
// it.
kelvor::FileListModel_Sets* TerminalModule::getMutableSetsList(const QString& typeWithName)
{
    for (auto& [magic, list] : registeredSets_)
        if (typeWithName.startsWith(magic))
            return list;
    return nullptr;
}

void TerminalModule::openSet(const QString& setTypeAndName)
{
    KelvorMainWindow* window = KelvorMainWindow::instance();
    if (!window)
        return;
    // Opening may move the focus tile, so it is saved before and put back before the dock is
    // added.
    window->saveFocusTile();
    QDockWidget* dock = window->openSet(setTypeAndName);
    window->restoreSavedFocusTile();
    if (dock)
        window->addDockWidget(dock, nullptr, 0);
}

void TerminalModule::closeSet(const QString& setTypeAndName)
{
    // Splits the full name into page type and bare name: with magic "M_", "M_a" closes the window
    // of set "a".
    for (const auto& [type, magic] : typeToMagic_) {
        if (!setTypeAndName.startsWith(magic))
            continue;
        if (KelvorMainWindow* window = KelvorMainWindow::instance())
            window->closeDockWidgetByTypeAndName(type, setTypeAndName.mid(magic.size()));
        return;
    }
}

void TerminalModule::deleteSet(const QString& setTypeAndName)
{
    kelvor::GuiModuleList* modules = kelvor::GuiModuleList::global_;
    if (!modules)
        return;
    for (const auto& [key, entry] : *modules) {
        kelvor::GuiModule* module = entry.data();
        if (!module || !module->registerAsSetType() ||
            !setTypeAndName.startsWith(module->getPluginName()))
            continue;
        const QString name = setTypeAndName.mid(module->getPluginName().size());
        QString quoted;
        try {
            // A name that cannot be quoted ends the request with a warning, before a command is
            // queued or setDeleted is sent.
            quoted = kelvor::guibase::encodeInQuotes(name);
        } catch (const std::exception& e) {
            warning(QString::fromUtf8(e.what()));
            return;
        }
        // Only queued: setDeleted goes out without waiting for the engine's result, and the row
        // goes when the module sends setRemoved.
        GuiKernelInput::pushCommand(module->deleteSetCommand().arg(quoted), true);
        Q_EMIT setDeleted(setTypeAndName);
        return;
    }
}

} // namespace kelvorxd
