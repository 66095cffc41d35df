// The editor module.
#include "guilib/src/editormodule.h"

#include "guilib/src/datatextedit.h"
#include "guilib/src/editorpage.h"
#include "guilib/src/findreplacedialog.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/highlightinfo.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/newdatafiledialog.h"
#include "guilib/src/terminalmodule.h"

#include "base/src/baseexception.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guikerneloutput.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/guibase.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/optionsdialog.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QSettings>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>

#include <exception>

namespace kelvorxd {

using kelvor::guibase::warn;

namespace {

using kelvor::Archive2;
using kelvor::FileData;
using kelvor::KelvorDockWidget;
using kelvor::Label;

// A QSettings object is made for each call, so a changed option takes effect at the next read
// without any cached state; fallback is returned while the key has no stored value.
bool editorSetting(const char* key, bool fallback)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("editor"));
    return settings.value(QLatin1String(key), fallback).toBool();
}

// Relative paths are resolved against the process's current directory, and "." and ".." parts are
// folded: with /p current, "a/../b.dat" becomes /p/b.dat. Only the text is cleaned: case is kept
// and symbolic links are not resolved, so two spellings of one file through a link stay different.
QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The key of both caches: the UTF-8 bytes of the cleaned absolute path.
std::string keyOf(const QString& path)
{
    // Cleaning a path that is already clean and absolute gives the same path, so callers may pass
    // either form and reach the same cache entry.
    return cleanAbsolute(path).toUtf8().toStdString();
}

// Null when there is no main window or when it is of another class, so callers test the result
// before using it.
KelvorMainWindow* mainWindow()
{
    return qobject_cast<KelvorMainWindow*>(kelvor::MainWindow::global_);
}

// The record of an older program: one string that is read and dropped.
constexpr uint64_t olderOpenFileLabel = Label("OpenFile").encode_;

} // namespace

// Set by the constructor and cleared by the destructor of the same object.
EditorModule* EditorModule::global_ = nullptr;

// Wires the module to the objects that exist at this moment. The clipboard, options hook, kernel
// input and output, application and main window are each tested first; one that is created later
// is not connected, so those must be built before this module.
EditorModule::EditorModule(QObject* parent)
    : GuiModule(parent), dataFiles_(QStringLiteral("Data Files"), nullptr, 1)
{
    global_ = this;
    info_ = new HighlightInfo(this);
    info_->load();
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &EditorModule::clipboardChanged);
    // A direct connection runs the slot inside the emit, so whatever it does to the dialog is done
    // before the emitter goes on.
    if (kelvor::OptionsDialogHook* hook = kelvor::OptionsDialogHook::global_)
        connect(hook, &kelvor::OptionsDialogHook::optionsDialog, this,
                &EditorModule::optionsDialog, Qt::DirectConnection);
    // A window of its own over the main window; the module deletes it when the main window
    // has not.
    findReplaceDialog_ = new FindReplaceDialog(FindReplaceDialog::Find, kelvor::MainWindow::global_);

    const std::pair<FileData::State, const char*> icons[] = {
        {FileData::Opened, ":/Icons/dataopen.svg"},
        {FileData::Closed, ":/Icons/dataclosed.svg"},
        {FileData::Modified, ":/Icons/dataunsaved.svg"},
        {FileData::Missing, ":/Icons/databroken.svg"},
        {FileData::ClosedModified, ":/Icons/dataclosedunsaved.svg"},
    };
    // One icon for each of the five file states in the table above; a new state in FileData needs
    // a row there to get its own icon.
    for (const auto& [state, icon] : icons)
        dataFiles_.setIcon(state, QIcon(QString::fromLatin1(icon)), QStringLiteral("default"));

    using List = kelvor::FileListModel;
    // openDataFile and closeDataFile have several overloads, so qOverload picks the one taking a
    // single path. The plain request opens with side 0, the side request below with side -1.
    connect(&dataFiles_, &List::openRequested, this,
            qOverload<const QString&>(&EditorModule::openDataFile));
    connect(&dataFiles_, &List::openRequestedSide, this, &EditorModule::openDataFileLeft);
    connect(&dataFiles_, &List::closeRequested, this,
            qOverload<const QString&>(&EditorModule::closeDataFile));
    connect(&dataFiles_, &List::removeRequested, this, &EditorModule::removeDataFile);
    connect(&dataFiles_, &List::deleteRequested, this, &EditorModule::deleteDataFile);
    // The list's Call runs the file through the console module (which saves its page first).
    connect(&dataFiles_, &kelvor::FileListModel_DataFiles::callRequested, this,
            [](const QString& path) {
                // The terminal module is looked up when the call is requested, not when this is
                // connected, so the order in which the two modules are built does not matter.
                if (TerminalModule* terminal = TerminalModule::instance())
                    terminal->executeCall(path, false);
            });
    connect(&dataFiles_, &kelvor::FileListModel_DataFiles::masterFilesChanged, this,
            &EditorModule::updateProjectMasterFile);

    if (GuiKernelOutput::global_)
        connect(GuiKernelOutput::global_, &GuiKernelOutput::errorSignal, this,
                &EditorModule::onError);
    if (GuiKernelInput::global_)
        connect(GuiKernelInput::global_, &GuiKernelInput::getProjectMasterFileNameSignal, this,
                &EditorModule::onGetProjectMasterFileName);
    if (kelvor::Application::global_)
        connect(kelvor::Application::global_, &kelvor::Application::applicationActivated, this,
                &EditorModule::onApplicationActivated);
    if (kelvor::MainWindow::global_)
        connect(kelvor::MainWindow::global_, &kelvor::MainWindow::executeProjectNow, this,
                &EditorModule::onExecuteProjectNow);
}

