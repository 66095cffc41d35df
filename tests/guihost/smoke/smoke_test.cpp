// Smoke cases of the whole program with the real engine of this build. Each case of the table
// runs in a child process on an X server of its own (cmake/xserver.sh): the product's main
// window as main() makes it, driven in-process (QtTest keys into the console prompt), with
// the observations read back from the console text, the console page's title and prompt, the
// State Record pane (its lines against the engine's record after every step, its title) and
// the Saved States list. The
// child grabs the screen at the end of the case into the test's output folder
// (smoke-shots/<case><dim>d.png) and ends with the program's exit status, or with 1 when an
// observation failed (its lines on stderr, shown by the parent).
//
// A new case is one row of `cases()`: the arguments of the program, the lines typed with what
// each must show, and the exit status expected. Message boxes and the engine's prompt boxes
// are answered as they show (modal boxes would otherwise hold a case until its timeout).
#include "vurude/src/mainwindowzuz.h"

#include "guiengine/src/claimprogram.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/datatextedit.h"
#include "guilib/src/editormodule.h"
#include "guilib/src/editorpage.h"
#include "guilib/src/generatemoviesdlg.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/infopopup.h"
#include "guilib/src/infowidget.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/controlpanelentrymodel.h"
#include "guilib/src/modelcontrolsets.h"
#include "guilib/src/modelfilterpropertiesdlg.h"
#include "guilib/src/modelpage.h"
#include "guilib/src/modelstatepage.h"
#include "guilib/src/modelstatetext.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/progressfile.h"
#include "guilib/src/projectpage.h"
#include "guilib/src/projecttreewidget.h"
#include "guilib/src/prompt.h"
#include "guilib/src/promptdialog.h"
#include "guilib/src/selectionlistwidget.h"
#include "guilib/src/renameplotdialog.h"
#include "guilib/src/terminalmodule.h"
#include "guilib/src/terminalpage.h"
#include "guilib/src/textoutput.h"
#include "guilib/src/workspacedelegate.h"
#include "kernel/interface/iinputrecord.h"
#include "kernel/interface/iprogram.h"
#include "shared/src/returncode.h"
#include "shared/src/settings.h"
#include "shared/tests/childfiles.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/kelvorfiledialog.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtPrintSupport/QPrintDialog>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

// The leak checker's entry point, present when the process has one (the address-sanitizer
// build, or the leak sanitizer's run-time preloaded into a plain build).
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

using namespace kelvorxd;

namespace {

// The failures of the running case.
QStringList failures;

void check(bool ok, const QString& what)
{
    if (!ok)
        failures << what;
}

TerminalPage& console()
{
    return TerminalPage::instance();
}

QString consoleText()
{
    console().getTextOutput()->flush();
    return console().getTextOutput()->toPlainText();
}

QString engineName()
{
    return KelvorApplication::getEngineName();
}

// The engine's input record, every line; {"<no record>"} when the engine offers none.
QStringList engineRecord()
{
    ClaimProgram claim;
    const auto* record = claim ? static_cast<const kelvor::IInputRecord*>(claim->findInterface(
                                     QStringLiteral("N6kelvor12IInputRecordE")))
                               : nullptr;
    if (!record)
        return {QStringLiteral("<no record>")};
    return record->getInputLines(0, record->getTotalInputLines());
}

// The lines the State Record pane shows; {"<no pane>"} without one.
QStringList recordPaneLines()
{
    ModelStatePage* pane = ModelStatePage::instance();
    if (!pane)
        return {QStringLiteral("<no pane>")};
    const QString text = pane->textEdit()->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// The State Record pane's title, as its console tab shows it.
QString recordPaneTitle()
{
    ModelStatePage* pane = ModelStatePage::instance();
    QTabWidget* tabs = KelvorMainWindow::instance()->getConsoleTabs();
    const int at = pane && tabs ? tabs->indexOf(pane->getDock()) : -1;
    if (at < 0)
        return QStringLiteral("<no pane>");
    if (tabs->tabText(at) != pane->getPageTitle())
        return QStringLiteral("tab \"%1\", page \"%2\"")
            .arg(tabs->tabText(at), pane->getPageTitle());
    return pane->getPageTitle();
}

// The State Record tab in front, for the end-state screenshot.
void showRecordPane()
{
    ModelStatePage* pane = ModelStatePage::instance();
    QTabWidget* tabs = KelvorMainWindow::instance()->getConsoleTabs();
    const int at = pane && tabs ? tabs->indexOf(pane->getDock()) : -1;
    check(at >= 0, "the State Record pane is no console tab");
    if (at >= 0)
        tabs->setCurrentIndex(at);
    QTest::qWait(100);
}

// Lets pushed and typed lines run to their end.
void waitIdle(int limitMs = 8000)
{
    QTest::qWait(50);
    for (int waited = 0; waited < limitMs; waited += 20) {
        if (!GuiKernelInput::isProcessing() && GuiKernelInput::global_->queued() == 0)
            break;
        QTest::qWait(20);
    }
    QTest::qWait(50);
}

void type(const QString& line)
{
    QLineEdit* edit = console().getPrompt()->lineEdit();
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, line);
    QTest::keyClick(edit, Qt::Key_Return);
}

struct Step {
    // A line typed into the prompt and entered (none when empty).
    QString typed;
    // Texts the console shows after the step, in the part written since the step began.
    QStringList shows;
    // The console page's title afterwards (not checked when empty).
    QString title;
    // Runs before the line is typed (connections, timers that act while it runs).
    std::function<void()> before;
    // Further observations once the line has run.
    std::function<void()> after;
    // The State Record pane's title afterwards (not checked when empty).
    QString recordTitle = {};
};

void grab(const QString& shot);

struct Case {
    const char* name;
    QStringList arguments;
    // The typed steps; a case without any ends the program through its arguments.
    std::vector<Step> steps;
    // The program's exit status.
    int status;
    // Observations when the program is about to quit (cases that end the program themselves).
    std::function<void()> atQuit = {};
    // The program runs with a small manual index in its documentation folder (inline help).
    bool manual = false;
    // ... with the index the build wrote beside the programs instead.
    bool shipped = false;
};

// Texts of the fixture folder the cases run in (the child's working folder).
QString folder()
{
    return QDir::currentPath();
}

QString inFolder(const QString& name)
{
    return QDir(folder()).filePath(name);
}

// The message boxes and the engine's prompt boxes that showed during the case ("title: text");
// each is answered as it shows (a message box with OK, a prompt box with its default option),
// so a box never holds up a case.
QStringList boxes;
// The buttons that answer the next message boxes, in order (OK once none is left).
std::vector<QMessageBox::StandardButton> answers;
// When set, the screen is written to this file as the next message box whose text holds
// boxShotText shows.
QString boxShot;
QString boxShotText;

void grab(const QString& shot);

void watchBoxes()
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [] {
        // The wait for a box's screenshot lets the timer fire again: not into this.
        static bool inside = false;
        if (inside)
            return;
        inside = true;
        const auto leave = qScopeGuard([] { inside = false; });
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                boxes << box->windowTitle() + QStringLiteral(": ") + box->text();
                if (!boxShot.isEmpty() && box->text().contains(boxShotText)) {
                    const QString shot = boxShot;
                    boxShot.clear();
                    QTest::qWait(300);
                    grab(shot);
                }
                if (!answers.empty()) {
                    QAbstractButton* button = box->button(answers.front());
                    answers.erase(answers.begin());
                    check(button != nullptr, "the box has not the answer's button: " + box->text());
                    if (button) {
                        button->click();
                        continue;
                    }
                }
                box->done(QMessageBox::Ok);
            } else if (auto* ask = qobject_cast<PromptDialog*>(w); ask && ask->isVisible()) {
                QStringList texts;
                for (QLabel* label : ask->findChildren<QLabel*>())
                    texts << label->text();
                boxes << ask->windowTitle() + QStringLiteral(": ") + texts.join(' ');
                QPushButton* answer = nullptr;
                for (QPushButton* b : ask->findChildren<QPushButton*>())
                    if (b->autoDefault())
                        answer = b;
                if (answer)
                    answer->click();
                else
                    ask->reject();
            }
        }
    });
    timer->start();
}

