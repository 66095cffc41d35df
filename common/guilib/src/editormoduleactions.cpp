// The editor module's actions: the Edit menu, the page tool bars and the context menu, the
// search shortcuts kept in the settings, the forwarding to the last active page, the enabled
// and checked states and the relays of the editor options.
#include "guilib/src/editormodule.h"

#include "guilib/src/editoroptionstab.h"
#include "guilib/src/editorpage.h"
#include "guilib/src/findreplacedialog.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/projectpage.h"

#include "guiengine/src/guiprogram.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/filelistview.h"
#include "viewgrund/src/optionsdialog.h"

#include <QtCore/QSettings>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTreeView>

namespace kelvorxd {

// Empty unless a caller sets it, in which case showEditorOptions hands its dialog over instead of
// running it modally. Being static, one runner serves the whole process.
std::function<void(kelvor::OptionsDialog*)> EditorModule::optionsRunner_;

namespace {

// The cast is repeated on each call, so the result follows the current main window. It is null
// when there is no main window or when it is of another class, and callers must test for that.
KelvorMainWindow* window()
{
    return qobject_cast<KelvorMainWindow*>(kelvor::MainWindow::global_);
}

// Null while no GUI program exists. The action belongs to the program, not to the module, so it is
// fetched each time a list is built instead of being kept.
QAction* f1Help()
{
    GuiProgram* program = ProgramAccess::instance();
    return program ? program->f1HelpAction() : nullptr;
}

void setEditorSetting(const char* key, bool on)
{
    // A default-constructed QSettings works on the application's own settings. The group applies
    // to this object alone, so it needs no endGroup; the key "replace slashes" ends up as
    // "editor/replace slashes".
    QSettings settings;
    settings.beginGroup(QStringLiteral("editor"));
    settings.setValue(QLatin1String(key), on);
}

// Only the Normal and, if given, the Active image are registered. For the other modes, such as a
// disabled button, Qt derives a picture from these.
QIcon icon(const char* normal, const char* active = nullptr)
{
    QIcon result;
    result.addFile(QString::fromLatin1(normal), QSize(), QIcon::Normal);
    if (active)
        result.addFile(QString::fromLatin1(active), QSize(), QIcon::Active);
    return result;
}

// The tool tips that show the shortcut, with their base texts.
struct ToolTip {
    // A pointer to member names the action without needing a module, so the table can be constant
    // although the actions are made only in initialize.
    QAction* EditorModule::*action;
    const char* text;
};
// The texts are kept untranslated here and pass through tr when the tips are rebuilt. They replace
// the tips given in makeActions, so a changed wording has to be changed in both places.
constexpr ToolTip customToolTips[] = {
    {&EditorModule::findAction_, "Find text."},
    {&EditorModule::findSelectionAction_, "Find selection again."},
    {&EditorModule::findNextAction_, "Find last search again."},
    {&EditorModule::replaceAction_, "Find and replace text."},
    {&EditorModule::gotoAction_, "Go to a specific line in the data file."},
    {&EditorModule::gotoTokenAction_,
     "Go to a specific token on the current line, as processed by the command interpreter."},
};

} // namespace

// Must run before fillEditMenu, readShortcuts and any list getter has something to offer. Other
// methods test newAction_ alone to learn whether this has run, so all the actions have to be made
// together here.
void EditorModule::makeActions()
{
    // The slot may be a method or a lambda. Both are connected with the module as context, so
    // neither is called after the module is gone. Lambdas are used where the target is overloaded
    // or has default arguments, as openDataFile and newDataFile do, which a plain method pointer
    // could not express.
    const auto make = [this](const char* text, const QIcon& image, const QKeySequence& key,
                             const char* tip, auto slot) {
        auto* action = new QAction(image, tr(text), this);
        action->setShortcut(key);
        if (tip)
            action->setToolTip(tr(tip));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // Key texts go through tr as well, so a translation can assign other keys. An empty sequence
    // passed to make leaves the action without a shortcut.
    const auto text = [this](const char* key) { return QKeySequence(tr(key)); };
    newAction_ = make("&Data File", icon(":/Icons/data.svg"), {},
                      "Create a new data file (CTRL+N).", [this] { newDataFile(); });
    // Ctrl+S, as the tool tip says.
    saveAction_ = make("&Save Data File", icon(":/Icons/save.svg"), text("CTRL+S"),
                       "Save the current data file (CTRL+S).", [this] { saveDataFile(); });
    openAction_ = make("&Open Data File", icon(":/Icons/open.svg"), text("CTRL+SHIFT+O"),
                       "Open a data file (CTRL+SHIFT+O).", [this] { openDataFile(); });
    saveAllAction_ =
        make("&Data Files", icon(":/Icons/data_saveall_off.png", ":/Icons/data_saveall_on.png"), {},
             nullptr, [this] { saveAllDataFiles(); });
    closeAllAction_ = make(
        "&Data Files", icon(":/Icons/windowsclose_normal.png", ":/Icons/windowsclose_active.png"),
        {}, nullptr, [this] { closeAllDataFiles(); });
    redoAction_ = make("&Redo", icon(":/Icons/redo.svg"), text("CTRL+Y"),
                       "Redo the most recent change undone (CTRL+Y)", &EditorModule::redo);
    infoAction_ = make("&Information...", icon(":/Icons/datafind.svg"),
                       QKeySequence(int(Qt::CTRL) | Qt::Key_Space), "Get information",
                       &EditorModule::information);
    // Starts disabled since no page is active yet. Only editPageActivated and editPageDeactivated
    // change it later; enableFor leaves it alone.
    infoAction_->setEnabled(false);
    findAction_ = make("&Find...", icon(":/Icons/datafind.svg"), text("CTRL+F"), "Find text.",
                       &EditorModule::find);
    findNextAction_ = make("Find &Next", icon(":/Icons/datafindagain.svg"), text("CTRL+L"),
                           "Find last search again.", &EditorModule::findNext);
    findSelectionAction_ =
        make("Find &Selection",
             icon(":/Icons/findselection_normal.png", ":/Icons/findselection_active.png"),
             text("CTRL+SHIFT+F"), "Find selection again.", &EditorModule::findSelection);
    replaceAction_ = make("R&eplace...", icon(":/Icons/datareplace.svg"), text("CTRL+H"),
                          "Find and replace text.", &EditorModule::replace);
    blockCommentSelectionAction_ = make(
        "&Block Comment", icon(":/Icons/datacomment.svg"), QKeySequence(int(Qt::CTRL) | Qt::Key_K),
        "Comment selected lines (CTRL+K)", &EditorModule::blockCommentSelection);
    blockUncommentSelectionAction_ =
        make("Block &Uncomment", icon(":/Icons/datauncomment.svg"),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K),
             "Uncomment selected lines (CTRL+SHIFT+K)", &EditorModule::blockUncommentSelection);
    gotoAction_ = make("&Go to Line...", icon(":/Icons/datagoto.svg"), text("CTRL+G"),
                       "Go to a specific line in the data file.", &EditorModule::gotoLine);
    gotoTokenAction_ =
        make("Go to T&oken...", icon(":/Icons/datagoto.svg"), text("CTRL+SHIFT+G"),
             "Go to a specific token on the current line, as processed by the command interpreter.",
             &EditorModule::gotoToken);
    autoFormatAction_ =
        make("Auto-for&mat File", QIcon(), {}, nullptr, &EditorModule::autoFormatFile);
    runSelectionAction_ =
        make("Run Selection", icon(":/Icons/datarunselected.svg"), text("CTRL+SHIFT+E"),
             "Execute the selected commands.", &EditorModule::onRunSelection);
    // Stays off until onRunSelectionEnabled copies the state of the main window's Copy action.
    runSelectionAction_->setEnabled(false);
    editorOptionsAction_ = make("Show Editor Options", icon(":/Icons/settings.svg"), {},
                                "Show editor options", &EditorModule::showEditorOptions);
    // Made without the helper because it only carries a menu: it has neither a slot nor a shortcut
    // of its own.
    localOptionsAction_ = new QAction(icon(":/Icons/settingslocal.svg"), tr("Local Options"), this);
    localOptionsAction_->setToolTip(tr("Local options"));

    // A menu needs a widget as parent, and the module is none, so the main window owns it. The
    // member is a QPointer and turns null when the window destroys the menu.
    localOptionsMenu_ = new QMenu(kelvor::MainWindow::global_);
    localOptionsAction_->setMenu(localOptionsMenu_);
    // Connected to triggered, not toggled: triggered comes only from the user, while setChecked in
    // checkLocalOptions does not emit it. With toggled, merely refreshing the check marks would
    // write options back into the page.
    const auto local = [this](const char* label, void (EditorModule::*slot)(bool)) {
        QAction* action = localOptionsMenu_->addAction(tr(label));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    localLineNumbersAction_ = local("Line Numbers", &EditorModule::onLocalLineNumbers);
    localCodeFoldingAction_ = local("Code Folding", &EditorModule::onLocalCodeFolding);
    localIndentationGuides_ = local("Indentation Guides", &EditorModule::onLocalIndentationGuides);
    localSyntaxHighlighting_ =
        local("Syntax Highlighting", &EditorModule::onLocalSyntaxHighlighting);
    localWordWrapping_ = local("Word Wrapping", &EditorModule::onLocalWordWrapping);
    // The page's options can change without this menu, for example through the options tab, so the
    // check marks are read afresh each time it opens.
    connect(localOptionsMenu_, &QMenu::aboutToShow, this,
            &EditorModule::localOptionsMenuAboutToShow);

    // The loop runs over the addresses of the members so that the assignment reaches them. Four
    // separate separators are needed because a widget holds an action only once; adding the same
    // one again would move it instead of repeating it.
    for (QAction** separator :
         {&separatorAction1_, &separatorAction2_, &separatorAction3_, &separatorAction4_}) {
        *separator = new QAction(this);
        (*separator)->setSeparator(true);
    }
}

// Redo goes in front of the main window's undo separator, and everything else is appended at the
// end in the order of the calls. Running this twice would add a second set of separators.
void EditorModule::fillEditMenu()
{
    KelvorMainWindow* main = window();
    QMenu* menu = main ? main->getEditMenu() : nullptr;
    if (!menu)
        return;
    menu->insertAction(main->getEditUndoSeparatorAction(), redoAction_);
    menu->addSeparator();
    menu->addActions(
        {infoAction_, findAction_, findNextAction_, replaceAction_, gotoAction_, gotoTokenAction_});
    menu->addSeparator();
    menu->addActions({blockCommentSelectionAction_, blockUncommentSelectionAction_});
    menu->addSeparator();
    menu->addAction(autoFormatAction_);
    // Provided by the main window and null when it has none. initialize has to fetch it before
    // calling this method, or the entry would be left out.
    if (commandConversionAction_) {
        menu->addSeparator();
        menu->addAction(commandConversionAction_);
    }
    menu->addSeparator();
}

// The order matters: the actions must exist before the window, the menu and the shortcuts use
// them, the extra edit command must be known before the menu is filled, and the tool tips come
// last because they quote the shortcuts just read.
void EditorModule::initialize(QMainWindow* mainWindow)
{
    auto* main = qobject_cast<kelvor::MainWindow*>(mainWindow);
    if (main) {
        connect(main, &kelvor::MainWindow::editMenuAboutToShow, this,
                &EditorModule::editMenuAboutToShow);
        // The status bar is the context of the connection, so the connection ends with the bar and
        // the captured pointer is not used after that.
        connect(this, &EditorModule::statusMessageChanged, main->statusBar(),
                [bar = main->statusBar()](const QString& text) { bar->showMessage(text); });
    }
    makeActions();
    // This signal exists only in the derived window class, hence the second cast. With a plain
    // kelvor::MainWindow the rest of the set-up still runs.
    if (auto* full = qobject_cast<KelvorMainWindow*>(mainWindow))
        connect(full, &KelvorMainWindow::copyAvailable, this, &EditorModule::onRunSelectionEnabled);
    if (main) {
        commandConversionAction_ = main->getExtraEditCommand();
        GuiKernel* kernel = GuiKernel::instance();
        // Several masks become one text separated by blanks: "*.a" and "*.b" give "*.a *.b".
        // Without a kernel a single general mask is offered.
        const QString masks =
            kernel ? kernel->getDataFileMasks().join(QLatin1Char(' ')) : QStringLiteral("*.txt");
        // The slot is passed as text, so the compiler will not notice here when openDataFile is
        // renamed.
        main->registerOpen(QStringLiteral("Data File: Edit"), masks, this, "openDataFile");
        // Open Data File and Save Data File answer their keys in the whole window, also
        // before a page's tool bar shows them.
        main->addAction(openAction_);
        main->addAction(saveAction_);
    }
    fillEditMenu();
    if (GuiKernel* kernel = GuiKernel::instance()) {
        connect(kernel, &GuiKernel::pushInputItemNotice, this, &EditorModule::onPushInputItem);
        connect(kernel, &GuiKernel::popInputItemNotice, this, &EditorModule::onPopInputItem);
        connect(kernel, &GuiKernel::startProcessingFileNotice, this,
                &EditorModule::onStartProcessingFile);
        connect(kernel, &GuiKernel::tagInEditor, this, &EditorModule::onTagInEditor);
    }
    // Without the object tree the list is a tab of the project pane whose tools follow it.
    const auto dataFilesView = [this](ProjectPage* project) -> QWidget* {
        // The connections are made only when the view really is a FileListView; any other tree
        // view is still returned and shown, just without driving the tool bar.
        QTreeView* view = dataFiles_.getView(project);
        if (auto* list = qobject_cast<kelvor::FileListView*>(view)) {
            connect(list, &kelvor::FileListView::focusChanged, project,
                    &ProjectPage::enableToolbarItems);
            connect(list, &kelvor::FileListView::selectedItemChanged, project,
                    &ProjectPage::enableToolbarItems);
        }
        return view;
    };
    if (ProjectPage* project = ProjectPage::instance()) {
        // The first test also protects the second from a missing application object. Without an
        // application the list is registered as a model, the same as when the object tree is in
        // use.
        if (!kelvor::Application::global_ || kelvor::Application::global_->useObjectTree())
            project->registerModel(&dataFiles_, QStringLiteral("data files"));
        else
            project->addTab(dataFilesView(project), QStringLiteral("Data Files"));
    }
    // Reading must come before the tips are rebuilt, otherwise they would show the default keys
    // instead of the stored ones.
    readShortcuts();
    updateCustomToolTips();
}

// --- Shortcuts

void EditorModule::readShortcuts()
{
    QList<QAction*> actions;
    QStringList names;
    QList<QKeySequence> keys;
    getSearchActionList(&actions, &names, &keys);
    QSettings settings;
    settings.beginGroup(QStringLiteral("editor"));
    settings.beginGroup(QStringLiteral("shortcuts"));
    // The loop runs over the stored keys, not over the actions: an action with nothing stored
    // keeps its default from makeActions, and a stored name that matches no action is skipped.
    for (const QString& key : settings.childKeys()) {
        for (int i = 0; i < names.size(); ++i) {
            if (key.compare(names[i], Qt::CaseInsensitive) == 0) {
                actions[i]->setShortcut(
                    QKeySequence(settings.value(key).toString(), QKeySequence::NativeText));
                break;
            }
        }
    }
}

void EditorModule::writeShortcuts() const
{
    QList<QAction*> actions;
    QStringList names;
    QList<QKeySequence> keys;
    getSearchActionList(&actions, &names, &keys);
    // Before initialize there are no actions, so a module that was never initialized leaves the
    // stored shortcuts untouched.
    if (actions.isEmpty())
        return;
    QSettings settings;
    settings.beginGroup(QStringLiteral("editor"));
    settings.beginGroup(QStringLiteral("shortcuts"));
    // All the search shortcuts are written, unchanged defaults included. Once they are stored, a
    // new default in makeActions no longer reaches that user, since readShortcuts puts the stored
    // key over it.
    for (int i = 0; i < actions.size(); ++i)
        settings.setValue(names[i], keys[i].toString(QKeySequence::PortableText));
}

void EditorModule::updateCustomToolTips()
{
    // With Ctrl+F on the Find action the tip becomes "Find text. (Ctrl+F)". Both values are filled
    // in by a single arg call, so a percent sign inside a translated text is not taken for a
    // placeholder. Call this again after any change of a shortcut. Find Selection gets its tip
    // here too, although its key is not among the stored ones.
    for (const ToolTip& tip : customToolTips) {
        if (QAction* action = this->*tip.action)
            action->setToolTip(QStringLiteral("%1 (%2)").arg(
                tr(tip.text), action->shortcut().toString(QKeySequence::PortableText)));
    }
}

// --- Lists

void EditorModule::onRequestActionList(QList<QAction*>* list)
{
    KelvorMainWindow* main = window();
    // Appends to the caller's list without clearing it. The test of newAction_ stands for all the
    // module's own actions.
    if (!list || !main || !newAction_)
        return;
    *list << newAction_ << openAction_ << saveAction_ << separatorAction1_
          << main->getEditUndoAction() << redoAction_ << main->getEditCutAction()
          << main->getEditCopyAction() << main->getEditPasteAction()
          << main->getEditSelectAllAction() << separatorAction2_ << findAction_ << findNextAction_
          << replaceAction_ << gotoAction_ << separatorAction3_ << blockCommentSelectionAction_
          << blockUncommentSelectionAction_ << separatorAction4_ << runSelectionAction_
          << editorOptionsAction_ << localOptionsAction_;
    if (QAction* help = f1Help())
        *list << help;
    // The main window's getters may yield null, and this drops such entries so that callers can
    // add the list to a widget as it is.
    list->removeAll(nullptr);
}

void EditorModule::getContextMenuActionList(QList<QAction*>* list) const
{
    if (!list || !newAction_)
        return;
    // Without the main window the menu simply begins with the search commands; the first two
    // separators go with the window's block so that none stands at the top.
    if (KelvorMainWindow* main = window())
        *list << main->getEditUndoAction() << redoAction_ << separatorAction1_
              << main->getEditCutAction() << main->getEditCopyAction() << main->getEditPasteAction()
              << main->getEditSelectAllAction() << separatorAction2_;
    *list << findAction_ << findNextAction_ << replaceAction_ << gotoAction_ << gotoTokenAction_
          << separatorAction3_ << blockCommentSelectionAction_ << blockUncommentSelectionAction_
          << separatorAction4_;
    if (QAction* help = f1Help())
        *list << help;
    *list << runSelectionAction_;
    list->removeAll(nullptr);
}

void EditorModule::getStandardEditActions(QList<QAction*>* list, bool includeUndoRedo) const
{
    KelvorMainWindow* main = window();
    if (!list || !main)
        return;
    // Undo comes from the main window but Redo is the module's own. Before initialize Redo is null
    // and is removed again below.
    if (includeUndoRedo)
        *list << main->getEditUndoAction() << redoAction_;
    *list << main->getEditCutAction() << main->getEditCopyAction() << main->getEditPasteAction()
          << main->getEditSelectAllAction();
    list->removeAll(nullptr);
}

// Unlike the other getters this one clears its lists first. The three lists run in parallel, so
// index i means the same action in each; a missing action is skipped in all of them to keep that
// true.
void EditorModule::getSearchActionList(QList<QAction*>* actions, QStringList* names,
                                       QList<QKeySequence>* keys) const
{
    actions->clear();
    names->clear();
    keys->clear();
    // The names double as the settings keys of the shortcuts: "R&eplace..." is stored as
    // "Replace...", dots included. Changing an action's text therefore cuts it off from the key
    // stored under the old name.
    for (QAction* action :
         {findAction_, findNextAction_, replaceAction_, gotoAction_, gotoTokenAction_}) {
        if (!action)
            continue;
        *actions << action;
        *names << QString(action->text()).remove(QLatin1Char('&'));
        *keys << action->shortcut();
    }
}

// --- Forwarding

namespace {

// Calls op at most once and does nothing without a page, so the forwarding slots below need no
// check of their own. The last active page is not necessarily the one that is active now.
template <class Op> void onLast(Op op)
{
    if (EditorPage* page = EditorPage::getLastActive())
        op(page);
}

} // namespace

void EditorModule::redo()
{
    onLast([](EditorPage* p) { p->redo(); });
}
void EditorModule::cut()
{
    onLast([](EditorPage* p) { p->cut(); });
}
void EditorModule::copy()
{
    onLast([](EditorPage* p) { p->copy(); });
}
void EditorModule::paste()
{
    onLast([](EditorPage* p) { p->paste(); });
}
void EditorModule::selectAll()
{
    onLast([](EditorPage* p) { p->selectAll(); });
}
void EditorModule::clear()
{
    onLast([](EditorPage* p) { p->clear(); });
}
void EditorModule::information()
{
    onLast([](EditorPage* p) { p->information(false, false); });
}
// Find and Replace are not forwarded to the page directly; they open the shared window, which is
// first connected to the page.
void EditorModule::find()
{
    launchFindReplaceDialog(FindReplaceDialog::Find);
}
void EditorModule::findNext()
{
    onLast([](EditorPage* p) { p->findNext(); });
}
void EditorModule::findSelection()
{
    onLast([](EditorPage* p) { p->findSelection(); });
}
void EditorModule::replace()
{
    launchFindReplaceDialog(FindReplaceDialog::Replace);
}
void EditorModule::blockCommentSelection()
{
    onLast([](EditorPage* p) { p->blockCommentSelection(); });
}
void EditorModule::blockUncommentSelection()
{
    onLast([](EditorPage* p) { p->blockUncommentSelection(); });
}
void EditorModule::gotoLine()
{
    onLast([](EditorPage* p) { p->gotoLine(); });
}
void EditorModule::gotoToken()
{
    onLast([](EditorPage* p) { p->gotoToken(); });
}
void EditorModule::autoFormatFile()
{
    onLast([](EditorPage* p) { p->autoFormatFile(); });
}
void EditorModule::onRunSelection()
{
    onLast([](EditorPage* p) { p->runSelection(); });
}
void EditorModule::onLocalLineNumbers(bool on)
{
    onLast([on](EditorPage* p) { p->setLineNumbersVisible(on); });
}
// Passes the user's choice on as it is, while setCodeFoldingEnabled, the relay for all pages,
// limits it to data files. Syntax highlighting differs in the same way.
void EditorModule::onLocalCodeFolding(bool on)
{
    onLast([on](EditorPage* p) { p->setCodeFoldingEnabled(on); });
}
void EditorModule::onLocalIndentationGuides(bool on)
{
    onLast([on](EditorPage* p) { p->setIndentationGuidesEnabled(on); });
}
void EditorModule::onLocalSyntaxHighlighting(bool on)
{
    onLast([on](EditorPage* p) { p->setSyntaxHighlightingEnabled(on); });
}
void EditorModule::onLocalWordWrapping(bool on)
{
    onLast([on](EditorPage* p) { p->setWordWrappingEnabled(on); });
}

void EditorModule::launchFindReplaceDialog(int tab)
{
    EditorPage* page = EditorPage::getLastActive();
    FindReplaceDialog* dialog = getFindReplaceDialog();
    if (!page || !dialog)
        return;
    // Connected on every launch because the one window serves all pages, and the last active page
    // may be another than the time before.
    page->connectToFindReplaceDialog();
    dialog->show();
    dialog->clearStatus();
    dialog->findComboBox()->addEntry(page->getSelectedText(1024));
    // The native window handle exists only once the dialog has been shown, so this has to follow
    // show. It brings an already open window to the front.
    if (QWindow* handle = dialog->windowHandle())
        handle->requestActivate();
    dialog->tabBar()->setCurrentIndex(tab);
    // The tab bar announces only a change: the layout follows the tab every time.
    dialog->updateLayout_(tab);
}

// --- States

void EditorModule::enableFor(EditorPage* page)
{
    // The actions used below without a null test are all made together with newAction_, so this
    // one test covers them.
    if (!newAction_)
        return;
    const bool on = page;
    // False without a page, which also keeps the hasSelection call below from touching a null
    // pointer. With a columnar selection Find and Go to Line stay enabled, but Find Selection and
    // both block commands go off.
    const bool plain = page && !page->hasColumnarSelection();
    redoAction_->setEnabled(page && page->canRedo());
    // The null test is for the command conversion action, which the main window may not provide.
    for (QAction* action : {findAction_, findNextAction_, replaceAction_, gotoAction_,
                            gotoTokenAction_, autoFormatAction_, commandConversionAction_})
        if (action)
            action->setEnabled(on);
    findSelectionAction_->setEnabled(plain && page->hasSelection());
    blockCommentSelectionAction_->setEnabled(plain);
    blockUncommentSelectionAction_->setEnabled(plain);
}

void EditorModule::checkLocalOptions(EditorPage* page)
{
    // Without a page the check marks keep their last state instead of being cleared.
    if (!page || !localLineNumbersAction_)
        return;
    localLineNumbersAction_->setChecked(page->lineNumbersVisible());
    localCodeFoldingAction_->setChecked(page->codeFoldingEnabled());
    localIndentationGuides_->setChecked(page->indentationGuidesVisible());
    localSyntaxHighlighting_->setChecked(page->syntaxHighlightingEnabled());
    localWordWrapping_->setChecked(page->wordWrappingEnabled());
}

void EditorModule::editMenuAboutToShow()
{
    // The cast gives null when the active page is of another kind, and enableFor then switches the
    // page actions off.
    enableFor(dynamic_cast<EditorPage*>(kelvor::IPage::getActivePage()));
}

// Relies on the last active page having been updated before this is called; otherwise the states
// would describe the previous page.
void EditorModule::editPageActivated()
{
    EditorPage* page = EditorPage::getLastActive();
    enableFor(page);
    if (infoAction_)
        infoAction_->setEnabled(page);
    checkLocalOptions(page);
}

// Only Information is switched off. The other actions keep their state and still reach the last
// active page until the next activation or opening of the Edit menu sets them anew.
void EditorModule::editPageDeactivated()
{
    if (infoAction_)
        infoAction_->setEnabled(false);
}

void EditorModule::localOptionsMenuAboutToShow()
{
    checkLocalOptions(EditorPage::getLastActive());
}

// The argument does not tell which page it concerns, so the active page is asked instead; a notice
// from a page in the background cannot enable Redo for the one in front. Pages derived from
// EditorPage under another type name leave Redo off.
void EditorModule::onRedoAvailable(bool available)
{
    Q_UNUSED(available)
    if (!redoAction_)
        return;
    kelvor::IPage* active = kelvor::IPage::getActivePage();
    auto* page = dynamic_cast<EditorPage*>(active);
    redoAction_->setEnabled(page && page->getTypeName() == QLatin1String("Editor") &&
                            page->canRedo());
}

void EditorModule::onRunSelectionEnabled()
{
    KelvorMainWindow* main = window();
    // Takes over the state of the Copy action rather than asking a page, so Copy must already be
    // up to date when this slot runs.
    if (runSelectionAction_ && main && main->getEditCopyAction())
        runSelectionAction_->setEnabled(main->getEditCopyAction()->isEnabled());
}

void EditorModule::clipboardChanged()
{
    KelvorMainWindow* main = window();
    // A clipboard that holds only an image or other data without text gives an empty string here,
    // so Paste goes off.
    if (main && main->getEditPasteAction())
        main->getEditPasteAction()->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
}

// --- Options

void EditorModule::showEditorOptions()
{
    EditorPage* page = EditorPage::getLastActive();
    if (!page)
        return;
    kelvor::OptionsDialog dialog(page);
    dialog.addTab(new EditorOptionsTab(&dialog));
    // The dialog lives on the stack and is gone when this method returns, so a runner must finish
    // with it before returning and must not keep the pointer.
    if (optionsRunner_)
        optionsRunner_(&dialog);
    else
        dialog.exec();
}

void EditorModule::optionsDialog(kelvor::OptionsDialog* dialog)
{
    // The tab is made with the dialog as its parent, so it is deleted together with it.
    if (dialog)
        dialog->addTab(new EditorOptionsTab(dialog));
}

namespace {

template <class Op> void onEvery(Op op)
{
    for (EditorPage* page : EditorPage::pageList())
        op(page);
}

} // namespace

// The counterpart of setPythonBackground: the tests are opposite, so each page takes its colour
// from exactly one of the two.
void EditorModule::setBackground(const QColor& color)
{
    onEvery([&](EditorPage* p) {
        if (!p->isPythonFile())
            p->setBackground(color);
    });
}

void EditorModule::setPythonBackground(const QColor& color)
{
    onEvery([&](EditorPage* p) {
        if (p->isPythonFile())
            p->setBackground(color);
    });
}

void EditorModule::setTabSize(int size)
{
    onEvery([=](EditorPage* p) { p->setTabSize(size); });
}

void EditorModule::setLineNumbersVisible(bool on)
{
    onEvery([=](EditorPage* p) { p->setLineNumbersVisible(on); });
}

void EditorModule::setCodeFoldingEnabled(bool on)
{
    // A page that is no data file is given false even when on is true, so the relay switches
    // folding off there and overrides a choice made in the local options menu.
    onEvery([=](EditorPage* p) { p->setCodeFoldingEnabled(on && p->isDataFile()); });
}

void EditorModule::setIndentationGuidesEnabled(bool on)
{
    onEvery([=](EditorPage* p) { p->setIndentationGuidesEnabled(on); });
}

void EditorModule::setSyntaxHighlightingEnabled(bool on)
{
    onEvery([=](EditorPage* p) { p->setSyntaxHighlightingEnabled(on && p->isDataFile()); });
}

void EditorModule::setWordWrapEnabled(bool on)
{
    onEvery([=](EditorPage* p) { p->setWordWrappingEnabled(on); });
}

void EditorModule::setCutOrCopyLineAtCursor(bool on)
{
    // Stored before the pages are told, so that code reading the preference while the pages change
    // already finds the new value.
    setEditorSetting("cut or copy at cursor", on);
    onEvery([=](EditorPage* p) { p->setCutOrCopyLineAtCursorEnabled(on); });
}

void EditorModule::setInlineHelpButtonEnabled(bool on)
{
    setEditorSetting("inline help button", on);
    onEvery([=](EditorPage* p) { p->setInlineHelpButtonEnabled(on); });
}

// No page is told about this one; the new value takes effect wherever getReplaceSlashes is read
// next.
void EditorModule::setReplaceSlashes(bool on)
{
    setEditorSetting("replace slashes", on);
}

} // namespace kelvorxd