EditorModule::~EditorModule()
{
    // The highlight info is a child of this object and is deleted later, by the QObject base
    // destructor, so it is still alive here and can be stored.
    info_->store();
    writeShortcuts();
    // The guarded pointer reads as null if the main window has already deleted the dialog, and
    // deleting null does nothing.
    delete findReplaceDialog_.data();
    // A menu that has a parent is left to that parent; deleting it here would be needed only while
    // nothing else owns it.
    if (localOptionsMenu_ && !localOptionsMenu_->parent())
        delete localOptionsMenu_.data();
    // If another module has become the global one in the meantime, its pointer is kept.
    if (global_ == this)
        global_ = nullptr;
    editedPagesCache_.clear();
    contextCache_.clear();
}

FindReplaceDialog* EditorModule::getFindReplaceDialog() const
{
    return findReplaceDialog_;
}


bool EditorModule::getCutOrCopyLineAtCursor()
{
    return editorSetting("cut or copy at cursor", false);
}

bool EditorModule::getInlineHelpButtonEnabled()
{
    return editorSetting("inline help button", true);
}

bool EditorModule::getReplaceSlashes()
{
    return editorSetting("replace slashes", true);
}

// Counts up from 1 to the first name with no file on disk: with data1.dat and data2.dat present it
// returns the absolute path of data3.dat. The name is not reserved, so two calls before a file is
// written give the same answer.
QString EditorModule::getNewDataName()
{
    const QDir dir = kelvor::getCurrentDirectoryObject();
    for (int n = 1;; ++n) {
        const QString name = dir.absoluteFilePath(QStringLiteral("data%1.%2").arg(n).arg("dat"));
        if (!QFileInfo::exists(name))
            return name;
    }
}

// --- Pages by path

EditorPage* EditorModule::getPageIfFileOpen(const QString& fullPath) const
{
    // A parked page (closed, but kept in editedPagesCache_ for its undo history) still exists as a
    // page, so the cache is tested first and such a page is reported as not open. Null therefore
    // means either parked or not loaded; getIfExists does not make that distinction.
    if (editedPagesCache_.count(keyOf(fullPath)))
        return nullptr;
    return EditorPage::isFileLoaded(fullPath);
}

EditorPage* EditorModule::getPageIfCached(const QString& fullPath) const
{
    // The dock may have been destroyed while its entry stayed in the map, so the entry is tested
    // as well as the lookup. The map is left as it was; prepare is what takes a page out of it.
    const auto it = editedPagesCache_.find(keyOf(fullPath));
    if (it == editedPagesCache_.end() || !it->second)
        return nullptr;
    return dynamic_cast<EditorPage*>(it->second->getPage());
}

EditorPage* EditorModule::getIfExists(const QString& fullFilePath) const
{
    return EditorPage::isFileLoaded(fullFilePath);
}

bool EditorModule::isPageModified(const QString& fullFilePath) const
{
    // Covers parked pages too, since closing a page with edits keeps those edits in memory.
    EditorPage* page = getPageIfCached(fullFilePath);
    if (!page)
        page = EditorPage::isFileLoaded(fullFilePath);
    return page && page->isEditorModified();
}

// False only when the page had edits and saving them failed. A file with no page, or with an
// unmodified one, needs nothing and gives true, so the caller can run it from disk.
bool EditorModule::saveBeforeRun(const QString& path) const
{
    EditorPage* page = getIfExists(QFileInfo(path).absoluteFilePath());
    return !page || !page->isEditorModified() || page->save();
}

bool EditorModule::askToSaveModifiedPages(bool canCancel)
{
    // The message box below runs its own event loop, in which pages can be destroyed, so the loop
    // walks guarded copies instead of the live list, and the page is tested again after the
    // answer.
    QList<QPointer<EditorPage>> pages;
    for (EditorPage* page : EditorPage::pageList())
        pages.append(page);
    // Discard leaves the page and its modified state untouched and moves on to the next one; it
    // means "do not save now". Pages saved before a later Cancel stay saved.
    QMessageBox::StandardButtons buttons = QMessageBox::Save | QMessageBox::Discard;
    if (canCancel)
        buttons |= QMessageBox::Cancel;
    for (const QPointer<EditorPage>& page : pages) {
        if (!page || !page->isEditorModified())
            continue;
        const int answer = QMessageBox::warning(
            kelvor::Application::getCenterWidget(), kelvor::Application::getDialogTitle(),
            QStringLiteral("Save changes to the data file %1?").arg(page->fileName()), buttons,
            QMessageBox::Save);
        if (answer == QMessageBox::Cancel)
            return false;
        // A failed save has shown its reason; the edits are still there to keep.
        if (answer == QMessageBox::Save && page && !page->save())
            return false;
    }
    return true;
}

// --- Opening

void EditorModule::openDataFile(const QString& name, bool flag, int side)
{
    Q_UNUSED(flag)
    KelvorMainWindow* window = mainWindow();
    // The main window can refuse a change of the focused tile; nothing has been loaded or changed
    // at this point, so the request is simply dropped.
    if (window && !window->canFocusTileClose())
        return;
    const QString path = cleanAbsolute(name);
    // A page already in the workspace is only placed again, on the requested side and without a
    // reference dock. Its text is not read again, so edits are kept.
    if (EditorPage* page = getPageIfFileOpen(path)) {
        if (window)
            window->addDockWidget(page->getDock(), nullptr, side);
        return;
    }
    // Here the file is parked or not loaded. Null means it could not be read; without a main
    // window the page exists but is not placed.
    EditorPage* page = prepare(path);
    if (!page || !window)
        return;
    QDockWidget* reference = nullptr;
    if (EditorPage* last = EditorPage::getLastActive())
        reference = last->getDock();
    // With no dock to take from the last active page, the largest dock becomes the neighbour of
    // the new one.
    if (!reference)
        reference = KelvorDockWidget::getLargest(QString(), QString());
    window->addDockWidget(page->getDock(), reference, side);
}