// Samples of the console's title and prompt while a line runs (every 10 ms).
struct Samples {
    QStringList titles;
    QStringList prompts;
};
Samples samples;

void sampleWhileRunning()
{
    samples = {};
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        if (!GuiKernelInput::isProcessing()) {
            if (!samples.prompts.isEmpty())
                timer->deleteLater();
            return;
        }
        samples.titles << console().getPageTitle();
        samples.prompts << console().getPrompt()->labelText();
    });
    timer->start();
}

// Presses Shift+Esc in the prompt while the line runs, at most twice, 300 ms apart; counts the
// presses made.
int presses = 0;

void interruptWhileRunning()
{
    presses = 0;
    auto* timer = new QTimer(qApp);
    timer->setInterval(300);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        if (!GuiKernelInput::isProcessing() || presses == 2) {
            if (presses > 0)
                timer->deleteLater();
            return;
        }
        ++presses;
        QTest::keyClick(console().getPrompt()->lineEdit(), Qt::Key_Escape, Qt::ShiftModifier);
    });
    timer->start();
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The File menu open with its recent-projects submenu, for the end-state screenshot (once the
// restored project's header dialog, which stays at least two seconds, has gone).
void openFileMenu()
{
    auto headerShown = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<SaveHeaderProgressDialog*>(w) && w->isVisible())
                return true;
        return false;
    };
    for (int waited = 0; headerShown() && waited < 4000; waited += 50)
        QTest::qWait(50);
    check(!headerShown(), "the project's header dialog is still shown");
    KelvorMainWindow* window = KelvorMainWindow::instance();
    QMenu* file = window->getFileMenu();
    QMenu* recent = window->getRecentProjectsMenu();
    QStringList entries;
    for (QAction* a : file->actions())
        if (!a->isSeparator())
            entries << a->text().remove(QLatin1Char('&'));
    for (const char* want : {"New Project...", "Open Project...", "Save Project",
                             "Save Project As...", "Close Project", "Recent Projects"})
        check(entries.contains(QLatin1String(want)),
              QStringLiteral("File menu lacks %1: %2").arg(want, entries.join(" | ")));
    QApplication::setActiveWindow(window);
    file->popup(window->mapToGlobal(QPoint(10, window->menuBar()->height())));
    QTest::qWait(100);
    // The submenu opens beside its entry, as hovering it does.
    file->setActiveAction(recent->menuAction());
    const QRect entry = file->actionGeometry(recent->menuAction());
    recent->popup(file->mapToGlobal(entry.topRight()));
    QTest::qWait(300);
    check(recent->isVisible(), "the recent-projects submenu did not open");
    const QStringList rows = [recent] {
        QStringList out;
        for (QAction* a : recent->actions())
            out << a->text();
        return out;
    }();
    check(rows.size() == 1 && rows.value(0).endsWith(inFolder("p.prj")),
          "recent projects: " + rows.join(" | "));
}

// The editor page of a data file of the fixture, opened in the workspace when it is not.
EditorPage* editorPage(const QString& name)
{
    EditorModule* editor = EditorModule::instance();
    const QString path = QDir(folder()).filePath(name);
    if (!editor->getPageIfFileOpen(path))
        editor->openDataFile(path, false, 0);
    QTest::qWait(100);
    EditorPage* page = editor->getPageIfFileOpen(path);
    check(page != nullptr, "no editor page for " + name);
    return page;
}

// Asks the window to close with the boxes answered in order; the screen goes to boxShot as
// the first box shows, when given.
void closeWindow(std::vector<QMessageBox::StandardButton> replies, const QString& shot = {},
                 const QString& shotText = {})
{
    answers = std::move(replies);
    boxes.clear();
    boxShot = shot;
    boxShotText = shotText;
    KelvorMainWindow::instance()->close();
    check(answers.empty(), QStringLiteral("%1 answers left").arg(answers.size()));
}

bool modelChanged()
{
    bool model = false;
    KelvorMainWindow::instance()->isModified(&model, nullptr);
    return model;
}

// Types text at the prompt and asks for inline help (Ctrl+Space).
void openInlineHelp(const QString& text)
{
    QLineEdit* edit = console().getPrompt()->lineEdit();
    // Without a window manager the window is made active by hand (shortcuts act only in the
    // active window).
    QApplication::setActiveWindow(KelvorMainWindow::instance());
    QTest::qWait(100);
    edit->setFocus();
    QTest::keyClicks(edit, text);
    // The console page is not active after start-up until its tab is chosen again (the
    // inline-help action follows the active page): activated as that tab click does.
    console().activate();
    QTest::keyClick(edit, Qt::Key_Space, Qt::ControlModifier);
    QTest::qWait(200);
}

