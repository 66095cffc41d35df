// The editor page: construction, page interface, notices, files and external changes.
#include "guilib/src/editorpage.h"

#include "guilib/src/datatextedit.h"
#include "guilib/src/editormodule.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/highlightinfo.h"
#include "guilib/src/infopopup.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/pythonsyntaxhighlighter.h"
#include "guilib/src/scintaxhighlighter.h"

#include "guiengine/src/claimprogram.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guiprogram.h"
#include "kernel/interface/ikernel.h"
#include "kernel/interface/iprogram.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/controlpanel.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/guibase.h"
#include "viewgrund/src/kelvorfiledialog.h"
#include "viewgrund/src/pagesplitter.h"
#include "scintilla/src/scintillaprinter.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QSaveFile>
#include <QtCore/QTextCodec>
#include <QtGui/QClipboard>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrintPreviewDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <exception>

namespace kelvorxd {

// The page passes this text as the type argument of every notice it emits, so receivers that
// compare it depend on its exact value.
QString EditorPage::editFileType_ = QStringLiteral("Edit");
// Holds the registered pages in order of creation. A page appends itself in registerPage and takes
// itself out in its destructor, so the raw pointers stay valid as long as pages register and leave
// through those two.
QList<EditorPage*> EditorPage::pageList_;
// Null or a registered page. The destructor clears it when it points to the dying page, and
// getLastActive fills it again on demand.
EditorPage* EditorPage::lastActive_ = nullptr;
// Empty by default, like the two hooks below. The code tests each hook before calling it, because
// calling an empty std::function throws.
std::function<void(QSaveFile&)> EditorPage::writeHook_;
std::function<bool(QPrintDialog*)> EditorPage::printRunner_;
std::function<void(QPrintPreviewDialog*)> EditorPage::previewRunner_;

namespace {

// Restores the cursor on every way out.
class BusyCursor {
public:
    // Qt keeps override cursors on a stack, so nested instances work as long as each push has its
    // own pop. That is why copying is deleted: a copy would pop a cursor it never pushed.
    explicit BusyCursor(Qt::CursorShape shape = Qt::BusyCursor)
    {
        QApplication::setOverrideCursor(QCursor(shape));
    }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Relative names are resolved against the process's working directory and "." and ".." are folded
// as text: in /work/run, "../a.in" becomes "/work/a.in". Symbolic links are not resolved, so two
// links to one file stay two paths.
QString cleanAbsolutePath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

// Both constructors call this after fileName_ is set, because the title is built from it. The
// connection is the counterpart of setActive: activation connects the page to the find window and
// deactivation disconnects it through onDeactivated.
void EditorPage::registerPage()
{
    pageList_.append(this);
    updatePageTitle();
    connect(this, &Page::hasBeenDeactivated, this, &EditorPage::onDeactivated);
}

// textEdit_, splitter_, entry_ and the highlighters stay null here. The null checks on textEdit_
// throughout this class exist for such a page.
EditorPage::EditorPage(const QString& fileName, QWidget* parent)
    : Page(parent), fileName_(cleanAbsolutePath(fileName))
{
    registerPage();
}

// info may be null: the background is then left alone, while the highlighter is still created with
// the null pointer. The text widget has to exist before the highlighter, the focus proxy and the
// splitter, which all take it.
EditorPage::EditorPage(HighlightInfo* info, const QString& fileName, QWidget* parent)
    : Page(parent), fileName_(cleanAbsolutePath(fileName))
{
    registerPage();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The setting is copied once. A later change in the module reaches this page only through
    // setCutOrCopyLineAtCursorEnabled.
    cutOrCopyLineAtCursor_ = EditorModule::getCutOrCopyLineAtCursor();

    initToolbar();
    getToolBar()->setStyleSheet(QStringLiteral("background-color: rgb(249, 249, 249);"));
    layout->addWidget(getToolBar());
    auto* line = new QFrame(this);
    line->setMaximumHeight(1);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color:silver"));
    layout->addWidget(line, 1);

    textEdit_ = new DataTextEdit(this);
    textEdit_->inlineHelpButtonEnabled_ = EditorModule::getInlineHelpButtonEnabled();
    connect(textEdit_, &SckelvorWidget_2::copyAvailable, this, &Page::copyAvailable);
    connect(textEdit_, &SckelvorWidget_2::redoAvailable, this, &EditorPage::redoAvailable);
    connect(textEdit_, &SckelvorWidget_2::undoAvailable, this, &Page::undoAvailable);
    // The widget's modified state is passed on to the page's own flag here. The two are separate:
    // isEditorModified asks the widget, while the title mark reads the page's flag.
    connect(textEdit_, &SckelvorWidget_2::modificationChanged, this,
            [this](bool modified) { setModified(modified); });
    connect(textEdit_, &SckelvorWidget_2::cursorPositionChanged, this, &EditorPage::requestIdle);
    connect(textEdit_, &SckelvorWidget_2::cursorPositionChanged, this,
            &EditorPage::updateStatusMessageOnDelay);
    connect(textEdit_, &DataTextEdit::showHelp, this, &EditorPage::showHelp);
    // The lambda is needed because default arguments do not apply through a member pointer, and it
    // keeps the button's checked flag from being taken for the redo argument.
    if (QPushButton* button = textEdit_->inlineHelpButton())
        connect(button, &QPushButton::clicked, this, [this] { information(); });
    // The connection is made only if the input object exists by now; one created later does not
    // notify this page.
    if (GuiKernelInput::global_)
        connect(GuiKernelInput::global_, &GuiKernelInput::processingNotice, this,
                &EditorPage::onProcessingNotice);
    connect(textEdit_, &SckelvorWidget_2::scintillaCreated, this, &EditorPage::scintillaCreated);

    // Exactly one of the two highlighters is set. Code that uses highlighter_ must therefore
    // expect null on a Python page, as importHeaderFile does.
    if (isPythonFile())
        pythonHighlighter_ = new PythonSyntaxHighlighter(textEdit_);
    else
        highlighter_ = new ScintaxHighlighter(info, textEdit_);
    textEdit_->setUpStyles();
    if (info)
        setBackground(info->getDefaultBackground());

    // The page takes no focus by itself; a setFocus call on it goes to the text widget through the
    // proxy.
    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(textEdit_);

    splitter_ = new kelvor::PageSplitter(QStringLiteral("Editor/PageSplitter"), this);
    layout->addWidget(splitter_, 1);
    const QByteArray path = fileName_.absoluteFilePath().toUtf8();
    // Two entries are made for the same path: this one sits in the page's splitter beside the
    // text, while entry_ is the one handed out by getEntry.
    localCPESetContainer_ = new kelvor::ControlPanelEntryTavi(this, path, nullptr);
    splitter_->addWidget(textEdit_);
    if (localCPESetContainer_)
        splitter_->addWidget(localCPESetContainer_);
    splitter_->setControlPanel(localCPESetContainer_);
    entry_ = new kelvor::ControlPanelEntryTavi(this, path, nullptr);
    // The workspace's panel may take the entry and delete it before the page goes.
    connect(entry_, &QObject::destroyed, this, [this] { entry_ = nullptr; });
    // The first action of each entry is kept in step with the other's. The mutual connection
    // cannot loop, because toggled is emitted only when the checked state really changes. value(0)
    // yields null for an empty list, and then nothing is linked.
    QAction* local = localCPESetContainer_->getActionList().value(0);
    QAction* shared = entry_->getActionList().value(0);
    if (local && shared) {
        connect(local, &QAction::toggled, shared, &QAction::setChecked);
        connect(shared, &QAction::toggled, local, &QAction::setChecked);
    }
}

// The close notice goes out first, while the page is still in pageList_ and its file name is
// intact, so a receiver can still find the page with isFileLoaded. Deleting entry_ is harmless
// when it has already gone, since its destroyed signal has set the pointer to null.
EditorPage::~EditorPage()
{
    Q_EMIT closeNotice(fileName_.absoluteFilePath(), editFileType_);
    pageList_.removeAll(this);
    if (lastActive_ == this)
        lastActive_ = nullptr;
    // The shared entry has no parent widget: it goes with the page.
    delete entry_;
}

void EditorPage::insertText(const QString& text, int cpos, bool lookForSpace, bool aw)
{
    if (textEdit_)
        textEdit_->insertText(text, cpos, lookForSpace, aw);
}

// suffix() is the part after the last dot, so "run.in.py" counts as Python and "run.py.in" does
// not.
bool EditorPage::isPythonFile() const
{
    return fileName_.suffix().compare(QLatin1String("py"), Qt::CaseInsensitive) == 0;
}

// With the engine masks "*.in" and "*.log", "a.IN" gives "*.IN" and is a data file, while "a.log"
// is turned down before the masks are looked at. A name without a suffix gives the bare mask "*.".
bool EditorPage::isDataFile() const
{
    const GuiKernel* kernel = GuiKernel::instance();
    if (!kernel)
        return false;
    const QString mask = QStringLiteral("*.") + fileName_.suffix();
    if (mask.compare(QLatin1String("*.log"), Qt::CaseInsensitive) == 0 ||
        mask.compare(QLatin1String("*.txt"), Qt::CaseInsensitive) == 0)
        return false;
    return kernel->getDataFileMasks().contains(mask, Qt::CaseInsensitive);
}

kelvor::ControlPanelEntry* EditorPage::getEntry()
{
    return entry_;
}

kelvor::PageSplitter* EditorPage::getMainSplitter() const
{
    return splitter_;
}

// Works on the caller's list in place and leaves it unchanged without the editor module. Removing
// actions can leave separators side by side, which the loop below then merges.
void EditorPage::removeStandardEditCommands(QList<QAction*>* list) const
{
    EditorModule* module = EditorModule::instance();
    if (!module || !list)
        return;
    QList<QAction*> standard;
    module->getStandardEditActions(&standard, false);
    for (QAction* a : standard)
        list->removeAll(a);
    // The index stays put after a removal, so longer runs shrink to one: in A, sep, sep, sep, B
    // the second and third separators are both removed at index 2. A single separator at either
    // end of the list stays.
    for (int i = 1; i < list->size();) {
        if (list->at(i)->isSeparator() && list->at(i - 1)->isSeparator())
            list->removeAt(i);
        else
            ++i;
    }
}

// The signal works as a question: connected slots fill the local list through the pointer. They
// must be connected directly, since the list is read right after the emit and is gone when the
// method returns.
void EditorPage::addToContextToolBar(QToolBar* bar)
{
    QList<QAction*> list;
    Q_EMIT requestActionList(&list);
    removeStandardEditCommands(&list);
    bar->addActions(list);
    for (QAction* a : bar->actions()) {
        if (!a->menu())
            continue;
        // Without this mode the button of an action with a menu would need a press and hold, or a
        // click on its arrow, to open the menu. widgetForAction can return something other than a
        // tool button, hence the cast.
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
            button->setPopupMode(QToolButton::InstantPopup);
    }
}

QList<QAction*> EditorPage::getToolbarActionList()
{
    QList<QAction*> list;
    Q_EMIT requestActionList(&list);
    return list;
}

// The page is destroyed inside this call, so the caller must not touch it afterwards, and it must
// have been created with new.
void EditorPage::close()
{
    delete this;
}

void EditorPage::undo()
{
    if (textEdit_)
        textEdit_->undo();
}

// With a selection this is an ordinary cut. Without one, the caret's whole line is cut if the line
// option is on; otherwise nothing happens. copy follows the same scheme.
void EditorPage::cut()
{
    if (!textEdit_)
        return;
    if (textEdit_->isCopyAvailable())
        textEdit_->cut();
    else if (cutOrCopyLineAtCursor_)
        textEdit_->cutLineAtCursor();
}

void EditorPage::copy()
{
    if (!textEdit_)
        return;
    if (textEdit_->isCopyAvailable())
        textEdit_->copy();
    else if (cutOrCopyLineAtCursor_)
        textEdit_->copyLineAtCursor();
}

void EditorPage::paste()
{
    if (textEdit_)
        textEdit_->paste();
}

void EditorPage::selectAll()
{
    if (textEdit_)
        textEdit_->selectAll();
}

bool EditorPage::canSave() const
{
    return textEdit_ && textEdit_->isModified();
}

bool EditorPage::canExecute() const
{
    return GuiKernelInput::global_ && !GuiKernelInput::isProcessing();
}

bool EditorPage::canUndo() const
{
    return textEdit_ && textEdit_->canUndo();
}

// With the line option on, this is true even without a selection, because copy then falls back to
// the caret's line.
bool EditorPage::canCopy() const
{
    return (textEdit_ && textEdit_->isCopyAvailable()) || cutOrCopyLineAtCursor_;
}

bool EditorPage::canPaste() const
{
    return textEdit_ && textEdit_->canPaste();
}

bool EditorPage::canSelectAll() const
{
    return textEdit_ && textEdit_->length() >= 2;
}

bool EditorPage::destroyCheck(bool interactive)
{
    Q_UNUSED(interactive)
    return true;
}

// Actions not named in the switch leave normal null and get an empty icon. PrintAction uses the
// base class's icon instead. normal and active have to be set together, as only normal is tested
// before both are used.
QIcon EditorPage::getActionIcon(PageAction action) const
{
    const char* normal = nullptr;
    const char* active = nullptr;
    switch (action) {
    case SaveAction:
        normal = ":/Icons/data_save_off.png";
        active = ":/Icons/data_save_on.png";
        break;
    case SaveAsAction:
        normal = ":/Icons/data_saveas_off.png";
        active = ":/Icons/data_saveas_on.png";
        break;
    case RenameAction:
        normal = ":/Icons/data_rename_off.png";
        active = ":/Icons/data_rename_on.png";
        break;
    case CloseAction:
        normal = ":/Icons/data_close_off.png";
        active = ":/Icons/data_close_on.png";
        break;
    case PrintAction:
        return IPage::getActionIcon(action);
    case ExportAction:
        normal = ":/Icons/data_export_off.png";
        active = ":/Icons/data_export_on.png";
        break;
    }
    QIcon icon;
    if (normal) {
        icon.addFile(QString::fromLatin1(normal), QSize(), QIcon::Normal, QIcon::Off);
        icon.addFile(QString::fromLatin1(active), QSize(), QIcon::Active, QIcon::Off);
    }
    return icon;
}

bool EditorPage::getPaneIcon(kelvor::guibase::IIcon* icon) const
{
    icon->addFile(isPythonFile() ? QStringLiteral(":/Icons/python_new_off.png")
                                 : QStringLiteral(":/Icons/data_new_off.png"),
                  QSize(), QIcon::Normal, QIcon::Off);
    return true;
}

// True only while there is nothing to undo or redo. This is stricter than being unmodified: a page
// that was edited and then saved can still have undo steps.
bool EditorPage::okToDelete() const
{
    return !textEdit_ || (!textEdit_->canUndo() && !textEdit_->canRedo());
}

// The check for external changes runs first and may open a dialog or reload the text, so the
// Execute state is worked out after it from the current processing state.
void EditorPage::gotViewFocus()
{
    checkFocusGained();
    setExecuteEnabled(canExecute());
}

void EditorPage::lostViewFocus()
{
    setExecuteEnabled(false);
}

void EditorPage::activate()
{
    if (textEdit_)
        textEdit_->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
    IPage::activate();
}

// A page that is set inactive becomes the last active one only when there is none yet. The find
// window is connected on activation only, and not for a page without a text widget.
void EditorPage::setActive(bool active)
{
    // Activating deactivates the page active before; the new page is the last active one
    // after that, not the page that was just deactivated.
    Page::setActive(active);
    if (active || !lastActive_)
        lastActive_ = this;
    if (active && textEdit_)
        connectToFindReplaceDialog();
}

QString EditorPage::getTitleTabName() const
{
    return (getModified() ? QStringLiteral("*") : QString()) + getTabName();
}

// Which pair of notices is sent depends on whether the editor module lists this very page as the
// open one for the file. Without the module, or when another page holds the file, the "Closed"
// variants go out.
void EditorPage::modifiedChanged(bool modified)
{
    Page::modifiedChanged(modified);
    // The dock's title and the tile selector show the modified mark.
    Q_EMIT titleChanged(getPageTitle());
    EditorModule* module = EditorModule::instance();
    const bool open = module && module->getPageIfFileOpen(fileName()) == this;
    const QString path = fileName();
    if (modified)
        open ? Q_EMIT modifiedNotice(path, editFileType_)
             : Q_EMIT modifiedClosedNotice(path, editFileType_);
    else
        open ? Q_EMIT noLongerModifiedNotice(path, editFileType_)
             : Q_EMIT noLongerModifiedClosedNotice(path, editFileType_);
}

QAction* EditorPage::getTileSelectorMenuAction(KelvorDockWidget& dock)
{
    QAction* action = Page::getTileSelectorMenuAction(dock);
    if (!action || !menuButton_)
        return action;
    menuButton_->setToolTip(fileName());
    connect(menuButton_, &RightButton::rightClicked, this, [this] {
        // popup() returns at once, so the menu has to live on the heap and outlast this lambda;
        // WA_DeleteOnClose frees it when it closes.
        auto* menu = new QMenu(kelvor::Application::getCenterWidget());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(QStringLiteral("Copy Full &Path"), this, &EditorPage::copyFullPath);
        menu->addAction(QStringLiteral("Copy File &Name"), this, &EditorPage::copyFileName);
        menu->addAction(QStringLiteral("Show in &File Manager"), this, &EditorPage::exploreMenu);
        menu->popup(QCursor::pos());
    });
    return action;
}

void EditorPage::copyFullPath()
{
    QGuiApplication::clipboard()->setText(fileName());
}

void EditorPage::copyFileName()
{
    QGuiApplication::clipboard()->setText(fileName_.fileName());
}

void EditorPage::exploreMenu()
{
    const QString folder =
        kelvor::getCurrentDirectoryObject().relativeFilePath(fileName_.absolutePath());
    QProcess::startDetached(QStringLiteral("xdg-open"), {QDir::toNativeSeparators(folder)});
}

// The title depends on the current directory at the time of the call: with /work as current
// directory, /work/run/a.in gives "Edit run/a.in". It has to be called again whenever fileName_
// changes, as save and rename do.
void EditorPage::updatePageTitle()
{
    setPageTitle(QStringLiteral("Edit ") +
                 kelvor::getCurrentDirectoryObject().relativeFilePath(fileName()));
}

void EditorPage::sendCloseNotice()
{
    Q_EMIT closeNotice(fileName(), editFileType_);
}

void EditorPage::sendModifiedNotice()
{
    Q_EMIT modifiedNotice(fileName(), editFileType_);
}

void EditorPage::sendCloseModifiedNotice()
{
    Q_EMIT modifiedClosedNotice(fileName(), editFileType_);
}

bool EditorPage::isEditorModified() const
{
    return textEdit_ && textEdit_->isModified();
}

void EditorPage::setDocumentModified()
{
    if (textEdit_)
        textEdit_->setModified();
}

bool EditorPage::canRedo() const
{
    return textEdit_ && textEdit_->canRedo();
}

void EditorPage::redo()
{
    if (textEdit_)
        textEdit_->redo();
}

// This and the setters below do nothing on a page without a text widget, and the matching getters
// then return false, so callers can loop over pageList without checks.
void EditorPage::setTabSize(int size)
{
    if (textEdit_)
        textEdit_->setTabWidth(size);
}

void EditorPage::setLineNumbersVisible(bool on)
{
    if (textEdit_)
        textEdit_->setLineNumbersVisible(on);
}

void EditorPage::setCodeFoldingEnabled(bool on)
{
    if (textEdit_)
        textEdit_->setCodeFoldingEnabled(on);
}

void EditorPage::setIndentationGuidesEnabled(bool on)
{
    if (textEdit_)
        textEdit_->setIndentationGuidesEnabled(on);
}

void EditorPage::setSyntaxHighlightingEnabled(bool on)
{
    if (textEdit_)
        textEdit_->setSyntaxHighlightingEnabled(on);
}

void EditorPage::setWordWrappingEnabled(bool on)
{
    if (textEdit_)
        textEdit_->setWordWrapEnabled(on);
}

void EditorPage::setInlineHelpButtonEnabled(bool on)
{
    if (textEdit_)
        textEdit_->inlineHelpButtonEnabled_ = on;
}

bool EditorPage::lineNumbersVisible() const
{
    return textEdit_ && textEdit_->lineNumbersVisible();
}

bool EditorPage::codeFoldingEnabled() const
{
    return textEdit_ && textEdit_->codeFoldingEnabled();
}

bool EditorPage::indentationGuidesVisible() const
{
    return textEdit_ && textEdit_->indentationGuidesVisible();
}

bool EditorPage::syntaxHighlightingEnabled() const
{
    return textEdit_ && textEdit_->syntaxHighlightingEnabled();
}

bool EditorPage::wordWrappingEnabled() const
{
    return textEdit_ && textEdit_->wordWrapEnabled();
}

// Only the Base role changes, for the active, inactive and disabled groups alike, so the
// background stays the same when the widget loses focus.
void EditorPage::setBackground(const QColor& color)
{
    if (!textEdit_)
        return;
    QPalette palette = textEdit_->palette();
    palette.setBrush(QPalette::All, QPalette::Base, QBrush(color, Qt::SolidPattern));
    textEdit_->setPalette(palette);
}

// Line numbers count from 0 and the last one is included: a text of 10 lines is styled from 0 to
// 9.
void EditorPage::styleAll()
{
    if (textEdit_)
        textEdit_->styleLines(0, textEdit_->lineCount() - 1);
}

int EditorPage::horizontalScrollPos() const
{
    return textEdit_ ? textEdit_->horizontalScrollBar()->value() : 0;
}

void EditorPage::horizontalScrollToPos(int pos)
{
    if (textEdit_)
        textEdit_->horizontalScrollBar()->setValue(pos);
}

// The cast gives null when the application object is of another class, and the request is then
// dropped.
void EditorPage::requestIdle()
{
    if (auto* app = qobject_cast<kelvor::Application*>(QCoreApplication::instance()))
        Q_EMIT app->requestImmediateUpdate();
}

// The inline-help popup goes when the page is hidden. infoTree_ is a QPointer, so it turns null by
// itself, and deleting null does nothing.
void EditorPage::hideEvent(QHideEvent* event)
{
    delete infoTree_.data();
    Page::hideEvent(event);
}

// If the last active page is gone, the newest page takes its place and is remembered. Null is
// returned only when there are no pages.
EditorPage* EditorPage::getLastActive()
{
    if (!lastActive_ && !pageList_.isEmpty())
        lastActive_ = pageList_.last();
    return lastActive_;
}

// The argument is cleaned the same way as the pages' own names, so "/work/x/../a.in" finds the
// page of "/work/a.in". The comparison respects case, and the first match in order of creation
// wins.
EditorPage* EditorPage::isFileLoaded(const QString& fullFileName)
{
    const QString wanted = cleanAbsolutePath(fullFileName);
    for (EditorPage* page : pageList_) {
        if (page->fileName() == wanted)
            return page;
    }
    return nullptr;
}

// Files.

bool EditorPage::loadFile(QString* text, const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        // Both values go into one arg call, which fills the places in a single pass, so a file
        // name that contains "%2" is shown as it is.
        QMessageBox::warning(
            kelvor::Application::getCenterWidget(), kelvor::Application::getDialogTitle(),
            QStringLiteral("Cannot read file %1:\n%2.").arg(name, file.errorString()));
        return false;
    }
    BusyCursor busy;
    const QByteArray bytes = file.readAll();
    QTextCodec::ConverterState state;
    QString decoded =
        QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    // Both counters are needed: a sequence cut off at the end of the file counts as remaining, not
    // as invalid. A file that ends in the lone byte 0xE9 is caught by the second test and then
    // read as Latin-1, where each byte is one character.
    if (state.invalidChars > 0 || state.remainingChars > 0) {
        decoded = QString::fromLatin1(bytes);
        QMessageBox::warning(
            kelvor::Application::getCenterWidget(), kelvor::Application::getDialogTitle(),
            QStringLiteral("File %1 is not valid UTF-8 and was read as Latin-1.").arg(name));
    }
    // Qt's text mode: a carriage return before a line feed is not part of the text.
    decoded.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text)
        *text = decoded;
    return true;
}

void EditorPage::setText(const QString& text)
{
    if (!textEdit_)
        return;
    textEdit_->setText(text);
    textEdit_->setSavePoint(true);
}

// If the file cannot be read, the method returns before touching the text, so the edits and the
// modified state survive. On success the new time stamp is stored, so that the next focus check
// does not report the same change again.
void EditorPage::reload()
{
    QString text;
    if (!loadFile(&text, fileName()))
        return;
    setText(text);
    updateLastModified();
    if (textEdit_)
        textEdit_->setSavePoint(true);
    setModified(false);
}

// An unmodified text is still written when its file is missing, for example after it was deleted
// or for a page never saved.
bool EditorPage::save()
{
    if (QFileInfo::exists(fileName()) && !isEditorModified())
        return true;
    return save(fileName());
}

bool EditorPage::save(const QString& name)
{
    if (!textEdit_)
        return false;
    QString text;
    // Fetching the text may throw. That is dealt with before the target is opened, so the file on
    // disk is not touched in that case.
    try {
        text = textEdit_->getTextForFileSave();
    } catch (const std::exception& e) {
        QMessageBox::warning(this, kelvor::Application::getDialogTitle(),
                             QStringLiteral("Unable to retrieve content for file %1:\n%2.")
                                 .arg(name, QString::fromLocal8Bit(e.what())));
        return false;
    } catch (...) {
        QMessageBox::warning(this, kelvor::Application::getDialogTitle(),
                             QStringLiteral("Unable to retrieve content for file %1.").arg(name));
        return false;
    }
    // The temporary file replaces the target only when every byte was written.
    QSaveFile file(name);
    bool written = false;
    {
        BusyCursor busy;
        if (file.open(QIODevice::WriteOnly)) {
            const QByteArray bytes = text.toUtf8();
            // write returns the number of bytes taken, or -1 on failure. Comparing it with the
            // size lets an empty text succeed (0 == 0) and still catches an error.
            written = file.write(bytes) == bytes.size();
            if (writeHook_)
                writeHook_(file);
            written = file.commit() && written;
        }
    }
    if (!written) {
        QMessageBox::warning(
            this, kelvor::Application::getDialogTitle(),
            QStringLiteral("Cannot write file %1:\n%2.").arg(name, file.errorString()));
        return false;
    }
    textEdit_->setSavePoint(false);
    setModified(false);
    // The new name is set only after the write succeeded. The time stamp, the title and the notice
    // below all read fileName_, so they must come after it; storing the time stamp also keeps the
    // page's own write from being taken for an external change.
    fileName_ = QFileInfo(cleanAbsolutePath(name));
    updateLastModified();
    updatePageTitle();
    Q_EMIT saveNotice(fileName(), editFileType_);
    return true;
}

QString EditorPage::askFileName(const QString& caption, bool confirmOverwrite)
{
    QString filter;
    // With the masks "*.in" and "*.dat" the first filter ends in "(*.in *.dat)", the
    // blank-separated form that Qt file dialogs expect.
    if (const GuiKernel* kernel = GuiKernel::instance())
        filter = QStringLiteral("%1 Data Files (%2);;All Files (*)")
                     .arg(KelvorApplication::getEngineName(),
                          kernel->getDataFileMasks().join(QLatin1Char(' ')));
    else
        filter = QStringLiteral("Text Files (*.txt);;All Files (*)");
    QString selected;
    QString name = kelvor::KelvorFileDialog::getSaveFileName(
        this, caption, fileName(), filter, &selected,
        confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
    // An empty name means the dialog was cancelled. It is returned before addExtension, so that
    // callers can test for it.
    if (name.isEmpty())
        return name;
    return kelvor::guibase::addExtension(name, selected);
}

bool EditorPage::saveAs()
{
    const QString name = askFileName(QStringLiteral("Save Data File As"), true);
    if (name.isEmpty())
        return false;
    // The notice has to carry the old path, and save(name) replaces fileName_.
    Q_EMIT closeNotice(fileName(), editFileType_);
    return save(name);
}

bool EditorPage::rename()
{
    // The dialog does not ask about overwriting, because rename(name) refuses an existing target
    // itself.
    const QString name = askFileName(QStringLiteral("Rename Data File"), false);
    if (name.isEmpty())
        return false;
    rename(name);
    return true;
}

void EditorPage::rename(const QString& name)
{
    if (QFileInfo::exists(name)) {
        QMessageBox::warning(this, kelvor::Application::getDialogTitle(),
                             QStringLiteral("That file already exists!"));
        return;
    }
    const QString oldPath = fileName();
    const QString newPath = cleanAbsolutePath(name);
    // A page whose file does not exist yet has nothing to move on disk. It just takes the new
    // name, and the save at the end creates the file.
    if (QFileInfo::exists(oldPath)) {
        QFile file(oldPath);
        if (!file.rename(newPath)) {
            QMessageBox::warning(this, kelvor::Application::getDialogTitle(), file.errorString());
            return;
        }
    }
    Q_EMIT renameNotice(oldPath, newPath, editFileType_);
    fileName_ = QFileInfo(newPath);
    updatePageTitle();
    // The moved file exists now, so this writes only when the text has unsaved edits; otherwise
    // save returns at once.
    save();
}

void EditorPage::importHeaderFile()
{
    if (highlighter_ && highlighter_->info())
        setText(highlighter_->info()->getHeaderText());
}

// QFileInfo caches what it read, so refresh is needed to see the disk's state. For a missing file
// the stamp stays invalid, which isFileExternallyModified takes as nothing to compare with.
void EditorPage::updateLastModified()
{
    lastModified_ = QDateTime();
    fileName_.refresh();
    if (fileName_.exists())
        lastModified_ = fileName_.lastModified();
}

// Asking changes the state: the new stamp is stored at once, so each external change is reported a
// single time. The test is for difference, not for being newer: with 10:00 stored, a file restored
// with the stamp 09:00 counts as changed too.
bool EditorPage::isFileExternallyModified()
{
    fileName_.refresh();
    if (!fileName_.exists() || !lastModified_.isValid())
        return false;
    const QDateTime now = fileName_.lastModified();
    const bool changed = now != lastModified_;
    lastModified_ = now;
    return changed;
}

// Since the check above has already stored the new time stamp, choosing "Do Nothing" keeps both
// versions, and the question comes back only after another external change.
void EditorPage::checkFocusGained()
{
    if (!isFileExternallyModified())
        return;
    bool autoTest = false;
    {
        // The claim lives only in this block, so it has ended before a dialog opens and runs its
        // own event loop.
        ClaimProgram claim;
        if (claim) {
            auto* kernel = static_cast<kelvor::IKernel*>(
                claim->findInterface(QStringLiteral("N6kelvor7IKernelE")));
            autoTest = kernel && kernel->getAutoTestMode();
        }
    }
    if (!autoTest && isEditorModified()) {
        QMessageBox box(QMessageBox::Question, kelvor::Application::getDialogTitle(),
                        QStringLiteral("File %1\n  has been modified externally and edited "
                                       "internally!\n  Do you wish to load the external changes "
                                       "(local changes will be lost),\n  or save the local "
                                       "changes (external changes will be lost),\n  or do "
                                       "nothing and resolve things later?")
                            .arg(fileName()),
                        QMessageBox::NoButton, this);
        QPushButton* load = box.addButton(QStringLiteral("Load Changes"), QMessageBox::YesRole);
        QPushButton* keep = box.addButton(QStringLiteral("Save Changes"), QMessageBox::NoRole);
        box.addButton(QStringLiteral("Do Nothing"), QMessageBox::RejectRole);
        box.exec();
        if (box.clickedButton() == load)
            reload();
        else if (box.clickedButton() == keep)
            save(fileName());
        return;
    }
    QMessageBox::information(
        kelvor::Application::getCenterWidget(), kelvor::Application::getDialogTitle(),
        QStringLiteral("Editor file %1 will be reloaded.\n  (It was modifed externally)")
            .arg(fileName()));
    reload();
}

void EditorPage::print()
{
    if (!textEdit_)
        return;
    QsciPrinter printer(QPrinter::HighResolution);
    // With text selected, the dialog opens with "Selection" preset; the user can still change it.
    if (textEdit_->isCopyAvailable())
        printer.setPrintRange(QPrinter::Selection);
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    if (printRunner_ ? !printRunner_(&dialog) : dialog.exec() != QDialog::Accepted)
        return;
    BusyCursor busy(Qt::WaitCursor);
    const bool errorMargin = textEdit_->isErrorMarginVisible();
    textEdit_->hideErrorMargin();
    // Restores the margin in its destructor, so it comes back even when printing throws. It must
    // be declared after the margin was hidden and its old state read.
    struct Restore {
        DataTextEdit* edit;
        bool shown;
        ~Restore() { edit->showErrorMargin(shown); }
    } restore{textEdit_, errorMargin};
    // QsciPrinter::printRange(widget) hides the print range of QPrinter.
    if (static_cast<QPrinter&>(printer).printRange() == QPrinter::AllPages)
        textEdit_->printWithHeader(&printer, fileName_);
    else
        textEdit_->print(&printer);
}

void EditorPage::printPreview()
{
    if (!textEdit_)
        return;
    QsciPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, this);
    QString failure;
    const bool errorMargin = textEdit_->isErrorMarginVisible();
    // The signal can come several times, as the preview redraws when its page settings change, so
    // each call hides the margin and puts it back. Capturing the locals by reference works because
    // the dialog is itself a local and cannot outlive them.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* p) {
        // An error may not cross the dialog's event handling: kept, raised after it closed.
        textEdit_->hideErrorMargin();
        try {
            textEdit_->printWithHeader(p, fileName_);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        textEdit_->showErrorMargin(errorMargin);
    });
    if (previewRunner_)
        previewRunner_(&dialog);
    else
        dialog.exec();
    // By now the dialog has returned, so the exception goes straight to printPreview's caller,
    // which has to handle it.
    if (!failure.isEmpty())
        throw Exception(IString(failure.toStdString()));
}

} // namespace kelvorxd