void EditorModule::openDataFile(const QString& name)
{
    openDataFile(name, false, 0);
}

void EditorModule::openDataFileLeft(const QString& name)
{
    openDataFile(name, false, -1);
}

void EditorModule::openDataFile(const QStringList& names, bool restore)
{
    Q_UNUSED(restore)
    for (const QString& name : names)
        openDataFile(name, false, 0);
}

void EditorModule::openDataFile()
{
    // The dialog starts at the file of the last active page, or in the current directory when
    // there is none.
    EditorPage* last = EditorPage::getLastActive();
    const QString folder = last ? last->fileName() : kelvor::getCurrentDirectory();
    QString filter = QStringLiteral("Text Files (*.txt)");
    if (GuiKernel* kernel = GuiKernel::instance())
        filter = QStringLiteral("%1 Data Files (%2)")
                     .arg(KelvorApplication::getEngineName(),
                          kernel->getDataFileMasks().join(QLatin1Char(' ')));
    // Qt's file dialogs separate filters by two semicolons, so this adds a second choice after the
    // engine's own masks or the text files.
    filter += QStringLiteral(";;All Files (*.*)");
    const QString name = kelvor::KelvorFileDialog::getOpenFileName(
        kelvor::Application::getCenterWidget(), kelvor::Application::getDialogTitle(), folder,
        filter);
    // An empty name means the dialog was cancelled.
    if (!name.isEmpty())
        openDataFile(name, false, 0);
}

// Gets the page for a path in one of three ways: back from the parked pages, an already loaded
// one, or a new one filled from disk. Null is returned only when the file cannot be loaded. The
// page is not placed in the main window here; openDataFile does that.
EditorPage* EditorModule::prepare(const QString& fullFilePath)
{
    const QString path = cleanAbsolute(fullFilePath);
    const std::string key = keyOf(path);
    EditorPage* page = nullptr;
    if (const auto it = editedPagesCache_.find(key); it != editedPagesCache_.end()) {
        // The dock is copied before the entry is erased, since erasing ends the iterator. If the
        // dock has gone, page stays null and the file is loaded from disk below.
        const QPointer<KelvorDockWidget> dock = it->second;
        editedPagesCache_.erase(it);
        page = dock ? dynamic_cast<EditorPage*>(dock->getPage()) : nullptr;
        if (page) {
            // Listed as open first, so that unsaved edits show as modified (not closed).
            markOpen(path);
            if (page->isEditorModified())
                page->sendModifiedNotice();
        }
    }
    if (!page) {
        // A page that is loaded and not parked is just activated. The early return skips the
        // opened signal and the change note, as nothing has been opened.
        if (EditorPage* open = EditorPage::isFileLoaded(path)) {
            open->activate();
            return open;
        }
        QString text;
        // The file is read before the page is made, so a failed read leaves no empty page or dock
        // behind.
        if (!EditorPage::loadFile(&text, path))
            return nullptr;
        page = create(path);
        page->setText(text);
        page->styleAll();
        // Cleared after the text has been put in and styled, so that filling the page does not
        // count as an edit.
        page->setModified(false);
        page->activate();
        // Selection and scroll position were stored when the page was last closed without undo
        // history. They are used once: the entry is erased here, and the next such close stores
        // new values. The text must already be set, or the selection would have nothing to apply
        // to.
        if (const auto it = contextCache_.find(key); it != contextCache_.end()) {
            const auto [start, end, scroll] = it->second;
            contextCache_.erase(it);
            if (page->textEdit())
                page->textEdit()->setSelection(start, end);
            page->horizontalScrollToPos(scroll);
        }
        markOpen(path);
    }
    if (kelvor::MainWindow* window = kelvor::MainWindow::global_)
        window->sendFileOpenedSignal(page->fileName(), EditorPage::editFileType_, QVariant());
    noteChanged();
    page->updateLastModified();
    return page;
}

