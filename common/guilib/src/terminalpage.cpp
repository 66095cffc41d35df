// The console page: output routing, warnings and errors, options, the project block and the
// title.
#include "guilib/src/terminalpage.h"

#include "guilib/src/cycleoutput.h"
#include "guilib/src/infopopup.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/printoutput.h"
#include "guilib/src/printpage.h"
#include "guilib/src/prompt.h"
#include "guilib/src/terminalmodule.h"
#include "guilib/src/terminaloptionstab.h"
#include "guilib/src/textoutput.h"
#include "guilib/src/warningdialog.h"
#include "guiengine/src/claimprogram.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guikerneloutput.h"
#include "guiengine/src/guiprogram.h"
#include "guiengine/src/guisettings.h"
#include "base/src/formatcore.h"
#include "kernel/interface/iglobals.h"
#include "kernel/interface/iprogram.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "shared/src/mpi.h"
#include "shared/src/returncode.h"
#include "shared/src/settings.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/optionsdialog.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <memory>
#include <typeinfo>

namespace kelvorxd {

const QString TerminalPage::typeName_ = QStringLiteral("Console");
// Stands in the status bar while the page is active; setActive puts it there and
// onStatusMessageChanged puts it back when the bar falls empty.
const QString TerminalPage::generalMessage_ =
    QStringLiteral("CTRL+Space: Inline Help; F1: Help; F2: Toggle control panel");
// Set by the constructor. The destructor clears it only if it still points to the page being
// destroyed, so a page made later keeps its place.
TerminalPage* TerminalPage::global_ = nullptr;

namespace {

// The program's settings store opened at the console's group.
std::unique_ptr<QSettings> terminalPageSettings()
{
    // The group stays open for as long as the returned object lives, so callers use bare keys such
    // as "WarningOn". readSettings and writeSettings must both come through here to meet on the
    // same keys.
    auto settings = std::make_unique<QSettings>(
        QSettings::UserScope, QString::fromStdString(shared::Settings::globalOrganization()),
        QString::fromStdString(shared::Settings::globalApplication()));
    settings->beginGroup(QStringLiteral("Terminal"));
    return settings;
}

// Applied to values from setLineLimit and from the project block alike, so 0 becomes 1 and 250
// becomes 100. With at least 1, a paged list prints a line before it pauses.
int terminalPageClampLineLimit(int limit)
{
    return std::clamp(limit, 1, 100);
}

// The default timer of the cycling display: a single-shot QTimer.
class TerminalPageQtTimer final : public TerminalPage::Timer {
public:
    TerminalPageQtTimer()
    {
        // One start gives at most one timeout. onTimer relies on this: it starts the timer again
        // itself when there are values to repeat.
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
    }
    void start(int ms) override { timer_.start(ms); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

// The factory lives in a function-local static, so it is constructed on first use and can be set
// from any start-up code, whatever the order of static initialisation.
TerminalPage::TimerFactory& terminalPageTimerFactory()
{
    static TerminalPage::TimerFactory factory;
    return factory;
}

std::unique_ptr<TerminalPage::Timer> terminalPageMakeTimer()
{
    // An empty std::function tests false, and then the QTimer version is used.
    if (const auto& factory = terminalPageTimerFactory())
        return factory();
    return std::make_unique<TerminalPageQtTimer>();
}

// Lets the program-control object deliver pending events, so that the cycling display paints
// and its timers fire while the engine works in this thread.
void terminalPagePoll()
{
    // Slots of this page can run inside the poll. Callers therefore put their own state in order
    // first and look again at pointers such as dialogCycleOutput_ afterwards.
    if (GuiProgram* program = ProgramAccess::instance())
        program->poll(true, 2147483647, false);
}

QIcon terminalPageIcon(const char* off, const char* on)
{
    // The two pictures differ by icon mode, not by QIcon::On and QIcon::Off: the second one
    // appears while the pointer is over an enabled button.
    QIcon icon;
    icon.addFile(QString::fromLatin1(off), QSize(), QIcon::Normal);
    icon.addFile(QString::fromLatin1(on), QSize(), QIcon::Active);
    return icon;
}

} // namespace

// Affects timers made after the call. The page makes its two timers at the start of its
// constructor, so the factory has to be set before the page is created.
void TerminalPage::setTimerFactory(TimerFactory factory)
{
    terminalPageTimerFactory() = std::move(factory);
}

TerminalPage::TerminalPage(bool defaultPage) : ConsoleTabsPage(nullptr)
{
    // The order of construction matters: the text view comes before the cycling panel that copies
    // its font and colour, the panel before connectToGlobals that fills in its flags, and
    // readSettings after the text view whose row limit it sets.
    global_ = this;
    setObjectName(QStringLiteral("TerminalPage"));
    cycleUpdateTimer_ = terminalPageMakeTimer();
    cycleUpdateTimer_->setTimeout([this] { onTimer(); });
    cycleCloseTimer_ = terminalPageMakeTimer();
    cycleCloseTimer_->setTimeout([this] { onCloseCyclingTimer(); });
    if (defaultPage)
        IPage::setDefaultPage(this);

    // The page's tool bar, a thin line, then the output view above the prompt.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    initToolbar();
    layout->addWidget(getToolBar());
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setMaximumHeight(1);
    line->setStyleSheet(QStringLiteral("color:silver"));
    layout->addWidget(line, 1);
    auto* container = new QWidget(this);
    auto* inner = new QVBoxLayout(container);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    textOutput_ = new TextOutput(this, 20000);
    textOutput_->setFrameStyle(QFrame::NoFrame);
    inner->addWidget(textOutput_, 1);
    cycleOutput_ = new EmbeddedCycleOutput(this, true, true);
    // The font and the notice colour are copied once here, and the connections below carry later
    // changes, so the panel looks like the text view from the start.
    cycleOutput_->setFont(textOutput_->getFont());
    cycleOutput_->setNoticeFont(textOutput_->getFont());
    cycleOutput_->setNoticeColor(textOutput_->getColor(TextOutput::NoticeLineType));
    connect(textOutput_, &TextOutput::fontChanged, cycleOutput_, &EmbeddedCycleOutput::setFont);
    connect(textOutput_, &TextOutput::fontChanged, cycleOutput_,
            &EmbeddedCycleOutput::setNoticeFont);
    connect(textOutput_, &TextOutput::noticeColorChanged, cycleOutput_,
            &EmbeddedCycleOutput::setNoticeColor);
    connect(cycleOutput_, &EmbeddedCycleOutput::makeDialog, this,
            &TerminalPage::onMakeCyclingDialog);
    inner->addWidget(cycleOutput_, 0);
    // A first attempt, which may find no IGlobals yet. The cycling functions call it again until
    // it succeeds.
    connectToGlobals();
    prompt_ = new Prompt(this);
    prompt_->setStyleSheet(QStringLiteral("background-color:  rgb(245,250,255);"));
    prompt_->setPrompt(KelvorApplication::getEngineName() + QStringLiteral(">"), QString());
    inner->addWidget(prompt_, 0);
    layout->addWidget(container);

    inlineHelpAction_ = new QAction(QStringLiteral("Inline Help (CTRL+Space)"), this);
    inlineHelpAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Space")));
    inlineHelpAction_->setToolTip(QStringLiteral("Inline Help (CTRL+Space)"));
    addAction(inlineHelpAction_);
    // Stays disabled until setActive(true), so the shortcut does nothing while another page is in
    // front.
    inlineHelpAction_->setEnabled(false);

    connect(prompt_, &Prompt::myReturnPressed, this, &TerminalPage::myReturnPressed);
    connect(prompt_, &Prompt::showHelp, this,
            [this](const QString& text) { onShowHelp(text, -1); });
    connect(prompt_, &Prompt::copyLinked, this, &TerminalPage::onCopyLinked);
    connect(textOutput_, &TextOutput::visibleRows, this, &TerminalPage::setVisibleRows);

    // The kernel objects are looked up once, at construction. They have to exist before the page
    // does, or their signals stay unconnected; a null one is skipped.
    if (GuiKernelInput* input = GuiKernelInput::global_) {
        connect(this, &TerminalPage::myReturnPressed, input,
                qOverload<const QString&>(&GuiKernelInput::pushCommandSlot));
        connect(input, &GuiKernelInput::getKeySignal, prompt_, &Prompt::setGetKeyMode);
        // This connection is permanent, so a key that ends a page break reaches the kernel input
        // object as well as onKeyPressed.
        connect(prompt_, &Prompt::keyPressed, input, &GuiKernelInput::returnKey);
        connect(input, &GuiKernelInput::inputNotice, prompt_, &Prompt::setPrompt);
        connect(input, &GuiKernelInput::inputBusyNotice, prompt_, &Prompt::setBusy);
        connect(this, &TerminalPage::errorOccurred, input, &GuiKernelInput::onErrorOccurred);
    }
    if (GuiKernelOutput* output = GuiKernelOutput::global_) {
        connect(output, &GuiKernelOutput::outputSignal, this, &TerminalPage::onOutput);
        connect(output, &GuiKernelOutput::informationSignal, this, &TerminalPage::onInformation);
        connect(output, &GuiKernelOutput::warningSignal, this, &TerminalPage::onWarning);
        connect(output, &GuiKernelOutput::errorSignal, this, &TerminalPage::onError);
        connect(output, &GuiKernelOutput::localPaginationOnSignal, this,
                &TerminalPage::onPaginationOn);
        connect(output, &GuiKernelOutput::localPaginationOffSignal, this,
                &TerminalPage::onPaginationOff);
        connect(output, &GuiKernelOutput::recordHeaderSignal, this, &TerminalPage::onRecordHeader);
        connect(output, &GuiKernelOutput::headerSignal, this, &TerminalPage::onHeader);
        connect(output, &GuiKernelOutput::cyclingOutputSignal, this,
                &TerminalPage::onCyclingOutputNotice);
        connect(output, &GuiKernelOutput::informationOnSignal, this,
                &TerminalPage::setInformationOn);
        connect(output, &GuiKernelOutput::warningOnSignal, this, &TerminalPage::setWarningOn);
        connect(output, &GuiKernelOutput::paginationOnSignal, this,
                &TerminalPage::setPaginationOn);
    }
    if (GuiKernel* kernel = GuiKernel::instance()) {
        connect(kernel, &GuiKernel::resetModelStateNotice, this, &TerminalPage::onModelReset);
        connect(kernel, &GuiKernel::saveModelStateNotice, this, &TerminalPage::onSaveModelState);
        connect(kernel, &GuiKernel::restoreModelStateNotice, this,
                &TerminalPage::onRestoreModelState);
        connect(kernel, &GuiKernel::importResultFileNotice, this,
                &TerminalPage::onImportResultFile);
        connect(kernel, &GuiKernel::pushInputItemNotice, this, &TerminalPage::onPushInputItem);
        connect(kernel, &GuiKernel::popInputItemNotice, this, &TerminalPage::onPopInputItem);
        connect(kernel, &GuiKernel::modelChangedNotice, this,
                [this](bool changed) { setModified(changed); });
    }
    if (GuiSettings* settings = GuiSettings::global_) {
        // Both settings appear as tags in the title, so either change just rebuilds it.
        connect(settings, &GuiSettings::unrepeatableChanged, this,
                &TerminalPage::onUnrepeatableChanged);
        connect(settings, &GuiSettings::readOnlyChanged, this,
                &TerminalPage::onUnrepeatableChanged);
    }

    // A follower process of a multi-process run learns it from this signal.
    shared::mpiInitialized.connect(this, &TerminalPage::onMPIActivated);

    optionsAction_ = new QAction(QIcon(QStringLiteral(":/Icons/settings.svg")),
                                 QStringLiteral("&Console Options"), this);
    optionsAction_->setObjectName(QStringLiteral("ConsoleOptionsAction"));
    connect(optionsAction_, &QAction::triggered, this, &TerminalPage::onOptionsAction);
    if (kelvor::OptionsDialogHook* hook = kelvor::OptionsDialogHook::global_)
        connect(hook, &kelvor::OptionsDialogHook::optionsDialog, this,
                &TerminalPage::onOptionsDialog, Qt::DirectConnection);

    // Needs textOutput_, and must come before a cycling dialog is made, because it loads the
    // geometry that the dialog class shares.
    readSettings();
    updateTitle();

    setFocusPolicy(Qt::StrongFocus);
    Page::clearMouseWheelFocusPolicy(this);
    setAcceptDrops(true);
}

TerminalPage::~TerminalPage()
{
    delete infoTree_;
    infoTree_ = nullptr;
    if (KelvorMainWindow* window = KelvorMainWindow::instance())
        if (QDockWidget* dock = getDock())
            window->removeOverlay(dock);
    if (statusConnection_)
        disconnect(statusConnection_);
    // Deleted here, while the members are still alive: its destroyed signal runs
    // onWarningDialogDestroyed, which writes to warningDialogBox_.
    delete warningDialogBox_;
    warningDialogBox_ = nullptr;
    // The dialog keeps its geometry as it goes, before the settings are written.
    delete dialogCycleOutput_;
    dialogCycleOutput_ = nullptr;
    cycleUpdateTimer_->stop();
    cycleCloseTimer_->stop();
    // A pause that no key can end any more must not keep the engine waiting.
    if (paused_)
        if (GuiKernelOutput* output = GuiKernelOutput::global_)
            output->release();
    if (global_ == this)
        global_ = nullptr;
    // Comes last, but while the child widgets still exist, since the row limit is read from the
    // document of textOutput_.
    writeSettings();
}

// --- Settings

void TerminalPage::readSettings()
{
    const auto s = terminalPageSettings();
    errorDialog_ = s->value(QStringLiteral("ErrorDialog"), true).toBool();
    warningDialog_ = s->value(QStringLiteral("WarningDialog"), true).toBool();
    // A warning opens the dialog when its level is above this value, so the default 0 keeps level
    // 0 out and lets level 1 in.
    warningLevel_ = s->value(QStringLiteral("WarningLevel"), 0u).toUInt();
    information_ = s->value(QStringLiteral("InformationOn"), true).toBool();
    warning_ = s->value(QStringLiteral("WarningOn"), true).toBool();
    pagination_ = s->value(QStringLiteral("PaginationOn"), true).toBool();
    showCycleDialog_ = s->value(QStringLiteral("ShowCycleAsDialog"), false).toBool();
    DialogCycleOutput::geometry_ =
        s->value(QStringLiteral("CycleDialogGeometry"), QByteArray()).toByteArray();
    textOutput_->setRows(s->value(QStringLiteral("RowLimit"), 20000).toInt());
    // "UndoWarningLimit" is read by the kernel input object itself, whenever it needs it.
}

void TerminalPage::writeSettings() const
{
    const auto s = terminalPageSettings();
    s->setValue(QStringLiteral("ErrorDialog"), errorDialog_);
    s->setValue(QStringLiteral("WarningDialog"), warningDialog_);
    s->setValue(QStringLiteral("WarningLevel"), warningLevel_);
    s->setValue(QStringLiteral("InformationOn"), information_);
    s->setValue(QStringLiteral("WarningOn"), warning_);
    s->setValue(QStringLiteral("PaginationOn"), pagination_);
    // Written here although readSettings does not load it, so that a limit held by the kernel
    // input object is kept for the next start. Without that object 15 is written.
    s->setValue(QStringLiteral("UndoWarningLimit"),
                GuiKernelInput::global_ ? GuiKernelInput::getUndoWarningLimit() : 15);
    s->setValue(QStringLiteral("ShowCycleAsDialog"), showCycleDialog_);
    s->setValue(QStringLiteral("CycleDialogGeometry"), DialogCycleOutput::geometry_);
    // The document holds the limit in force, and the page keeps no copy of its own.
    s->setValue(QStringLiteral("RowLimit"), textOutput_->document()->maximumBlockCount());
}

void TerminalPage::setLineLimit(int limit)
{
    // The limit serves two purposes: paginateOutput pauses once this many lines are out, and
    // onOutput moves a list to a tab once a record has more than this many. It belongs to the
    // project block, not to the settings store.
    lineLimit_ = terminalPageClampLineLimit(limit);
}

// --- Project block

void TerminalPage::save(kelvor::Archive2& archive) const
{
    archive.save("MoveLists", moveList_);
    // Stored as a 32-bit integer so that its size in the archive does not depend on the platform's
    // int; restore has to read the same type.
    archive.save("LineLimit", int32_t(lineLimit_));
}

bool TerminalPage::restore(kelvor::Archive2& archive, quint64 label)
{
    // The label is the encoded name under which save wrote the value. The case must take exactly
    // that value from the archive, and returning false tells the caller that the label is not one
    // of the page's own, leaving the archive untouched.
    switch (label) {
    case kelvor::Label("LineLimit").encode_: {
        // Read into a local first and then clamped, so a stored 0 becomes 1 and does not reach the
        // pagination code.
        int32_t limit = lineLimit_;
        archive.restore(limit);
        lineLimit_ = terminalPageClampLineLimit(limit);
        return true;
    }
    case kelvor::Label("MoveLists").encode_:
        archive.restore(moveList_);
        return true;
    default:
        return false;
    }
}

// --- Page answers

QList<QAction*> TerminalPage::getToolbarActionList()
{
    TerminalModule* module = TerminalModule::instance();
    // Without the module there are no file actions to offer, so the list is empty rather than
    // partial.
    if (!module)
        return {};
    QList<QAction*> list{getTitleAction(),
                         module->getSeparatorAction(),
                         module->getCallAction(),
                         module->getSaveAction(),
                         module->getSaveAsAction(),
                         module->getRestoreAction(),
                         module->getSepAction()};
    // The action is made late in the constructor, so a list asked for before that simply lacks it.
    if (optionsAction_)
        list.append(optionsAction_);
    if (GuiProgram* program = ProgramAccess::instance())
        if (QAction* f1 = program->f1HelpAction())
            list.append(f1);
    // Any of the getters may have returned null, and a tool bar cannot take a null action.
    list.removeAll(nullptr);
    return list;
}

bool TerminalPage::save()
{
    if (TerminalModule* module = TerminalModule::instance()) {
        // The true below means that the request was handed to the module, not that a file was
        // written.
        module->executeSave();
        return true;
    }
    return false;
}

bool TerminalPage::saveAs()
{
    if (TerminalModule* module = TerminalModule::instance()) {
        module->executeSaveAs();
        return true;
    }
    return false;
}

bool TerminalPage::canSave() const
{
    TerminalModule* module = TerminalModule::instance();
    // The model must not be saved while the engine is working on it. Plain Save also needs a file
    // name from an earlier save or restore; canSaveAs does not, because the user gives one.
    if (!module || GuiKernelInput::isProcessing())
        return false;
    return !module->getSaveFileName().isEmpty();
}

bool TerminalPage::canSaveAs() const
{
    return TerminalModule::instance() && !GuiKernelInput::isProcessing();
}

// --- Options

std::function<void(kelvor::OptionsDialog*)> TerminalPage::optionsRunner_;

void TerminalPage::onOptionsDialog(kelvor::OptionsDialog* od)
{
    if (!od)
        return;
    // Reached both from the hook's signal and from onOptionsAction, so the same tabs appear
    // whichever way the dialog is opened.
    od->addTab(new TerminalOptionsTab(this, this));
    od->addTab(new ListOptionsTab(this, this));
}

void TerminalPage::onOptionsAction()
{
    kelvor::OptionsDialog dialog(this);
    onOptionsDialog(&dialog);
    dialog.setHelp(QStringLiteral("ui/doc/options.html"));
    // A runner, when set, takes the place of the modal loop and gets the dialog with its tabs in
    // place. The dialog lives on the stack, so the runner must not keep the pointer.
    if (optionsRunner_)
        optionsRunner_(&dialog);
    else
        dialog.exec();
}

QIcon TerminalPage::getActionIcon(PageAction action) const
{
    switch (action) {
    case SaveAction:
        return terminalPageIcon(":/Icons/sav_save_off.png", ":/Icons/sav_save_on.png");
    case SaveAsAction:
        return terminalPageIcon(":/Icons/sav_saveas_off.png", ":/Icons/sav_saveas_on.png");
    case RenameAction:
        return terminalPageIcon(":/Icons/sav_rename_off.png", ":/Icons/sav_rename_on.png");
    case CloseAction:
        return terminalPageIcon(":/Icons/sav_close_off.png", ":/Icons/sav_close_on.png");
    case PrintAction:
        return IPage::getActionIcon(action);
    case ExportAction:
        return terminalPageIcon(":/Icons/sav_export_off.png", ":/Icons/sav_export_on.png");
    }
    return QIcon();
}

// --- Activation

void TerminalPage::setActive(bool active)
{
    KelvorMainWindow* window = KelvorMainWindow::instance();
    // Without a main window nothing changes, not even the active state in the base class.
    if (!window)
        return;
    ConsoleTabsPage::setActive(active);
    QAction* f1 = nullptr;
    if (GuiProgram* program = ProgramAccess::instance())
        f1 = program->f1HelpAction();
    QStatusBar* bar = window->statusBar();
    if (active) {
        inlineHelpAction_->setEnabled(true);
        // The unique connection lets setActive(true) be called twice without the help opening
        // twice. Qt can recognise a repeat only for member functions, so a lambda would not do
        // here.
        connect(inlineHelpAction_, &QAction::triggered, this, &TerminalPage::onInlineHelpAction,
                Qt::UniqueConnection);
        if (f1) {
            // The F1 action belongs to the program and is shared, so the page is connected to it
            // only while active.
            connect(f1, &QAction::triggered, this, &TerminalPage::onF1HelpAction,
                    Qt::UniqueConnection);
            f1->setEnabled(true);
        }
        bar->showMessage(generalMessage_);
        // The stored handle keeps a second activation from adding another connection, and lets the
        // deactivation cut exactly this one.
        if (!statusConnection_)
            statusConnection_ = connect(bar, &QStatusBar::messageChanged, this,
                                        &TerminalPage::onStatusMessageChanged);
        prompt_->setFocus();
        return;
    }
    inlineHelpAction_->setEnabled(false);
    disconnect(inlineHelpAction_, &QAction::triggered, this, &TerminalPage::onInlineHelpAction);
    if (f1) {
        disconnect(f1, &QAction::triggered, this, &TerminalPage::onF1HelpAction);
        // Left enabled although the page lets go of it, since the action is not the page's own.
        f1->setEnabled(true);
    }
    // Must come before clearMessage below: clearing emits messageChanged with an empty text, and
    // onStatusMessageChanged would at once write the console's hint back under another page.
    if (statusConnection_) {
        disconnect(statusConnection_);
        statusConnection_ = {};
    }
    bar->clearMessage();
}

void TerminalPage::onStatusMessageChanged(const QString& text)
{
    KelvorMainWindow* window = KelvorMainWindow::instance();
    // An empty text means that a temporary message has gone. showMessage emits the signal again,
    // this time with a text, so the slot does not go round in circles.
    if (window && text.isEmpty())
        window->statusBar()->showMessage(generalMessage_);
}

// --- Engine output

void TerminalPage::onInformation(const QString& qs)
{
    if (information_)
        textOutput_->informationOutput(qs);
}

void TerminalPage::onWarning(const QString& qs, uint level, int line, const QString& source)
{
    // With warnings off, neither the text view nor the dialog gets them. With warnings on, the
    // view shows every level, and the level limit applies to the dialog alone.
    if (!warning_)
        return;
    textOutput_->warningOutput(qs);
    if (warningDialog_)
        sendToWarningDialog(qs, level, line, source);
}

bool TerminalPage::appendToAutoTestLog(const QString& message) const
{
    QFile log(QString::fromUtf8(kelvor::Application::autoTestLogFileName_.toUtf8()));
    // The empty name is tested first, so no attempt is made to open it. False tells onError that
    // nothing was recorded and that the error has to be shown in another way.
    if (kelvor::Application::autoTestLogFileName_.isEmpty() ||
        !log.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QString entry = QStringLiteral("\r\n------------------\r\n") +
                          kelvor::Application::getDialogTitle() + QStringLiteral(" Error: \r\n") +
                          message + QStringLiteral("\r\n");
    log.write(entry.toUtf8());
    log.close();
    return true;
}

void TerminalPage::onError(const QString& qs, int line, const QString& source, bool expected)
{
    Q_UNUSED(line)
    Q_UNUSED(source)
    textOutput_->errorOutput(qs);
    // An expected error is just printed: no box, no log entry and no errorOccurred signal.
    if (expected)
        return;
    // A QPointer, because the box below runs an event loop in which the focused widget may be
    // destroyed; the pointer then turns null and the focus is left alone.
    QPointer<QWidget> focus = QApplication::focusWidget();
    if (!focus)
        focus = kelvor::Application::getCenterWidget();

    // Capturing the text by reference is sound because the lambda does not outlive this call, and
    // exec returns only when the box is closed.
    auto showBox = [&qs]() {
        QMessageBox box(QMessageBox::Critical,
                        kelvor::Application::getDialogTitle() +
                            QStringLiteral(" Command Processing Error"),
                        qs, QMessageBox::Ok, kelvor::Application::getCenterWidget());
        box.setObjectName(QStringLiteral("CommandErrorBox"));
        box.exec();
    };
    GuiKernelInput* input = GuiKernelInput::global_;
    // In auto test mode the error goes to the log and the program ends with return code -1, so
    // that an unattended run does not wait at a box. This mode takes precedence over the
    // errorDialog_ option.
    if (input && input->autoTestMode()) {
        if (appendToAutoTestLog(qs)) {
            kelvor::system::setReturnCodeAndExit(-1);
            return;
        }
        // The error must not go unseen when the log cannot take it.
        showBox();
        Q_EMIT errorOccurred(qs);
    } else if (errorDialog_) {
        // In a multi-process run one box is enough, so process 0 shows it, while the signal below
        // is emitted in every process that gets here. It is emitted after the box is closed.
        if (shared::mpiProcess() == 0)
            showBox();
        Q_EMIT errorOccurred(qs);
    }
    if (focus)
        focus->setFocus(Qt::PopupFocusReason);
}

void TerminalPage::textOutput(const QString& text)
{
    textOutput_->textOutput(text);
}

void TerminalPage::outputWaitNotice(bool show, const QString& message)
{
    // Goes through onOutput, so a notice during a list is buffered, paged or moved like the list's
    // own text. With show false nothing happens; a notice already printed stays.
    if (show)
        onOutput(message);
}

// --- Lists

void TerminalPage::onPaginationOn(const QString& name)
{
    // PaginationDirect prints at once and pauses after lineLimit_ lines. PaginationBuffer holds
    // the text back until it is clear whether the record is short enough for the console; onOutput
    // turns it into PaginationMove when it is not. onPaginationOff returns to Normal from any of
    // them.
    outputMode_ = moveList_ ? PaginationBuffer : PaginationDirect;
    lineCount_ = 0;
    buffer_.clear();
    paginationName_ = name;
}

void TerminalPage::onPaginationOff()
{
    // A moved list has its text in the tab already and needs just a refresh. A list still in the
    // buffer was short enough, so header and text go to the console now. In PaginationDirect the
    // text is out, apart from what a pause holds in pausedRest_, which onKeyPressed prints later.
    if (outputMode_ == PaginationMove) {
        if (printPage_)
            printPage_->synchronize();
    } else if (outputMode_ == PaginationBuffer) {
        if (!header_.isEmpty())
            textOutput_->textOutput(header_);
        if (!buffer_.isEmpty())
            textOutput_->textOutput(buffer_);
    }
    // The tab stays open; the next list makes its own.
    printPage_ = nullptr;
    buffer_.clear();
    header_.clear();
    outputMode_ = Normal;
    headerMode_ = false;
}

void TerminalPage::onRecordHeader(bool on)
{
    if (!on) {
        headerMode_ = false;
        // A moved list shows the header of its current record above the tab's text.
        if (outputMode_ == PaginationMove && printPage_ && !header_.isEmpty()) {
            // The header is complete only now: onOutput has been collecting it in header_ since
            // the call with on set.
            printPage_->setHeader(header_);
            printPage_->synchronize();
        }
        return;
    }
    // A new header closes the record before it.
    if (!buffer_.isEmpty()) {
        // The finished record is printed; the move threshold counts one record at a time.
        if (outputMode_ == PaginationBuffer) {
            if (!header_.isEmpty())
                textOutput_->textOutput(header_);
            header_.clear();
            // With a limit of 20, two records of 15 lines stay in the console because the count
            // starts again here; without this they would add up to 30 and be moved.
            lineCount_ = 0;
        }
        textOutput_->textOutput(buffer_);
        buffer_.clear();
    }
    // From here until the call with false, onOutput collects text in header_.
    headerMode_ = true;
    header_.clear();
    if (outputMode_ == PaginationMove) {
        // Does nothing while the tab is there; if the user has closed it, the next record gets a
        // new one. The header set below is still empty and clears the last record's header until
        // the new one is complete.
        createPrintTab(paginationName_);
        printPage_->setHeader(header_);
        printPage_->synchronize();
    }
}

void TerminalPage::onHeader(const QString& text)
{
    // Replaces the header as a whole, whereas text that arrives in header mode is appended to it.
    header_ = text;
}

void TerminalPage::onOutput(const QString& text)
{
    // In Normal and PaginationDirect header text is also printed straight away. In the other two
    // modes it is only collected here and reaches the console or the tab together with its record.
    if (headerMode_)
        header_ += text;
    switch (outputMode_) {
    case Normal:
        textOutput_->textOutput(text);
        return;
    case PaginationDirect:
        paginateOutput(text);
        return;
    case PaginationBuffer:
        if (headerMode_)
            return;
        buffer_ += text;
        // Lines are counted by their line ends, so a piece without one adds nothing until the rest
        // of its line arrives.
        lineCount_ += int(text.count(QLatin1Char('\n')));
        // With a limit of 20, a record with 20 line ends stays in the buffer and the 21st moves
        // it. None of the record has been printed to the console by then, so the tab gets it
        // whole.
        if (lineCount_ > lineLimit_) {
            createPrintTab(paginationName_);
            printPage_->setHeader(header_);
            printPage_->output(buffer_);
            buffer_.clear();
            printPage_->synchronize();
            // Set once the buffer is in the tab. Later text then goes straight there, behind what
            // was buffered, and the order is kept.
            outputMode_ = PaginationMove;
        }
        return;
    case PaginationMove:
        // Text for a tab the user closed is dropped.
        if (!headerMode_ && printPage_)
            printPage_->output(text);
        return;
    }
}

void TerminalPage::paginateOutput(const QString& qs)
{
    // Text that still arrives during a pause is queued behind the rest, so nothing appears below
    // the notice or out of order.
    if (paused_) {
        pausedRest_ += qs;
        return;
    }
    int from = 0;
    for (int end = qs.indexOf(QLatin1Char('\n')); end >= 0;
         end = qs.indexOf(QLatin1Char('\n'), from)) {
        ++lineCount_;
        // The piece includes its line end. With a limit of 2 and "a\nb\nc\n", the loop prints
        // "a\n" and "b\n", pauses, and leaves "c\n" in pausedRest_.
        textOutput_->textOutput(qs.mid(from, end + 1 - from));
        from = end + 1;
        // The pause comes as soon as the limit is reached, even when no text is left; the rest is
        // then empty.
        if (lineCount_ >= lineLimit_) {
            paginationBreak();
            pausedRest_ = qs.mid(from);
            return;
        }
    }
    // An unfinished last line is shown at once but counted only when its line end arrives.
    if (from < qs.size())
        textOutput_->textOutput(qs.mid(from));
}

void TerminalPage::paginationBreak()
{
    if (paused_)
        return;
    paused_ = true;
    // Holds the engine's output until release, which onKeyPressed calls, or the destructor if the
    // page goes first. A new way out of the pause has to call it too.
    if (GuiKernelOutput* output = GuiKernelOutput::global_)
        output->hold();
    // The view holds the last line end back, so this stands on a line of its own.
    textOutput_->textOutput(QStringLiteral("\r  --- Press any key to continue (ESC to abort) ---"));
    // Connected just for the length of the pause, because the prompt also reports keys that the
    // engine has asked for.
    connect(prompt_, &Prompt::keyPressed, this, &TerminalPage::onKeyPressed,
            Qt::UniqueConnection);
    prompt_->setGetKeyMode();
}

void TerminalPage::onKeyPressed(Qt::Key key)
{
    // One key ends one pause. The slot is disconnected first, as paginateOutput below may start
    // another pause and connect it again.
    disconnect(prompt_, &Prompt::keyPressed, this, &TerminalPage::onKeyPressed);
    if (!paused_)
        return;
    // The notice is 50 characters long, so 50 blanks cover it exactly. The last carriage return
    // goes back to the start of the line, where the next text overwrites the blanks.
    textOutput_->textOutput(QStringLiteral("\r") + QString(50, QLatin1Char(' ')) +
                            QStringLiteral("\r"));
    paused_ = false;
    lineCount_ = 0;
    QString rest;
    // Emptied by the swap before anything is printed, because paginateOutput may fill pausedRest_
    // again with what does not fit on the next page.
    rest.swap(pausedRest_);
    if (key == Qt::Key_Escape) {
        // The kernel input object takes the same key as a request for a safe interrupt, which
        // a running list never reaches; the list ends only with an immediate one.
        if (GuiProgram* program = ProgramAccess::instance(); program && program->processing())
            while (!program->hasBeenInterrupted())
                program->interrupt();
        // The text that was held back is dropped, but the output is still released below, since a
        // held engine could not react to the interrupt.
        rest.clear();
    }
    if (!rest.isEmpty()) {
        // The list may have ended during the pause. The mode is then no longer PaginationDirect,
        // and what is left is printed without further breaks.
        if (outputMode_ == PaginationDirect)
            paginateOutput(rest);
        else
            textOutput_->textOutput(rest);
    }
    // The rest may have filled another page: then the output stays held.
    if (!paused_)
        if (GuiKernelOutput* output = GuiKernelOutput::global_)
            output->release();
}

PrintPage* TerminalPage::getPrintPage() const
{
    return printPage_;
}

void TerminalPage::createPrintTab(const QString& label)
{
    // Callers can ask for the tab without checking; the page in use is kept, and with it the label
    // it was made with.
    if (printPage_)
        return;
    auto* page = new PrintPage(label);
    printPage_ = page;
    // Without a main window the page is still made, just without a dock, so printPage_ is set in
    // either case and callers may use it straight after this call.
    if (KelvorMainWindow* window = KelvorMainWindow::instance()) {
        auto* dock = new kelvor::KelvorDockWidget(page, window);
        window->addDockWidget(dock, getDock(), 0);
        page->useDockWidget();
        // Closing the tab deletes the page, and the tab goes with its page.
        connect(dock, &kelvor::KelvorDockWidget::destroyDockWidget, page, &PrintPage::close);
        connect(page, &QObject::destroyed, dock, &QObject::deleteLater);
    }
    page->activate();
    // Lets eventFilter pass on to the prompt what the user types while the listing has the focus.
    if (PrintOutput* target = page->target())
        target->body()->installEventFilter(this);
}

bool TerminalPage::eventFilter(QObject* watched, QEvent* event)
{
    // Installed on the body of every Listing page made (the page outlives its list).
    if (event->type() != QEvent::KeyPress || !qobject_cast<PrintOutputBody*>(watched))
        return ConsoleTabsPage::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Only text: the listing keeps its own keys (moving, selecting, Ctrl+C, ...).
    const Qt::KeyboardModifiers other =
        key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    // Shift and the keypad flag do not count, so "a", "A" and a keypad digit go to the prompt.
    // Ctrl+C fails on its modifier, and an arrow key because it has no text.
    if (other != Qt::NoModifier || key->text().isEmpty() || !key->text()[0].isPrint())
        return ConsoleTabsPage::eventFilter(watched, event);
    // The page comes to the front before its prompt takes the focus, since the listing may cover
    // it.
    activate();
    QLineEdit* edit = prompt_->lineEdit();
    edit->setFocus(Qt::OtherFocusReason);
    // The original event stays with Qt, so the prompt gets one of its own. sendEvent delivers it
    // before returning, which makes an object on the stack sufficient, and the first character
    // typed is not lost.
    QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text(),
                   key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(edit, &copy);
    // Marks the key as handled, so the listing does not act on it as well.
    return true;
}

// --- Cycling display

void TerminalPage::onCyclingOutputNotice(uint mode, const QStringList& list)
{
    // Called on every notice, so that the update and close timers get a chance to fire during a
    // run that does not return to the event loop.
    terminalPagePoll();
    // A run sends 0 with its information lines, 1 with the column headers, 2 and 3 with the first
    // and second row of values, and 4 at its end. The lists are kept, because the summary and a
    // display opened in mid-run need them again.
    switch (mode) {
    case 0:
        // A new run: the values of the last one are not shown again, nor summarised.
        cycleInfo_ = list;
        cycleData_.clear();
        cycleData2_.clear();
        waiting_ = false;
        cycleUpdateTimer_->stop();
        break;
    case 1:
        cycleHeader_ = list;
        break;
    case 2:
        cycleData_ = list;
        // While the timer runs, the display was updated a moment ago, so the values are just
        // stored. If the rows 1, 2 and 3 arrive within one interval, 1 is shown at once and 3 when
        // onTimer runs; 2 has been overwritten.
        if (cycleUpdateTimer_->isActive()) {
            waiting_ = true;
            return;
        }
        cycleUpdateTimer_->start(cycleUpdateInterval);
        waiting_ = false;
        break;
    case 3:
        cycleData2_ = list;
        break;
    case 4:
        // An empty list asks for the summary in the console; with a list that is not empty the run
        // ends without one.
        if (list.isEmpty())
            writeCycleSummary();
        if (waiting_) {
            // The last values are shown before the display goes.
            cycleUpdateTimer_->start(cycleUpdateInterval);
            sendToCycleOutput(2, cycleData_);
            if (!cycleData2_.isEmpty())
                sendToCycleOutput(3, cycleData2_);
        }
        // Cleared before the timer is stopped, so that onTimer has nothing left to show once the
        // run is over.
        waiting_ = false;
        cycleUpdateTimer_->stop();
        break;
    default:
        break;
    }
    sendToCycleOutput(mode, list);
}

void TerminalPage::writeCycleSummary()
{
    // The information lines obey the user's switch, but the table below is printed either way.
    if (information_)
        for (const QString& line : cycleInfo_)
            textOutput_->informationOutput(line);
    terminalPagePoll();
    textOutput_->textOutput(cycleHeader_.join(QLatin1Char(' ')) + QLatin1Char('\n'));
    terminalPagePoll();
    QString rule;
    // One dash for each character of the header: "Cycle" and "Ratio" give "----- ----- ".
    for (const QString& header : cycleHeader_)
        rule += QString(header.size(), QLatin1Char('-')) + QLatin1Char(' ');
    textOutput_->textOutput(rule + QLatin1Char('\n'));
    terminalPagePoll();
    // Values are right-aligned under their headers (a longer value is not cut).
    const auto row = [this](const QStringList& values) {
        QString text;
        // Stops at the shorter list, so a value without a header is left out. Under "Cycle", which
        // is five wide, "12" becomes "   12" and a blank.
        for (int i = 0; i < cycleHeader_.size() && i < values.size(); ++i)
            text += toQString(values[i], int(cycleHeader_[i].size()), ' ') + QLatin1Char(' ');
        textOutput_->textOutput(text + QLatin1Char('\n'));
    };
    row(cycleData_);
    if (!cycleData2_.isEmpty()) {
        terminalPagePoll();
        row(cycleData2_);
    }
}

void TerminalPage::sendToCycleOutput(uint mode, const QStringList& list)
{
    connectToGlobals();
    if (mode == 4) {
        // The end is not passed on yet: the last values stay visible for the delay, and
        // onCloseCyclingTimer then takes the display down. A run that starts within that time
        // stops the timer and goes on in the same display.
        cycleCloseTimer_->start(cycleCloseDelay);
        return;
    }
    if (mode == 0) {
        cycleCloseTimer_->stop();
        // The dialog is opened only at the start of a run, and only when the user chose it last
        // time. In mid-run onMakeCyclingDialog does this.
        if (showCycleDialog_ && !dialogCycleOutput_) {
            dialogCycleOutput_ = new DialogCycleOutput(this, textOutput_, deterministic_);
            // The constructor receives deterministic_ alone, so the second flag is handed over
            // separately.
            dialogCycleOutput_->panel()->onUseDeterminismChanged(useDeterminism_);
            connect(dialogCycleOutput_, &DialogCycleOutput::makeEmbedded, this,
                    &TerminalPage::onMakeCyclingEmbedded);
            dialogCycleOutput_->show();
        }
    }
    cycleCloseTimer_->stop();
    terminalPagePoll();
    // Tested after the poll, in which the user may have switched between dialog and panel. The
    // dialog has precedence, so the two are not fed at the same time.
    if (dialogCycleOutput_)
        dialogCycleOutput_->cycleOutput(mode, list);
    else if (cycleOutput_)
        cycleOutput_->cycleOutput(mode, list);
    terminalPagePoll();
}

void TerminalPage::onTimer()
{
    // The timer also runs out when no newer values have come in; the display is then up to date.
    if (!waiting_)
        return;
    // Started before the values are sent, because the polls in sendToCycleOutput may bring in new
    // ones, which should then wait for the next interval. waiting_ stays set, so the next timeout
    // looks at cycleData_ again.
    cycleUpdateTimer_->start(cycleUpdateInterval);
    sendToCycleOutput(2, cycleData_);
    if (!cycleData2_.isEmpty())
        sendToCycleOutput(3, cycleData2_);
}

void TerminalPage::onCloseCyclingTimer()
{
    if (dialogCycleOutput_) {
        // The pointer is cleared at once although the dialog goes later, so the next run makes a
        // new one. showCycleDialog_ keeps its value, as closing after a run is not the user's
        // choice of display.
        dialogCycleOutput_->deleteLater();
        dialogCycleOutput_ = nullptr;
    } else if (cycleOutput_) {
        cycleOutput_->cycleOutput(4, QStringList());
    }
}

void TerminalPage::onMakeCyclingDialog()
{
    connectToGlobals();
    if (dialogCycleOutput_) {
        dialogCycleOutput_->raise();
        return;
    }
    dialogCycleOutput_ = new DialogCycleOutput(this, textOutput_, deterministic_);
    dialogCycleOutput_->panel()->onUseDeterminismChanged(useDeterminism_);
    // The new dialog has seen nothing of the run, so the stored lists are replayed in the order in
    // which a run sends them.
    dialogCycleOutput_->cycleOutput(0, cycleInfo_);
    dialogCycleOutput_->cycleOutput(1, cycleHeader_);
    dialogCycleOutput_->cycleOutput(2, cycleData_);
    if (!cycleData2_.isEmpty())
        dialogCycleOutput_->cycleOutput(3, cycleData2_);
    connect(dialogCycleOutput_, &DialogCycleOutput::makeEmbedded, this,
            &TerminalPage::onMakeCyclingEmbedded);
    dialogCycleOutput_->show();
    // Remembered for later runs, and through writeSettings for later sessions.
    showCycleDialog_ = true;
    if (cycleOutput_)
        cycleOutput_->hide();
}

void TerminalPage::onMakeCyclingEmbedded()
{
    connectToGlobals();
    if (dialogCycleOutput_) {
        // Hidden at once, since deleteLater takes effect only when control is back in the event
        // loop. A plain delete would destroy the dialog inside its own makeEmbedded signal.
        dialogCycleOutput_->hide();
        dialogCycleOutput_->deleteLater();
        dialogCycleOutput_ = nullptr;
    }
    showCycleDialog_ = false;
    if (!cycleOutput_)
        return;
    // While the dialog was open the panel received nothing, so it is brought up to date before it
    // is shown.
    cycleOutput_->cycleOutput(0, cycleInfo_);
    cycleOutput_->cycleOutput(1, cycleHeader_);
    cycleOutput_->cycleOutput(2, cycleData_);
    if (!cycleData2_.isEmpty())
        cycleOutput_->cycleOutput(3, cycleData2_);
    cycleOutput_->updateGeometry();
    cycleOutput_->show();
}

void TerminalPage::connectToGlobals()
{
    // Once the connection is made, further calls cost nothing and cannot connect the signals
    // twice.
    if (connectedToGlobals_)
        return;
    IGlobals* globals = nullptr;
    {
        ClaimProgram claim(0xFFFFFFFF);
        // The program cannot be claimed at the moment, which is no error: the flag stays unset and
        // the next caller tries again.
        if (!claim)
            return;
        // Registered under its interface's run-time type name ("N8kelvor3d8IGlobalsE" in the
        // 3D build, "N8kelvor2d8IGlobalsE" in the 2D one).
        globals = static_cast<IGlobals*>(
            claim->findInterface(QString::fromLatin1(typeid(IGlobals).name())));
        if (!globals)
            return;
        // The current value is read before connecting, because the signal reports later changes
        // and not the present state.
        deterministic_ = globals->getDeterministic();
        globals->determinismChanged.connect(this, &TerminalPage::onDeterminismChanged);
        useDeterminism_ = globals->getUseDeterminism();
        globals->useDeterminismChanged.connect(this, &TerminalPage::onUseDeterminismChanged);
        connectedToGlobals_ = true;
    }
    const bool deterministic = globals->getDeterministic();
    const bool use = globals->getUseDeterminism();
    // The claim has ended with its block by now. Panels made before the connection still show the
    // members' earlier values and are corrected here; those made later get the values from the
    // members.
    for (EmbeddedCycleOutput* panel :
         {dialogCycleOutput_ ? dialogCycleOutput_->panel() : nullptr, cycleOutput_}) {
        if (!panel)
            continue;
        panel->onDeterminismChanged(deterministic);
        panel->onUseDeterminismChanged(use);
    }
}

void TerminalPage::onDeterminismChanged(bool b)
{
    // Kept in the member as well, because a dialog opened later is set up from it.
    deterministic_ = b;
    if (dialogCycleOutput_)
        dialogCycleOutput_->panel()->onDeterminismChanged(b);
    if (cycleOutput_)
        cycleOutput_->onDeterminismChanged(b);
}

void TerminalPage::onUseDeterminismChanged(bool b)
{
    useDeterminism_ = b;
    if (dialogCycleOutput_)
        dialogCycleOutput_->panel()->onUseDeterminismChanged(b);
    if (cycleOutput_)
        cycleOutput_->onUseDeterminismChanged(b);
}

// --- Warning dialog

void TerminalPage::sendToWarningDialog(const QString& message, uint level, int line,
                                       const QString& source)
{
    // The level has to be above the limit: with a limit of 2, level 2 stays out of the dialog and
    // level 3 gets in.
    if (level <= warningLevel_)
        return;
    // One dialog collects the warnings until the user closes it; the next warning after that opens
    // a new one.
    if (!warningDialogBox_) {
        warningDialogBox_ = new WarningDialog(this);
        connect(warningDialogBox_, &QDialog::finished, this,
                [this](int) { onWarningDialogClose(); });
        connect(warningDialogBox_, &WarningDialog::warningSelected, this,
                &TerminalPage::warningSelected);
        connect(warningDialogBox_, &QObject::destroyed, this,
                &TerminalPage::onWarningDialogDestroyed);
        warningDialogBox_->show();
    }
    warningDialogBox_->addWarning(message, level, line, source);
}

void TerminalPage::onWarningDialogClose()
{
    // This runs inside the dialog's own finished signal, so the dialog must not be deleted on the
    // spot. Clearing the pointer right away keeps a warning that arrives before the deletion from
    // going to the closed dialog.
    if (warningDialogBox_)
        warningDialogBox_->deleteLater();
    warningDialogBox_ = nullptr;
}

void TerminalPage::onWarningDialogDestroyed(QObject* dialog)
{
    // A closed dialog is destroyed later, possibly when a new one is already open. The comparison
    // keeps the old one's signal from clearing the pointer to the new one.
    if (warningDialogBox_ == dialog)
        warningDialogBox_ = nullptr;
}

// --- Title

void TerminalPage::updateTitle()
{
    QString title;
    // A save file takes precedence over a result file. completeBaseName cuts off just the last
    // suffix, so "slope.step2.sav" is shown as "slope.step2".
    if (!currentSaveFile_.isEmpty())
        title = QFileInfo(currentSaveFile_).completeBaseName();
    else if (!currentResultFile_.isEmpty())
        title = QFileInfo(currentResultFile_).completeBaseName() + QStringLiteral(" (Result)");
    else
        title = QStringLiteral("None");
    // Must be set before setPageTitle below, since onTitleChanged reads it when the new title is
    // announced.
    titleWithoutState_ = currentSaveFile_.isEmpty() && currentResultFile_.isEmpty();
    if (!dataFiles_.isEmpty()) {
        // Input files can call others; the last one in the list is the innermost, the one being
        // read now.
        const QFileInfo file(dataFiles_.last());
        title += QStringLiteral(" -- Processing: ") +
                 (usesFileExtension_ ? file.fileName() : file.completeBaseName());
    }
    if (const GuiSettings* settings = GuiSettings::global_) {
        if (settings->getUnrepeatable())
            title += QStringLiteral(" [Unrepeatable!!]");
        if (settings->getReadOnly())
            title += QStringLiteral(" [Read Only]");
        if (settings->getResultsState())
            title += QStringLiteral(" [Results]");
    }
    setPageTitle(title);
}

QAction* TerminalPage::getTitleAction()
{
    // Made on first request and then reused. Its text is empty until the next titleChanged signal
    // fills it.
    if (!titleAction_) {
        titleAction_ = new QAction(QString(), this);
        titleAction_->setEnabled(true);
        connect(this, &Page::titleChanged, this, &TerminalPage::onTitleChanged);
    }
    return titleAction_;
}

void TerminalPage::onTitleChanged(const QString& newTitle)
{
    if (!titleAction_)
        return;
    // From the state, not the text: a save file may be called "Nonesuch".
    titleAction_->setIconText(titleWithoutState_ && newTitle.startsWith(QLatin1String("None"))
                                  ? newTitle.mid(4)
                                  : newTitle);
    titleAction_->setToolTip(QStringLiteral("Console -- State: ") + newTitle);
}

void TerminalPage::setUsesFileExtension(bool on)
{
    // The title is not rebuilt here; the new form appears with the next updateTitle.
    usesFileExtension_ = on;
}

void TerminalPage::onModelReset()
{
    // dataFiles_ is left alone: it follows the push and pop notices, and the file that caused the
    // reset may still be being read.
    currentSaveFile_.clear();
    currentResultFile_.clear();
    updateTitle();
}

void TerminalPage::onSaveModelState(const QString& fullPathName)
{
    currentSaveFile_ = fullPathName;
    // At most one of the two names is set after any of these notices, so the title describes the
    // state that came last.
    currentResultFile_.clear();
    updateTitle();
}

void TerminalPage::onRestoreModelState(const QString& fullPathName)
{
    onSaveModelState(fullPathName);
}

void TerminalPage::onImportResultFile(const QString& fullPathName)
{
    currentSaveFile_.clear();
    currentResultFile_ = fullPathName;
    updateTitle();
}

void TerminalPage::onPushInputItem(const char* type, const QString& name, bool start)
{
    // Items of another type are ignored here and in onPopInputItem alike; the two filters have to
    // agree, or pushes and pops would no longer match.
    Q_UNUSED(start)
    if (qstrcmp(type, "file") != 0)
        return;
    dataFiles_.append(name);
    updateTitle();
}

void TerminalPage::onPopInputItem(const char* type, const QString& name)
{
    if (qstrcmp(type, "file") != 0)
        return;
    // The names must come off in the reverse order of the pushes. A mismatch is reported, and the
    // last entry is removed all the same, so the list still shrinks by one for each pop.
    if (dataFiles_.isEmpty() || dataFiles_.last() != name) {
        QMessageBox box(QMessageBox::Warning, kelvor::Application::getDialogTitle(),
                        QStringLiteral("Data file stack fault!"), QMessageBox::Ok,
                        kelvor::Application::getCenterWidget());
        box.setObjectName(QStringLiteral("DataFileStackBox"));
        box.exec();
    }
    // The list may be empty after the report above, and removeLast must not be called on an empty
    // list.
    if (!dataFiles_.isEmpty())
        dataFiles_.removeLast();
    updateTitle();
}

void TerminalPage::onUnrepeatableChanged()
{
    updateTitle();
}

} // namespace kelvorxd