// The inline-help popup on screen, checked to be there; null when it is not.
InfoTreeWidget* visiblePopup()
{
    InfoTreeWidget* popup = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* p = qobject_cast<InfoTreeWidget*>(w); p && p->isVisible())
            popup = p;
    check(popup != nullptr, "no inline-help popup");
    return popup;
}

// The plot-name dialogs that showed ("title: proposal"); the next one is answered with the name
// given (its proposal when the name is empty).
QStringList nameDialogs;

void answerNameDialog(const QString& name)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, name] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<RenamePlotDialog*>(w);
            QLineEdit* field = dialog ? dialog->findChild<QLineEdit*>() : nullptr;
            if (!field || !dialog->isVisible())
                continue;
            nameDialogs << dialog->windowTitle() + QStringLiteral(": ") + field->text();
            if (!name.isEmpty())
                field->setText(name);
            dialog->accept();
            timer->deleteLater();
            return;
        }
    });
    timer->start();
}

// The plot's tile in the workspace, its title beginning with "Plot" and naming the plot.
bool plotTile(const QString& name)
{
    const WorkspaceDelegate* delegate = KelvorMainWindow::instance()->getWorkspaceDelegate();
    const kelvor::KelvorDockWidget* dock = delegate ? delegate->findPlotInWorkspace(name) : nullptr;
    return dock && dock->getTitle().startsWith(QLatin1String("Plot")) &&
           dock->getTitle().contains(name);
}

// The plot's state in the project's plot list (None when it is not listed).
kelvor::FileData::State listedPlot(const QString& name)
{
    const auto& list = TerminalModule::instance()->getMutablePlotsList();
    const int row = list.findRow(name);
    return row < 0 ? kelvor::FileData::None : list.getState(row);
}

void checkPlots(const QString& shown, const QString& hidden)
{
    check(plotTile(shown), "no tile shows the plot " + shown);
    check(!plotTile(hidden) && PlotModule::instance()->doesHiddenPlotExist(hidden, 0),
          "the plot " + hidden + " is not hidden");
    check(listedPlot(shown) == kelvor::FileData::Opened, shown + " is not listed as open");
    check(listedPlot(hidden) == kelvor::FileData::Closed, hidden + " is not listed as closed");
}

// Opens Tools > Generate Movie Frames with the keyboard (Alt+T, then M) and hands the dialog
// to `drive` once it shows; returns when the dialog has closed.
void runMovieDialog(const std::function<void(GenerateMoviesDlg&)>& drive)
{
    KelvorMainWindow* window = KelvorMainWindow::instance();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QTest::qWait(100);
    bool driven = false;
    auto* timer = new QTimer(qApp);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [timer, &driven, drive] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<GenerateMoviesDlg*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            timer->deleteLater();
            driven = true;
            drive(*dialog);
            return;
        }
    });
    timer->start();
    QTest::keyClick(window, Qt::Key_T, Qt::AltModifier);
    QTest::qWait(200);
    QMenu* tools = window->getToolsMenu();
    check(tools->isVisible(), "Alt+T does not open the Tools menu");
    if (tools->isVisible())
        QTest::keyClick(tools, Qt::Key_M);
    check(driven, "Tools > M does not open the movie dialog");
    if (!driven)
        delete timer;
    check(!window->isGeneratingMovieFrames(), "the movie dialog is still there");
}

// The movie frames in the folder, each of the size: one line per frame that is missing or of
// another size.
void checkFrames(const QString& folder, const QStringList& names, const QSize& size)
{
    for (const QString& name : names) {
        const QImage frame(QDir(folder).filePath(name), "PNG");
        check(frame.size() == size, QStringLiteral("frame %1: %2 x %3")
                                        .arg(name)
                                        .arg(frame.width())
                                        .arg(frame.height()));
    }
}

template <class W> W* movieChild(GenerateMoviesDlg& dialog, const char* name)
{
    W* w = dialog.findChild<W*>(QString::fromLatin1(name));
    check(w != nullptr, QStringLiteral("the movie dialog has no %1").arg(QLatin1String(name)));
    return w;
}

void typeInto(QWidget* w, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->selectAll();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        spin->selectAll();
    QTest::keyClicks(w, text);
}

// The Model pane opened from the Pane menu; its Range control set lists the engine's range
// tools.
void openModelPane()
{
    KelvorMainWindow* window = KelvorMainWindow::instance();
    QAction* model = nullptr;
    for (QAction* a : window->getPaneMenu()->actions())
        if (a->text().remove(QLatin1Char('&')) == QLatin1String("Model"))
            model = a;
    check(model != nullptr, "the Pane menu has no Model entry");
    if (!model)
        return;
    model->trigger();
    QTest::qWait(600);
    ModelPage* page = ModelPage::current_;
    check(page && page->isVisible(), "the Model pane does not show");
    // The status bar offers floating navigation, and the perspective view only in 3D.
    const bool perspective = window->getStatusToggle(2) && window->getStatusToggle(2)->isVisible();
    check(window->getStatusToggle(0) && window->getStatusToggle(0)->isVisible(), "no Nav toggle for the Model pane");
    check(perspective == (KELVOR_DIM == 3), "the Perspective toggle's visibility for the Model pane");
    auto* entry = page ? dynamic_cast<ControlPanelEntryKelvorModel*>(page->controlPanelEntry()) : nullptr;
    check(entry && entry->modelRange(), "the Model pane has no Range control set");
    if (entry && entry->modelRange())
        check(entry->modelRange()->visualList()->count() > 0 && entry->modelRange()->propertyList()->count() > 0,
              "the Range control set lists no range tools");
}