// Makes an empty page with its dock and connects its notices to the file list and the main window.
// A page already loaded for the path is closed and replaced, not reused, so callers that want the
// old text must look for it first, as prepare does. Placing the dock is left to the caller.
EditorPage* EditorModule::create(const QString& fullFilePath)
{
    const QString path = cleanAbsolute(fullFilePath);
    if (EditorPage* old = EditorPage::isFileLoaded(path)) {
        // The old page goes with its dock, parked or not.
        editedPagesCache_.erase(keyOf(path));
        // The dock is taken before the close and guarded, because afterwards the old page can no
        // longer be relied on to give it and the dock itself may be gone.
        const QPointer<KelvorDockWidget> oldDock = old->getKelvorDock();
        old->close();
        if (oldDock)
            oldDock->deleteLater();
    }
    auto* page = new EditorPage(info_, path, nullptr);
    page->finishConstruction();

    connect(page, &Page::hasBeenActivated, this, &EditorModule::editPageActivated);
    connect(page, &Page::hasBeenDeactivated, this, &EditorModule::editPageDeactivated);
    auto* list = &dataFiles_;
    // Looked up at each notice instead of being captured as a pointer, so the handlers below skip
    // the signal once the main window is gone.
    auto window = [] { return kelvor::MainWindow::global_; };
    // This and the handlers below share one order: the file list is updated first, then the main
    // window is told, so a listener that asks for the project's files sees the new state.
    connect(page, &EditorPage::closeNotice, this,
            [list, window](const QString& p, const QString& t) {
                list->closeFile(p);
                if (window())
                    window()->sendFileClosedSignal(p, t);
            });
    connect(page, &EditorPage::saveNotice, this,
            [list, window](const QString& p, const QString& t) {
                list->fileHasBeenSaved(p);
                if (window())
                    window()->sendFileOpenedSignal(p, t);
            });
    connect(page, &EditorPage::renameNotice, this,
            [list, window](const QString& from, const QString& to, const QString& t) {
                list->fileHasBeenRenamed(from, to);
                if (window())
                    window()->sendFileRenamedSignal(from, to, t);
            });
    connect(page, &EditorPage::modifiedNotice, this,
            [list, window](const QString& p, const QString& t) {
                list->fileHasBeenModified(p);
                if (window())
                    window()->sendFileModifiedSignal(p, t);
            });
    // Sent for a page closed with unsaved edits: the list shows it as closed and modified, while
    // the main window's signal is the same as for an open modified file.
    connect(page, &EditorPage::modifiedClosedNotice, this,
            [list, window](const QString& p, const QString& t) {
                list->fileHasBeenClosedModified(p);
                if (window())
                    window()->sendFileModifiedSignal(p, t);
            });
    connect(page, &EditorPage::noLongerModifiedNotice, this,
            [list, window](const QString& p, const QString& t) {
                list->openFile(p);
                if (window())
                    window()->sendFileOpenedSignal(p, t);
            });
    // The counterpart for a closed page whose edits are gone: it returns to closed, where the
    // handler above would list it as open.
    connect(page, &EditorPage::noLongerModifiedClosedNotice, this,
            [list, window](const QString& p, const QString& t) {
                list->closeFile(p);
                if (window())
                    window()->sendFileClosedSignal(p, t);
            });
    connect(page, &Page::modifiedChanged, this, &EditorModule::onModifiedChanged);
    // Losing a page marks the module itself as modified, whatever state the page's text was in.
    connect(page, &QObject::destroyed, this, [this] { setInternalModified(true); });
    connect(page, &EditorPage::statusMessageChanged, this, &EditorModule::statusMessageChanged);
    connect(page, &EditorPage::requestActionList, this, &EditorModule::onRequestActionList);
    connect(page, &EditorPage::redoAvailable, this, &EditorModule::onRedoAvailable);

    auto* dock = new KelvorDockWidget(page, kelvor::MainWindow::global_);
    page->useDockWidget();
    page->show();
    dock->show();
    return page;
}

// Used for new files. Unlike openDataFile it does not look for an existing page: create replaces
// one that is loaded for the path.
EditorPage* EditorModule::createAndPushToMainWindow(const QString& fullFilePath)
{
    EditorPage* page = create(fullFilePath);
    if (KelvorMainWindow* window = mainWindow()) {
        QDockWidget* reference = nullptr;
        // The new page may already be the last active one, so it is excluded; otherwise its dock
        // would be given as its own neighbour.
        if (EditorPage* last = EditorPage::getLastActive(); last && last != page)
            reference = last->getDock();
        if (!reference)
            reference = KelvorDockWidget::getLargest(QString(), QString());
        window->addDockWidget(page->getDock(), reference, 0);
    }
    return page;
}

// --- Closing

void EditorModule::hidePage(EditorPage* page)
{
    KelvorMainWindow* window = mainWindow();
    // A null page is accepted, so callers can pass the result of a lookup unchecked. Without a
    // main window nothing is hidden.
    if (page && window)
        window->onHide(page->getKelvorDock());
}

// Decides what remains of a page that is being closed. A page with undo or redo history is parked
// whole; any other is deleted, and only its selection and scroll position are kept. A widget that
// is no dock, or a dock without an editor page, throws before anything changes.
void EditorModule::closeDataFileWidget(QWidget* w)
{
    // Read from the keyboard at the start, so that the test at the end uses the keys held when the
    // close began.
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    auto* dock = qobject_cast<KelvorDockWidget*>(w);
    if (!dock)
        throw Exception("No widget for closeDataFileWidget");
    auto* page = dynamic_cast<EditorPage*>(dock->getPage());
    if (!page)
        throw Exception("No page for closeDataFileWidget");
    const QString path = page->fileName();
    // Both caches are keyed by path, so the page must be the one registered for it; otherwise the
    // entry would describe a different page.
    if (EditorPage::isFileLoaded(path) != page)
        throw Exception("The pages differ in closeDataFileWidget");
    const std::string key = keyOf(path);
    // History counts, not the modified state: a page that was edited and then saved can still
    // undo, so it is parked too and is announced as closed, not as closed with edits.
    if (page->canUndo() || page->canRedo()) {
        editedPagesCache_[key] = dock;
        if (page->isEditorModified())
            page->sendCloseModifiedNotice();
        else
            page->sendCloseNotice();
    } else {
        QPair<long, long> selection(0, 0);
        if (page->textEdit())
            selection = page->textEdit()->getSelection();
        // prepare reads this entry back as start, end and scroll when the file is next loaded. A
        // page without a text edit stores 0 and 0 as its selection.
        contextCache_[key] = Selection(static_cast<unsigned long long>(selection.first),
                                       static_cast<unsigned long long>(selection.second),
                                       page->horizontalScrollPos());
        dock->deleteLater();
        delete page;
    }
    noteChanged();
    // The modifiers must be exactly Control; Control with Shift does not match. The list's own
    // request signal is used, which the constructor connected to removeDataFile.
    if (modifiers == Qt::ControlModifier)
        Q_EMIT dataFiles_.removeRequested(path);
}

void EditorModule::closeDataFile()
{
    hidePage(EditorPage::getLastActive());
}

void EditorModule::closeDataFile(const QString& fullPathName)
{
    hidePage(EditorPage::isFileLoaded(fullPathName));
}

// Closes the pages the workspace shows. Parked ones are already closed and are skipped, and a page
// whose destroyCheck says no stays open while the loop goes on. Guarded copies are walked because
// closing a page can delete it and change the live list.
void EditorModule::closeAllDataFiles()
{
    QList<QPointer<EditorPage>> pages;
    for (EditorPage* page : EditorPage::pageList())
        pages.append(page);
    for (const QPointer<EditorPage>& page : pages) {
        if (!page || editedPagesCache_.count(keyOf(page->fileName())))
            continue;
        if (page->destroyCheck(false))
            hidePage(page);
    }
    noteChanged();
}

void EditorModule::saveDataFile()
{
    if (EditorPage* page = EditorPage::getLastActive())
        page->save();
}

void EditorModule::saveAllDataFiles()
{
    saveAllItems();
}

void EditorModule::removeDataFile(const QString& fullPathName)
{
    if (EditorPage* page = EditorPage::isFileLoaded(fullPathName))
        hidePage(page);
    // Erased after the page is hidden, because closing a page can add the very entry that has to
    // go. The file on disk is not touched.
    const bool parked = editedPagesCache_.erase(keyOf(fullPathName)) > 0;
    // A file that was neither parked nor listed is no part of the project, so there is no change
    // note and no signal.
    if (!parked && dataFiles_.findRow(fullPathName) < 0)
        return;
    dataFiles_.removeFile(fullPathName);
    noteChanged();
    Q_EMIT dataFileRemoved(fullPathName);
}

void EditorModule::deleteDataFile(const QString& fullPathName)
{
    // Files outside the list are ignored, so only a file of the project can reach the prompt and
    // the trash.
    if (dataFiles_.findRow(fullPathName) < 0)
        return;
    QWidget* parent = kelvor::Application::getCenterWidget();
    if (QMessageBox::warning(
            parent, kelvor::Application::getDialogTitle(),
            QStringLiteral("Are you sure you want to delete the file %1?").arg(fullPathName),
            QMessageBox::Yes | QMessageBox::Cancel) != QMessageBox::Yes)
        return;
    if (EditorPage* page = EditorPage::isFileLoaded(fullPathName))
        hidePage(page);
    editedPagesCache_.erase(keyOf(fullPathName));
    dataFiles_.removeFile(fullPathName);
    noteChanged();
    // The file goes to the trash instead of being erased. If that fails the user is told, but the
    // file has already left the list and stays out of it.
    if (!kelvor::guibase::recycleFile(fullPathName, parent))
        warn(QStringLiteral("Cannot move file %1 to the trash.").arg(fullPathName));
    Q_EMIT dataFileRemoved(fullPathName);
}

bool EditorModule::clearEditedPagesCache(bool prompt)
{
    // The entries are moved to a local map first, so that code run by the deletions below finds an
    // empty cache. The explicit clear is needed because a moved-from map may hold anything.
    // Nothing is asked or saved: a caller that wants the edits of parked pages must save them
    // before.
    Q_UNUSED(prompt)
    auto parked = std::move(editedPagesCache_);
    editedPagesCache_.clear();
    for (auto& [key, dock] : parked) {
        if (!dock)
            continue;
        EditorPage* page = dynamic_cast<EditorPage*>(dock->getPage());
        dock->deleteLater();
        delete page;
    }
    return true;
}

// --- State

void EditorModule::onApplicationActivated()
{
    // Checking a page can lead to pages being closed, so guarded copies are walked and each is
    // tested before its turn.
    QList<QPointer<EditorPage>> pages;
    for (EditorPage* page : EditorPage::pageList())
        pages.append(page);
    for (const QPointer<EditorPage>& page : pages)
        if (page)
            page->checkFocusGained();
}

void EditorModule::onModifiedChanged()
{
    // The module counts as modified when its own flag is set or at least one page has changes.
    // With the flag clear and one of three pages modified the result is true; once that page is
    // saved it becomes false.
    bool modified = internalModified_;
    for (EditorPage* page : EditorPage::pageList())
        modified = modified || page->getModified();
    setModified(modified);
}

void EditorModule::setInternalModified(bool b)
{
    if (b == internalModified_)
        return;
    internalModified_ = b;
    onModifiedChanged();
}

void EditorModule::markOpen(const QString& path)
{
    // The row is added first so that openFile has one to mark; a file already listed keeps its
    // row.
    if (dataFiles_.findRow(path) < 0)
        dataFiles_.addFile(path);
    dataFiles_.openFile(path);
}

void EditorModule::noteChanged()
{
    if (internalModified_)
        return;
    // The flag alone makes the combined state true, so the pages need not be asked as
    // onModifiedChanged would do.
    internalModified_ = true;
    setModified(true);
}

void EditorModule::settleModified()
{
    if (!internalModified_)
        return;
    // Clears just the module's own flag. Pages with unsaved edits keep the module modified, which
    // is why the state is computed again and not set to false.
    internalModified_ = false;
    onModifiedChanged();
}

// --- Engine positions

void EditorModule::onPushInputItem(const char* type, const QString& name, bool start)
{
    Q_UNUSED(start)
    if (type && qstrcmp(type, "file") == 0)
        dataFiles_.addFile(cleanAbsolute(name));
}

void EditorModule::onPopInputItem(const char* type, const QString& name)
{
    Q_UNUSED(type)
    Q_UNUSED(name)
}