// A double click on the Range set's first Visual tool shows the range dialog for it.
void useRangeTool()
{
    ModelPage* page = ModelPage::current_;
    auto* entry = page ? dynamic_cast<ControlPanelEntryKelvorModel*>(page->controlPanelEntry()) : nullptr;
    QListWidget* visual = entry && entry->modelRange() ? entry->modelRange()->visualList() : nullptr;
    check(visual && visual->count() > 0, "no Visual range tool to use");
    if (!visual || visual->count() == 0)
        return;
    QListWidgetItem* tool = visual->item(0);
    visual->scrollToItem(tool);
    const QPoint at = visual->visualItemRect(tool).center();
    QTest::mouseClick(visual->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(visual->viewport(), Qt::LeftButton, {}, at);
    QTest::qWait(600);
    QDialog* dialog = page->rangeDialog();
    check(dialog && dialog->isVisible(), "the range dialog does not show");
    if (dialog)
        check(dialog->windowTitle() == QStringLiteral("Range By: %1").arg(tool->text()),
              "the range dialog's title: " + dialog->windowTitle());
}

std::vector<Case> cases()
{
    const QString prompt = engineName() + QLatin1Char('>');
    const QString bad = inFolder(QStringLiteral("bad.dat"));
    const QString save = inFolder(QStringLiteral("a.sav"));
    const QString project = inFolder(QStringLiteral("p.prj"));
    auto savedState = [save]() {
        const auto& list = TerminalModule::instance()->getSaveFileList();
        const int row = list.findRow(save);
        return row < 0 ? -1 : int(list.getState(row));
    };
    return {
        {"modelnew", {}, {{"model new", {}, "None", {}, showRecordPane, "State Record"}}, 0},
        {"saverestore",
         {},
         {{"model new", {}, "None", {}, {}, "State Record"},
          {"model save \"a.sav\"",
           {},
           "a",
           {},
           [=] { check(savedState() == kelvor::FileData::Opened, "saved state not Opened"); },
           "State Record: a"},
          {"model restore \"a.sav\"",
           {},
           "a",
           {},
           [=] { check(savedState() == kelvor::FileData::Opened, "restored state not Opened"); },
           "State Record: a"},
          // Removing the current file issues "model new" and drops the entry once it ran.
          {"",
           {},
           "None",
           [=] {
               TerminalModule::instance()->onRemoveRequested(save);
               check(savedState() == kelvor::FileData::Opened,
                     "the entry went before \"model new\" ran");
           },
           [=] { check(savedState() == -1, "removed entry still listed"); },
           "State Record"}},
         0},
        // Needs a.sav of "saverestore": the program restores it at start and quits.
        {"startrestore",
         {save, QStringLiteral("quit")},
         {},
         0,
         [=] {
             const QString current = TerminalModule::instance()
                                         ? TerminalModule::instance()->getSaveFileName()
                                         : QString();
             check(current == save, "restored at start: " + current);
         }},
        // In automatic-test mode the file's error goes to the log and the program ends with
        // 255 without waiting for the box.
        {"autotest",
         {QStringLiteral("--auto-test"), QStringLiteral("call"), bad, QStringLiteral("quit")},
         {},
         255,
         [=] {
             const QString log = QString::fromUtf8(bytesOf(inFolder("autotest.log")));
             const QString block = "\r\n------------------\r\n" +
                                   kelvor::Application::getDialogTitle() + " Error: \r\n" +
                                   "Unrecognized keyword \"frobnicate\".";
             check(log.startsWith(block) && log.contains("line 3 of source " + bad),
                   "automatic-test log:\n" + log.toUtf8().toPercentEncoding(" :/\n"));
             check(boxes.isEmpty(), "boxes in automatic-test mode: " + boxes.join(" | "));
         }},
        // Line 3 of the file is wrong: the error names the line and the file; the title shows
        // the file while it runs.
        {"callerror",
         {},
         {{"program call \"bad.dat\"",
           {"*** ", "\n    While processing line 3 of source " + bad + "."},
           "None",
           sampleWhileRunning,
           [] {
               check(samples.titles.contains(QStringLiteral("None -- Processing: bad")),
                     "titles while running: " + samples.titles.join(" | "));
               // The engine reports the file's error as unexpected: one box.
               check(boxes.size() == 1 &&
                         boxes[0].startsWith(kelvor::Application::getDialogTitle() +
                                             " Command Processing Error: ") &&
                         boxes[0].contains("Unrecognized keyword \"frobnicate\"."),
                     "boxes: " + boxes.join(" | "));
           }}},
         0},
        {"expressions",
         {},
         {{"[3*4]", {"12"}, {}, {}, {}},
          {"frobnicate", {"*** Unrecognized keyword \"frobnicate\"."}, {}, {}, {}},
          {"program call \"spin.dat\"", {}, {}, {}, {}},
          {"[spin(10000000)]",
           {"10000000"},
           {},
           sampleWhileRunning,
           [=] {
               check(samples.prompts.contains(QStringLiteral("BUSY>")),
                     "prompts while running: " + samples.prompts.join(" | "));
               check(console().getPrompt()->labelText() == prompt,
                     "prompt after: " + console().getPrompt()->labelText());
           }}},
         0},
        // An endless loop: the first Shift+Esc asks for a stop after the command, the second
        // stops it; the next line runs.
        {"interrupt",
         {},
         {{"program call \"spin.dat\"", {}, {}, {}, {}},
          {"[forever()]",
           {},
           {},
           interruptWhileRunning,
           [] {
               check(presses == 2 && !GuiKernelInput::isProcessing(),
                     QStringLiteral("still running after %1 presses").arg(presses));
           }},
          {"[3*5]", {"15"}, {}, {}, {}}},
         0},
        {"inlinehelp",
         {},
         {{"",
           {},
           {},
           [] { openInlineHelp(QStringLiteral("mod")); },
           [] {
               InfoTreeWidget* popup = visiblePopup();
               if (!popup)
                   return;
               QAbstractItemModel* model = popup->infoTree()->model();
               check(model && model->objectName() == QLatin1String("Commands"),
                     "popup tree: " + (model ? model->objectName() : QString()));
               // The engine's command tree, made from the manual index of the fixture.
               const QModelIndex root = popup->infoTree()->rootIndex();
               QStringList top;
               for (int r = 0; r < model->rowCount(root); ++r)
                   top << model->index(r, 0, root).data().toString();
               check(top == QStringList{"model", "program", "project"},
                     "the tree's top rows: " + top.join(" | "));
           }}},
         0,
         {},
         true},
        // The index the build writes from the grammar: Ctrl+Space after an abbreviated keyword
        // opens the popup at that keyword among the command's keywords, and F1 opens its page,
        // which the build wrote too.
        {"shippedhelp",
         {},
         {{"",
           {},
           {},
           [] { openInlineHelp(QStringLiteral("model cyc")); },
           [] {
               InfoTreeWidget* popup = visiblePopup();
               if (!popup)
                   return;
               const QModelIndex current = popup->infoTree()->currentIndex();
               check(current.data().toString() == QLatin1String("c^ycle <cycles>") &&
                         current.parent().data().toString() == QLatin1String("m^odel"),
                     "the popup's entry: " + current.data().toString() + " under " +
                         current.parent().data().toString());
               check(popup->infoTree()->model()->rowCount(current.parent()) > 20,
                     "the keywords of model: too few");
               grab(qEnvironmentVariable("KELVOR_SMOKE_SHOT").replace(".png", "-popup.png"));
               QList<QUrl> opened;
               KelvorApplication::setUrlOpener([&opened](const QUrl& url) {
                   opened << url;
                   return true;
               });
               QTest::keyClick(popup, Qt::Key_Escape);
               QLineEdit* edit = console().getPrompt()->lineEdit();
               edit->setFocus();
               QTest::keyClick(edit, Qt::Key_F1);
               QTest::qWait(100);
               KelvorApplication::setUrlOpener({});
               check(opened.size() == 1 && QFileInfo(opened.value(0).toLocalFile()).isFile() &&
                         opened.value(0).fragment() == QLatin1String("key-m^odel.c^ycle"),
                     "F1 opened: " + (opened.isEmpty() ? QString() : opened[0].toString()));
           }}},
         0,
         {},
         false,
         true},
        // The tile menus' Open/Import... shows one file dialog over every registered type.
        {"openimport",
         {},
         {{"",
           {},
           {},
           [] {
               static QStringList filters;
               kelvor::KelvorFileDialog::setScript([](kelvor::KelvorFileDialog* d) {
                   filters = d->nameFilters();
                   QTest::qWait(300);
                   grab(qEnvironmentVariable("KELVOR_SMOKE_SHOT").replace(".png", "-dialog.png"));
                   d->reject();
               });
               KelvorMainWindow::instance()->onFileOpenItem();
               kelvor::KelvorFileDialog::setScript({});
               check(filters.value(0).startsWith(QLatin1String("All known files (")) &&
                         filters.value(0).contains(QLatin1String("*.sav")),
                     "the dialog's filters: " + filters.join(" | "));
               bool call = false;
               for (const QString& f : filters)
                   call = call || f.startsWith(QLatin1String("Data File: Call ("));
               check(call, "no data-file type among: " + filters.join(" | "));
           },
           {}}},
         0},
        // An editor page prints through the print dialog (shown, grabbed and cancelled here).
        {"editorprint",
         {},
         {{"",
           {},
           {},
           [] {
               EditorModule* editor = EditorModule::instance();
               EditorPage* page = editor ? editor->prepare(inFolder("spin.dat")) : nullptr;
               check(page != nullptr, "no editor page");
               if (!page)
                   return;
               static bool shown = false;
               EditorPage::printRunner_ = [](QPrintDialog* d) {
                   d->show();
                   QTest::qWait(300);
                   shown = d->isVisible();
                   grab(qEnvironmentVariable("KELVOR_SMOKE_SHOT").replace(".png", "-dialog.png"));
                   d->hide();
                   return false;
               };
               page->print();
               EditorPage::printRunner_ = nullptr;
               check(shown, "the print dialog did not show");
           },
           {}}},
         0},
        // The engine's project commands through the window; the File menu shows the project.
        {"project",
         {},
         {{"model new", {}, "None", {}, {}, "State Record"},
          {"model save \"p.sav\"", {}, "p", {}, {}},
          {"project save \"p.prj\"",
           {},
           {},
           {},
           [=] {
               const QByteArray text = bytesOf(project);
               const int terminal = text.indexOf("Name QString \"Terminal\"");
               const int kernel = text.indexOf("Kernel {", terminal);
               const int next = text.indexOf("Name QString", terminal + 1);
               check(terminal >= 0 && kernel > terminal && (next < 0 || kernel < next) &&
                         text.mid(kernel, 200).contains("ModuleList"),
                     "project file:\n" + QString::fromUtf8(text.left(2000)));
               bool model = true;
               bool proj = true;
               KelvorMainWindow::instance()->isModified(&model, &proj);
               check(!model && !proj, "modified after the save");
               check(KelvorMainWindow::instance()->getProjectPath() == project,
                     "project path " + KelvorMainWindow::instance()->getProjectPath());
           }},
          // Definitions change the model.
          {"program call \"spin.dat\"",
           {},
           {},
           {},
           [] {
               bool model = false;
               KelvorMainWindow::instance()->isModified(&model, nullptr);
               check(model, "the engine's model change is not seen");
           }},
          {"project restore \"p.prj\"",
           {},
           {},
           {},
           [=] {
               const auto& list = TerminalModule::instance()->getSaveFileList();
               check(list.findRow(inFolder("p.sav")) >= 0, "the restored project lacks p.sav");
               check(KelvorMainWindow::instance()->getProjectPath() == project,
                     "project path " + KelvorMainWindow::instance()->getProjectPath());
               check(!KelvorMainWindow::instance()->isModified(nullptr, nullptr),
                     "modified after the restore");
           }},
          {"", {}, {}, {}, openFileMenu}},
         0},
        // Closing asks before unsaved work goes: Cancel keeps everything, Discard ends.
        // Execute and Call run what the editor shows; text typed in a Listing tab that
        // opened in front runs at the prompt.
        {"closequestion",
         {},
         {{"program call \"spin.dat\"",
           {},
           {},
           {},
           [] { check(modelChanged(), "the definitions did not change the model"); }},
          {"",
           {},
           {},
           [] {
               // The question's screenshot beside the case's (closequestion<dim>d-ask.png).
               QString shot = qEnvironmentVariable("KELVOR_SMOKE_SHOT");
               shot.replace(QLatin1String(".png"), QLatin1String("-ask.png"));
               closeWindow({QMessageBox::Cancel}, shot);
           },
           [] {
               check(boxes.size() == 1 &&
                         boxes[0].contains(QLatin1String("Save changes to the current ")) &&
                         boxes[0].endsWith(QLatin1String("model?")),
                     "boxes at close: " + boxes.join(" | "));
               check(!GuiProgram::global_->quitRequested() &&
                         KelvorMainWindow::instance()->isVisible(),
                     "the program is ending after Cancel");
               check(modelChanged(), "Cancel lost the model's change");
           }},
          {"",
           {"42"},
           {},
           [] {
               editorPage("exec.dat");
               GuiProgram::global_->getExecuteAction()->trigger();
           },
           {}},
          // Unsaved edits: the title shows the mark; Call saves them, so the engine runs
          // what the editor shows.
          {"",
           {"43"},
           {},
           [=] {
               EditorPage* page = editorPage("exec.dat");
               if (!page)
                   return;
               page->textEdit()->setText(QStringLiteral("[6*7+1]\n"));
               const QString title = page->getKelvorDock()->windowTitle();
               check(title.endsWith(QLatin1String("*exec")), "modified title: " + title);
               TerminalModule::instance()->executeCall(inFolder("exec.dat"), false);
           },
           [=] {
               check(bytesOf(inFolder("exec.dat")) == "[6*7+1]\n",
                     "on disk: " + QString::fromUtf8(bytesOf(inFolder("exec.dat"))));
               EditorPage* page = editorPage("exec.dat");
               check(page && !page->isEditorModified() &&
                         page->getKelvorDock()->windowTitle().endsWith(QLatin1String(": exec")),
                     "still modified after the call");
           }},
          // A list longer than the console's line limit goes to a Listing tab.
          {"model list",
           {},
           {},
           [] {
               console().setLineLimit(5);
               // Without a window manager the window is made active by hand (the focus
               // widget is the active window's).
               QApplication::setActiveWindow(KelvorMainWindow::instance());
               QTest::qWait(100);
           },
           [] {
               // The list's tab in front (the page is the console's only while its list
               // runs).
               QTabWidget* tabs = KelvorMainWindow::instance()->getConsoleTabs();
               check(tabs->tabText(tabs->currentIndex()) == QLatin1String("Model Information"),
                     "in front: " + tabs->tabText(tabs->currentIndex()));
               QWidget* focus = QApplication::focusWidget();
               check(focus != nullptr, "no focus after the listing");
               if (!focus)
                   return;
               QTest::keyClicks(focus, QStringLiteral("[5*5]"));
               check(console().getPrompt()->lineEdit()->text() == QLatin1String("[5*5]"),
                     "the prompt holds \"" + console().getPrompt()->lineEdit()->text() +
                         "\" after typing into a " + focus->metaObject()->className());
               QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
               waitIdle();
               check(consoleText().endsWith(QLatin1String("\n25")),
                     "after typing in the listing:\n" + consoleText().right(200));
           }},
          // The model question, then one per data file with unsaved edits.
          {"",
           {},
           {},
           [] {
               if (EditorPage* page = editorPage("exec.dat"))
                   page->textEdit()->setText(QStringLiteral("[1]\n"));
               // The data file's question over the edited page (closequestion<dim>d-file.png).
               QString shot = qEnvironmentVariable("KELVOR_SMOKE_SHOT");
               shot.replace(QLatin1String(".png"), QLatin1String("-file.png"));
               closeWindow({QMessageBox::Discard, QMessageBox::Cancel}, shot, "data file");
           },
           [=] {
               check(boxes.size() == 2 &&
                         boxes[1].endsWith("Save changes to the data file " + inFolder("exec.dat") +
                                           "?"),
                     "boxes at close: " + boxes.join(" | "));
               check(!GuiProgram::global_->quitRequested(), "the program is ending after Cancel");
               check(bytesOf(inFolder("exec.dat")) == "[6*7+1]\n", "the file was written");
               EditorPage* page = editorPage("exec.dat");
               check(page && page->isEditorModified(), "Cancel lost the edits");
           }},
          {"",
           {},
           {},
           [] { closeWindow({QMessageBox::Discard, QMessageBox::Discard}); },
           [=] {
               check(GuiProgram::global_->quitRequested(), "Discard did not end the program");
               check(bytesOf(inFolder("exec.dat")) == "[6*7+1]\n", "Discard wrote the file");
           }}},
         0},
        // A 50 MB line: the console shows its first 10,000 characters (the prompt's among
        // them) and a note, and answers the next line.
        {"longline",
         {},
         {{"program call \"long.dat\"",
           {" ... (49990007 more characters)"},
           {},
           {},
           [] {
               const QString text = consoleText();
               check(text.size() < 20000, QStringLiteral("console holds %1 characters").arg(text.size()));
           }},
          {"[2+3]", {"\n5"}, {}, {}, {}}},
         0},
        // Movie frames from two exported results files and two plots: the dialog opened
        // with the keyboard, everything included, a custom size, a folder that does not exist
        // yet; the next dialog keeps the choices and the numbering, and braces in the template
        // stay in the names.
        {"movie",
         {},
         {{"program call 'movie.dat'",
           {},
           {},
           {},
           [] {
               check(TerminalModule::instance()->getResultFileList().getNames().size() == 2,
                     "the results list: " +
                         TerminalModule::instance()->getResultFileList().getNames().join(" | "));
           }},
          // The run's loads leave the engine's record empty: a typed line after each run
          // gives the record pane something to follow.
          {"[6*7]",
           {"42"},
           {},
           [] {
               const QString out = inFolder(QStringLiteral("frames/new"));
               runMovieDialog([out](GenerateMoviesDlg& d) {
                   movieChild<QCheckBox>(d, "includeAllCheck")->click();
                   movieChild<QCheckBox>(d, "includeAllPlotsCheck")->click();
                   typeInto(movieChild<QLineEdit>(d, "outputNameEdit"), "%1_%2_%3");
                   typeInto(movieChild<QSpinBox>(d, "fileNameIndex"), "7");
                   typeInto(movieChild<QSpinBox>(d, "imageResWidth"), "320");
                   typeInto(movieChild<QSpinBox>(d, "imageResHeight"), "200");
                   typeInto(movieChild<QLineEdit>(d, "outputDirEdit"), out);
                   QTest::qWait(200);
                   grab(qEnvironmentVariable("KELVOR_SMOKE_SHOT").replace(".png", "-dialog.png"));
                   movieChild<QPushButton>(d, "generateButton")->click();
               });
           },
           [] {
               const QString out = inFolder(QStringLiteral("frames/new"));
               checkFrames(out,
                           {"Plot01_a_7.png", "Plot02_a_8.png", "Plot01_b_9.png",
                            "Plot02_b_10.png"},
                           QSize(320, 200));
               check(boxes.contains("Generate Movie Frames: Frame generation is complete.\n\n4 "
                                    "images were generated."),
                     "the boxes: " + boxes.join(" | "));
           }},
          {"[6*8]",
           {"48"},
           {},
           [] {
               const QString out = inFolder(QStringLiteral("frames/new"));
               runMovieDialog([out](GenerateMoviesDlg& d) {
                   check(movieChild<QSpinBox>(d, "fileNameIndex")->value() == 11,
                         "the next dialog's index is not 11");
                   check(movieChild<QLineEdit>(d, "outputNameEdit")->text() ==
                                 QLatin1String("%1_%2_%3") &&
                             movieChild<QLineEdit>(d, "outputDirEdit")->text() == out &&
                             movieChild<QSpinBox>(d, "imageResWidth")->value() == 320 &&
                             movieChild<QSpinBox>(d, "imageResHeight")->value() == 200,
                         "the next dialog does not show the stored choices");
                   check(movieChild<QCheckBox>(d, "includeAllCheck")->checkState() ==
                                 Qt::Checked &&
                             movieChild<QCheckBox>(d, "includeAllPlotsCheck")->checkState() ==
                                 Qt::Checked,
                         "the next dialog does not check every file and plot");
                   typeInto(movieChild<QLineEdit>(d, "outputNameEdit"), "{%1}_%2_%3{}");
                   movieChild<QPushButton>(d, "generateButton")->click();
               });
           },
           [] {
               const QString out = inFolder(QStringLiteral("frames/new"));
               checkFrames(out,
                           {"{Plot01}_a_11{}.png", "{Plot02}_a_12{}.png", "{Plot01}_b_13{}.png",
                            "{Plot02}_b_14{}.png"},
                           QSize(320, 200));
               check(boxes.count("Generate Movie Frames: Frame generation is complete.\n\n4 "
                                 "images were generated.") == 2,
                     "the boxes: " + boxes.join(" | "));
           }}},
         0},
        // Plots from the workspace commands: "Create new plot" proposes the next default name,
        // a plot whose tile another one takes is hidden, "open" (any case) shows it again, and
        // the saved project names the plot's tile; the object tree lists both plots.
        {"plots",
         {},
         {{"program -gui workspace create plot",
           {},
           {},
           [] { answerNameDialog(QStringLiteral("Stress")); },
           [] {
               check(nameDialogs == QStringList{"Create new plot: Plot01"},
                     "name dialogs: " + nameDialogs.join(" | "));
               check(plotTile(QStringLiteral("Stress")), "no tile shows the plot Stress");
               check(listedPlot(QStringLiteral("Stress")) == kelvor::FileData::Opened,
                     "Stress is not listed as open");
           }},
          {"program -gui workspace create plot",
           {},
           {},
           [] { answerNameDialog(QString()); },
           [] {
               check(nameDialogs.value(1) == QLatin1String("Create new plot: Plot02"),
                     "name dialogs: " + nameDialogs.join(" | "));
               checkPlots(QStringLiteral("Plot02"), QStringLiteral("Stress"));
           }},
          {"program -gui workspace open plot \"stress\"",
           {},
           {},
           {},
           [] { checkPlots(QStringLiteral("Stress"), QStringLiteral("Plot02")); }},
          {"project save \"plots.prj\"",
           {},
           {},
           {},
           [] {
               QFile saved(inFolder(QStringLiteral("plots.prj")));
               check(saved.open(QIODevice::ReadOnly) &&
                         saved.readAll().contains("Plot_Stress"),
                     "the saved project's layout does not name the tile Plot_Stress");
           }},
          // The object tree open for the screenshot: Stress shown, Plot02 closed.
          {"",
           {},
           {},
           [] {
               QTest::qWait(300);
               if (ProjectPage* pane = ProjectPage::instance(); pane && pane->ntv())
                   pane->ntv()->expandAll();
               QTest::qWait(300);
           },
           {}}},
         0},
        {"modelpane",
         {},
         {{"model new", {}, {}, {}, openModelPane},
          {"project save \"model.prj\"",
           {},
           {},
           {},
           [] {
               check(bytesOf(inFolder(QStringLiteral("model.prj"))).contains("Model_Model"),
                     "the saved project's layout does not name the tile Model_Model");
           }},
          {"", {}, {}, {}, useRangeTool}},
         0},
    };
}

const Case* findCase(const QString& name)
{
    static const std::vector<Case> all = cases();
    for (const Case& c : all)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

void grab(const QString& shot)
{
    if (shot.isEmpty())
        return;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(shot, "PNG");
}

void drive(const Case& c, const QString& shot)
{
    for (const Step& step : c.steps) {
        const int start = int(consoleText().size());
        if (step.before)
            step.before();
        if (!step.typed.isEmpty())
            type(step.typed);
        waitIdle();
        const QString written = consoleText().mid(start);
        for (const QString& text : step.shows)
            check(written.contains(text),
                  "\"" + step.typed + "\" does not show \"" + text + "\" in:\n" + written);
        if (!step.title.isEmpty())
            check(console().getPageTitle() == step.title,
                  "\"" + step.typed + "\" title: " + console().getPageTitle());
        if (!step.recordTitle.isEmpty())
            check(recordPaneTitle() == step.recordTitle,
                  "\"" + step.typed + "\" State Record title: " + recordPaneTitle());
        // The pane follows the engine's record line by line, whatever the step did (while
        // the program runs: a step may end it).
        const QStringList shown = recordPaneLines();
        const QStringList recorded = engineRecord();
        check(GuiProgram::global_->quitRequested() || (shown == recorded && !recorded.isEmpty()),
              "\"" + step.typed + "\" State Record pane:\n  " + shown.join("\n  ") +
                  "\nthe engine's record:\n  " + recorded.join("\n  "));
        if (step.after)
            step.after();
    }
    grab(shot);
    // A command that is still running (a case gone wrong) ends through the quit request.
    if (GuiKernelInput::isProcessing()) {
        check(false, "a command still runs at the end of the case");
        GuiProgram::global_->requestQuit();
        return;
    }
    GuiKernelInput::pushCommand(QStringLiteral("program quit"));
}

// The child: the program as main() runs it, with the case driven at the start-up notice. Ends
// the process.
[[noreturn]] void runChild(const Case& c, const QString& shot)
{
    shared::test::ChildFiles::begin();
    shared::Settings::useApplication(KELVOR_ENGINE_KEY);
    static int argc = 1;
    static char name[] = "guismoke";
    static char* argv[] = {name, nullptr};
    int status = 0;
    {
        KelvorApplication app(argc, argv);
        kelvor::Application::autoTestLogFileName_ =
            QDir(folder()).filePath(QStringLiteral("autotest.log"));
        auto* window = new MainWindowZUZ;
        watchBoxes();
        // Most of the screen (the window takes its own size while it starts).
        QObject::connect(GuiKernel::instance(), &GuiKernel::startupNotice, window, [&] {
            window->resize(1240, 960);
            if (!c.steps.empty())
                QTimer::singleShot(300, window, [&] { drive(c, shot); });
        });
        // A case that ends the program itself (its arguments end with "quit", however long
        // what they run takes) is observed at its end.
        QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] {
            if (c.atQuit) {
                c.atQuit();
                grab(shot);
            }
        });
        window->start(c.arguments);
        status = app.exec();
        delete window;
    }
    // The child ends with _Exit, past the leak checker's own check at exit.
    if (__lsan_do_recoverable_leak_check)
        check(__lsan_do_recoverable_leak_check() == 0, "leaks (the report is above)");
    for (const QString& f : failures)
        std::fprintf(stderr, "FAILED: %s\n", f.toUtf8().constData());
    shared::test::ChildFiles::end(failures.isEmpty() ? (kelvor::system::exitCode(status) & 0xFF)
                                                     : 1);
}