void EditorModule::onStartProcessingFile(const QString& fullPathName, const QString& type)
{
    // Other types are ignored here; files read as input arrive through onPushInputItem.
    if (type == QLatin1String("Grid"))
        dataFiles_.addFile(cleanAbsolute(fullPathName));
}

void EditorModule::onWarning(int line, const QString& file)
{
    // Warnings from files outside the project's list do not open anything. The -1 columns below
    // stand for no column range, as a warning carries a line only.
    if (dataFiles_.findRow(cleanAbsolute(file)) < 0)
        return;
    openDataFile(file, false, 0);
    if (EditorPage* page = EditorPage::isFileLoaded(file)) {
        page->activate();
        page->selectLine(line, -1, -1);
    }
}

// Shows a place in a file and selects it, whatever state the page is in: parked and unloaded files
// are opened, a shown one gets the focus. If a line edit had the focus it gets it back at the end,
// so typing there is not interrupted.
void EditorModule::onTagInEditor(const QString& source, long long line, long long columnStart,
                                 long long columnEnd)
{
    QPointer<QLineEdit> edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    EditorPage* page = EditorPage::isFileLoaded(source);
    if (page && editedPagesCache_.count(keyOf(source))) {
        openDataFile(source, false, 0);
        // Looked up again because opening can be refused or fail, and may have made another page
        // for the path.
        page = EditorPage::isFileLoaded(source);
        if (!page)
            return;
    } else if (page) {
        if (QDockWidget* dock = page->getDock())
            dock->setFocus(Qt::OtherFocusReason);
    } else {
        openDataFile(source, false, 0);
        page = EditorPage::isFileLoaded(source);
        if (!page)
            return;
    }
    page->selectLine(int(line), int(columnStart), int(columnEnd));
    if (edit && edit->isVisible())
        edit->setFocus(Qt::OtherFocusReason);
}

namespace {

// A position the engine names in one line of an error text.
struct ErrorPlace {
    QString source;
    int line = 0;
    int columnStart = 0;
    // -1 when the text names no end column.
    int columnEnd = -1;
};

// The engine's forms: " While executing line L columns A to B of source S.", " While
// compiling line L column A of source S." and "While processing line L of source S." (the
// kernel's, after four blanks); a marker at the line's start does not count.
bool readEnginePlace(const QString& text, ErrorPlace* place)
{
    // All three markers are 22 characters long, so the line number starts at marker + 22 whichever
    // one matched. A new form of another length would need its own offset.
    int marker = int(text.indexOf(QLatin1String(" While executing line ")));
    if (marker < 0)
        marker = int(text.indexOf(QLatin1String(" While compiling line ")));
    if (marker < 0)
        marker = int(text.indexOf(QLatin1String("While processing line ")));
    if (marker < 0)
        return false;
    // "columns " without a leading blank and " column " with one are both 8 characters, so the
    // column text starts at column + 8 in either case.
    int column = int(text.indexOf(QLatin1String("columns ")));
    if (column < 0)
        column = int(text.indexOf(QLatin1String(" column ")));
    const int of = int(text.indexOf(QLatin1String(" of source ")));
    if (marker <= 0 || of <= 0)
        return false;
    const int lineEnd = column >= 0 ? column : of;
    place->line = text.mid(marker + 22, lineEnd - marker - 22).toInt();
    place->source = text.mid(of + 11, text.size() - of - 11 - 1);
    const QString columns = column >= 0 ? text.mid(column + 8, of - column - 8) : text.mid(of + 8);
    const int to = int(columns.indexOf(QLatin1String(" to ")));
    // In the same example the column text is "3 to 9": " to " is found at 1, the part before it
    // gives 3 and the part from 5 on gives 9. A single column has no " to " and leaves the end at
    // -1.
    if (to > 0) {
        place->columnStart = columns.left(to).toInt();
        place->columnEnd = columns.mid(to + 4).toInt();
    } else {
        place->columnEnd = -1;
        place->columnStart = column == 0 ? -1 : columns.toInt();
    }
    return true;
}

// The scripting runtime's form, "    In <where> at line L of source S.", read like the
// kernel's (no columns).
bool readScriptPlace(const QString& text, ErrorPlace* place)
{
    if (!text.trimmed().startsWith(QLatin1String("In ")))
        return false;
    const int at = int(text.indexOf(QLatin1String(" at line ")));
    const int of = int(text.indexOf(QLatin1String(" of source ")));
    if (at <= 0 || of <= at)
        return false;
    place->line = text.mid(at + 9, of - at - 9).toInt();
    place->source = text.mid(of + 11, text.size() - of - 11 - 1);
    place->columnStart = 0;
    place->columnEnd = -1;
    return true;
}

} // namespace

// Takes the user to the place an error names. The text is read line by line and the first usable
// place wins; if none is found, the file and line passed with the error are used. Files outside
// the project's list are not opened, and expected errors are ignored.
void EditorModule::onError(const QString& error, int line, const QString& file, bool expected)
{
    if (expected)
        return;
    const QStringList lines = error.split(QLatin1Char('\n'));
    for (const QString& text : lines) {
        ErrorPlace place;
        if (readEnginePlace(text, &place)) {
            // An engine place in an unlisted file ends the search: later lines are not tried and
            // the file and line of the signal decide. An unlisted script place, in contrast, lets
            // the search go on.
            if (dataFiles_.findRow(cleanAbsolute(place.source)) < 0)
                break;
            onTagInEditor(place.source, place.line, place.columnStart, place.columnEnd);
            return;
        }
        // A script's own place names the function's line; an unlisted one leaves the
        // engine's place (the calling line) to the lines that follow.
        if (readScriptPlace(text, &place) && dataFiles_.findRow(cleanAbsolute(place.source)) >= 0) {
            onTagInEditor(place.source, place.line, place.columnStart, place.columnEnd);
            return;
        }
    }
    if (dataFiles_.findRow(cleanAbsolute(file)) >= 0)
        onTagInEditor(file, line, -1, -1);
}

// --- The project record

void EditorModule::save(Archive2& archive, bool interactive) const
{
    Q_UNUSED(interactive)
    auto* self = const_cast<EditorModule*>(this);
    // The method is const, but saving pages and clearing the modified flag change state, hence the
    // cast. Pages are saved before the list is written, so the list records their states after the
    // save.
    self->saveAllItems();
    dataFiles_.saveAs(archive, "DataFiles");
    archive.saveLabel("OpenFiles");
    archive.addDivider();
    {
        // The array is written empty, so a saved project reopens no files; restore still opens the
        // names found in a record that has them. The inner block destroys the array object before
        // addCount runs.
        Archive2::ArraySave files(archive, 0, Archive2::Type::QString, Archive2::Auto);
    }
    archive.addCount();
    self->settleModified();
}

bool EditorModule::restore(Archive2& archive, quint64 label, bool interactive)
{
    // Called once for each label. The start and finish marks carry no data of this module, so they
    // do their work and return false, as an unknown label does.
    switch (label) {
    case Archive2::start_:
        resetProject(interactive);
        return false;
    case Label("DataFiles").encode_:
        return archive.restoreObj(dataFiles_);
    case Label("OpenFiles").encode_: {
        QStringList names;
        archive.startArrayRestore();
        while (archive.checkArray()) {
            QString name;
            archive.restore(name);
            names << name;
        }
        // Opened after the array has been read to its end, so that no page is made while the
        // archive is in the middle of a record.
        openDataFile(names, true);
        return true;
    }
    case olderOpenFileLabel: {
        QString dropped;
        return archive.restore(dropped);
    }
    case Archive2::finish_:
        updateProjectMasterFile();
        // The row is advanced only when nothing was removed: after a removal the next row has
        // moved into the same index and must be tested too.
        for (int row = 0; row < dataFiles_.rowCount();) {
            if (dataFiles_.getPath(row).isEmpty())
                dataFiles_.removeFile(QString());
            else
                ++row;
        }
        // Last, so that the changes made by the restore itself, such as opening files, do not
        // leave the project marked as modified.
        settleModified();
        return false;
    default:
        return false;
    }
}

void EditorModule::resetProject(bool interactive)
{
    Q_UNUSED(interactive)
    QList<QPointer<EditorPage>> pages;
    for (EditorPage* page : EditorPage::pageList())
        pages.append(page);
    // Hiding comes before the clearing below, because a closing page is either parked or has its
    // selection stored; caches emptied earlier could be filled again with entries of the old
    // project.
    for (const QPointer<EditorPage>& page : pages)
        if (page)
            hidePage(page);
    dataFiles_.clear();
    projectMasterFileName_.clear();
    settleModified();
    clearEditedPagesCache(false);
    contextCache_.clear();
}

bool EditorModule::saveAllItems()
{
    bool saved = true;
    const QList<EditorPage*> pages = EditorPage::pageList();
    // save stands first in the expression so that it runs for each page: one failure makes the
    // result false but does not keep the other pages from being saved.
    for (EditorPage* page : pages)
        saved = page->save() && saved;
    return saved;
}

void EditorModule::setLayout(kelvor::PresetLayout layout)
{
    KelvorMainWindow* window = mainWindow();
    if (!window)
        return;
    // The horizontal preset puts the editors with the console, and the other presets put them in
    // the main area. Without a dock there the pages stay where they are.
    QDockWidget* area = window->getLayoutAreaDockWidget(layout == kelvor::HorizontalPresetLayout
                                                            ? kelvor::ConsoleLayoutArea
                                                            : kelvor::MainLayoutArea);
    if (!area)
        return;
    // Parked pages stay hidden: only the pages the workspace shows move.
    for (EditorPage* page : EditorPage::pageList())
        if (getPageIfFileOpen(page->fileName()) == page && page->getDock())
            window->tabifyDock(area, page->getDock());
}

// A snapshot of the list, closed and missing files included; it does not follow later changes of
// state.
kelvor::FileDataList EditorModule::getProjectFileList() const
{
    kelvor::FileDataList files;
    for (int row = 0; row < dataFiles_.rowCount(); ++row) {
        FileData data;
        data.name_ = dataFiles_.getPath(row);
        data.type_ = EditorPage::editFileType_;
        data.state_ = dataFiles_.getState(row);
        files.insert(data.name_, data);
    }
    return files;
}

// Opens the data files named among the arguments and returns the rest in their order. The suffix
// test is case-sensitive and looks at the part after the last dot.
QStringList EditorModule::processArguments(const QStringList& arguments)
{
    static const QStringList suffixes{"dat", "b3dat", "b2dat", "j2dat", "j3dat", "edat", "b3edat"};
    QStringList rest;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // The word after these two belongs to them and is passed on unopened: "call a.dat b.dat"
        // returns call and a.dat and opens b.dat. With nothing after it, the word is passed on
        // alone.
        if (argument == QLatin1String("call") || argument == QLatin1String("-test")) {
            rest << argument;
            if (i + 1 < arguments.size())
                rest << arguments[++i];
        } else if (suffixes.contains(QFileInfo(argument).suffix())) {
            openDataFile(argument, false, 0);
        } else {
            rest << argument;
        }
    }
    return rest;
}

// --- The project master file