QString shellQuoted(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// The engine's documentation folder is below the program's folder: a manual index there gives
// the inline help its trees. This program linked (or copied) into a folder of the fixture, with
// a small index beside it (or the build's own); "" when that fails.
QString manualProgram(const QString& self, const QString& work, bool shipped)
{
    const QString bin = QDir(work).filePath(QStringLiteral("manual"));
    const QString doc = bin + QLatin1Char('/') + QLatin1String(kelvorxd::GuiKernelInput::docFolder);
    if (!QDir().mkpath(doc))
        return {};
    const QString program = QDir(bin).filePath(QFileInfo(self).fileName());
    if (!QFileInfo::exists(program) &&
        ::link(QFile::encodeName(self).constData(), QFile::encodeName(program).constData()) != 0 &&
        !QFile::copy(self, program))
        return {};
    if (shipped) {
        // The build's own index and pages, from the folder beside the build's programs.
        const QString from =
            QDir(QFileInfo(self).absolutePath())
                .absoluteFilePath(QStringLiteral("../bin/") +
                                  QLatin1String(kelvorxd::GuiKernelInput::docFolder));
        return std::system(QStringLiteral("cp -R %1/. %2")
                               .arg(shellQuoted(from), shellQuoted(doc))
                               .toLocal8Bit()
                               .constData()) == 0 &&
                       QFileInfo(doc + QStringLiteral("/out_commands.txt")).isFile()
                   ? program
                   : QString();
    }
    QFile index(doc + QStringLiteral("/out_commands.txt"));
    if (!index.open(QIODevice::WriteOnly))
        return {};
    index.write("model model.html MODel\n"
                "model.new model.html#key-model.new NEW\n"
                "model.restore model.html#key-model.restore RESTore\n"
                "model.save model.html#key-model.save SAVE\n"
                "program program.html PROGram\n"
                "program.call program.html#key-program.call CALL\n"
                "project project.html PROJect\n"
                "project.save project.html#key-project.save SAVE\n");
    return program;
}

TEST(Smoke, EveryCaseOfTheTable)
{
    const QString childCase = qEnvironmentVariable("KELVOR_SMOKE_CASE");
    if (!childCase.isEmpty()) {
        const Case* c = findCase(childCase);
        if (!c)
            shared::test::ChildFiles::end(2);
        runChild(*c, qEnvironmentVariable("KELVOR_SMOKE_SHOT"));
    }
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    {
        QFile bad(QDir(work.path()).filePath(QStringLiteral("bad.dat")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("program call \"spin.dat\"\n[spin(10000000)]\nfrobnicate\n");
    }
    {
        // A comment line of 50,000,000 characters with its "; " (the console echoes it).
        QFile file(QDir(work.path()).filePath(QStringLiteral("long.dat")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("; ");
        file.write(QByteArray(50'000'000 - 2, 'x'));
        file.write("\n");
    }
    for (const auto& [name, text] :
         {std::pair{"exec.dat", "[6*7]\n"},
          std::pair{"movie.dat", "model results export 'a'\nmodel results export 'b'\n"
                                 "plot create 'Plot01'\nplot create 'Plot02'\n"},
          std::pair{"spin.dat", "define spin(n)\n  local k\n  k = 0\n  loop while k < n\n"
                                "    k = k + 1\n  endloop\n  return k\nend\n"
                                "define forever\n  local k\n  k = 0\n  loop while true\n"
                                "    k = k + 1\n  endloop\nend\n"}}) {
        QFile file(QDir(work.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    const QString shots = QDir::current().absoluteFilePath(QStringLiteral("smoke-shots"));
    QDir().mkpath(shots);
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString dim = QString::number(KELVOR_DIM);
    // A linked copy finds the libraries of this program's folders through the library path.
    const QString here = QFileInfo(self).absolutePath();
    const QString libraryPath = "LD_LIBRARY_PATH=" +
                                shellQuoted(here + ":" + QDir(here).absoluteFilePath("../bin") +
                                            ":" + qEnvironmentVariable("LD_LIBRARY_PATH")) +
                                " ";
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const QString log = QDir(work.path()).filePath(QLatin1String(c.name) + ".out");
        const QString shot = QDir(shots).filePath(QLatin1String(c.name) + dim + "d.png");
        const QString program =
            c.manual || c.shipped ? manualProgram(self, work.path(), c.shipped) : self;
        ASSERT_FALSE(program.isEmpty());
        const QString command =
            QStringLiteral(
                "cd %1 && KELVOR_SMOKE_CASE=%2 KELVOR_SMOKE_SHOT=%3 %6"
                "QT_QPA_PLATFORM=xcb timeout 40 %7 %4 "
                "--gtest_filter=Smoke.EveryCaseOfTheTable > %5 2>&1")
                .arg(shellQuoted(work.path()), QLatin1String(c.name), shellQuoted(shot),
                     shellQuoted(program), shellQuoted(log), libraryPath,
                     shellQuoted(QStringLiteral(KELVOR_XSERVER)));
        const int raw = std::system(command.toLocal8Bit().constData());
        const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        QFile out(log);
        out.open(QIODevice::ReadOnly);
        EXPECT_EQ(status, c.status) << out.readAll().toStdString();
    }
}

} // namespace