void EditorModule::updateProjectMasterFile()
{
    KelvorMainWindow* window = mainWindow();
    if (!window)
        return;
    // Cleared before the first way out, so each early return below leaves the name empty, which
    // onExecuteProjectNow takes as having no master file.
    projectMasterFileName_.clear();
    QStringList masters = dataFiles_.getMasterFiles();
    const QString folder = window->getProjectPath().isEmpty()
                               ? kelvor::getCurrentDirectory()
                               : QFileInfo(window->getProjectPath()).absolutePath();
    // One listed master is used as it is. With none or several, a file matching the private
    // pattern in the project folder takes their place. Without such a file, several masters are
    // all called in the list's order, and none at all ends the work here.
    if (masters.size() != 1) {
        const QStringList found = QDir(folder).entryList({QStringLiteral("master-private.*dat")},
                                                         QDir::Files, QDir::Unsorted);
        if (!found.isEmpty())
            masters = QStringList{found.first()};
        else if (masters.isEmpty())
            return;
    }
    const QString name = folder + QStringLiteral("/projectmaster.dat");
    const QDir current = kelvor::getCurrentDirectoryObject();
    QByteArray text;
    try {
        for (const QString& master : masters) {
            // Paths are written relative to the current directory. The private file found above is
            // a bare name and is written unchanged.
            const QString relative =
                QFileInfo(master).isRelative() ? master : current.relativeFilePath(master);
            text += (QStringLiteral("program call ") + kelvor::guibase::encodeInQuotes(relative) +
                     QLatin1Char('\n'))
                        .toUtf8();
        }
    } catch (const std::exception& e) {
        // A path that cannot be quoted stops the update before the file is opened, so what is on
        // disk stays as it was.
        warn(QString::fromUtf8(e.what()));
        return;
    }
    // Written whole or not at all: a stale master file is never run.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        warn(QStringLiteral("Cannot write file %1:\n%2.").arg(name, file.errorString()));
        return;
    }
    // Set only after the commit has succeeded, so a name that is not empty stands for a file that
    // was written completely.
    projectMasterFileName_ = name;
}

void EditorModule::onGetProjectMasterFileName(QStringList* names)
{
    // The name is appended even when it is empty, so a receiver must test the string and not just
    // the length of the list.
    if (names)
        names->append(projectMasterFileName_);
}

void EditorModule::onExecuteProjectNow(bool suppress)
{
    if (projectMasterFileName_.isEmpty()) {
        QMessageBox::information(
            kelvor::Application::getCenterWidget(), kelvor::Application::getDialogTitle(),
            QStringLiteral("No master data files are present.\nMaster data files must begin "
                           "with \"master\" as the first six characters of the file name."),
            QMessageBox::Ok);
        return;
    }
    QString command;
    try {
        // Made relative at the time of the run, since the current directory may have changed after
        // the master file was written.
        command = QStringLiteral("program call ") +
                  kelvor::guibase::encodeInQuotes(
                      kelvor::getCurrentDirectoryObject().relativeFilePath(projectMasterFileName_));
    } catch (const std::exception& e) {
        warn(QString::fromUtf8(e.what()));
        return;
    }
    // Saved before the command is queued, so that the run reads the text the user sees in the
    // editors.
    saveAllItems();
    if (suppress)
        command += QStringLiteral(" suppress");
    GuiKernelInput::pushCommand(command, true);
}

// --- New data files

EditorPage* EditorModule::newDataFile(QString caption, const QString& message)
{
    // Asks for a name, creates the page, saves it and lists it as open. Null means the user
    // cancelled the dialog or declined to overwrite an existing file, and nothing has been created
    // then.
    if (caption.isEmpty())
        caption = QStringLiteral("Add New Data File");
    NewDataFileDialog dialog(message, kelvor::getCurrentDirectory(),
                             kelvor::Application::getCenterWidget());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("New"));
    QStringList filters;
    if (GuiKernel* kernel = GuiKernel::instance())
        filters << QStringLiteral("Data files (%1)")
                       .arg(kernel->getDataFileMasks().join(QLatin1Char(' ')));
    else
        filters << QStringLiteral("Text files (*.txt)");
    filters << QStringLiteral("Any files (*)");
    dialog.setNameFilters(filters);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog's own question is switched off because the extension is added afterwards: it
    // would test the name as typed, while the check below tests the final path.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.selectFile(QFileInfo(getNewDataName()).fileName());
    QString filter;
    const QStringList chosen = dialog.runDialog(&filter);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return nullptr;
    // The filter the user chose supplies the extension, so this must come before the existence
    // test.
    const QString file = kelvor::guibase::addExtension(chosen.first(), filter);
    const QString path = cleanAbsolute(file);
    if (QFileInfo::exists(path) &&
        QMessageBox::warning(kelvor::Application::getCenterWidget(),
                             kelvor::Application::getDialogTitle(),
                             QStringLiteral("%1 already exists!\nDo you want to overwrite?\n"
                                            "Previous contents will be lost!")
                                 .arg(path),
                             QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return nullptr;
    // If the path is already open, its page is closed and replaced here, so the user's consent
    // above covers edits in that page as well as the file on disk.
    EditorPage* page = createAndPushToMainWindow(path);
    page->activate();
    page->importHeaderFile();
    page->setDocumentModified();
    page->save();
    // Done after the save, and with the page's own file name, so that the list and the page agree
    // on the path.
    markOpen(page->fileName());
    if (kelvor::MainWindow* window = kelvor::MainWindow::global_) {
        window->sendFileOpenedSignal(page->fileName(), EditorPage::editFileType_, QVariant());
        noteChanged();
    }
    return page;
}

} // namespace kelvorxd
