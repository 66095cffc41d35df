// The whole program in a child process each (offscreen): start-up, closing, "program quit",
// closing during an endless loop, a slot that throws in automatic-test mode, and engines that
// cannot be loaded or initialised. Each case checks the exit status the program's main()
// would return, and that the poll thread was joined.
#include "vurude/src/mainwindowzuz.h"

#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guikerneloutput.h"
#include "guiengine/src/claimprogram.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/editormodule.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/modelframe.h"
#include "guilib/src/modelpage.h"
#include "guilib/src/modelstatepage.h"
#include "guilib/src/modelstatetext.h"
#include "guilib/src/projectpage.h"
#include "guilib/src/projecttreemodel.h"
#include "guilib/src/taviglobalpage.h"
#include "guilib/src/tiledviewer.h"
#include "guilib/src/workspacedelegate.h"
#include "kernel/interface/iinputrecord.h"
#include "kernel/interface/iprogram.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/controlpanel.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/pagesplitter.h"
#include "viewgrund/src/paneaction.h"
#include "viewshape/src/modelobject.h"
#include "drawitem/src/plotitemregistry.h"
#include "shared/src/debugconsole.h"
#include "shared/src/returncode.h"
#include "shared/src/settings.h"
#include "shared/tests/childfiles.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>

using kelvorxd::GuiKernel;
using shared::test::ChildFiles;
using kelvorxd::GuiKernelInput;
using kelvorxd::KelvorMainWindow;

namespace {

// A slot that throws.
class Thrower : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void onDone(quint64, const QString&) { throw std::runtime_error("The slot failed."); }
};

// Runs the program as main() does; `atStart` runs on the start-up notice. Ends the process
// with main()'s return code, or 99 when the poll thread is still running afterwards.
void closeBoxLater(QString* seen);

[[noreturn]] void runProgram(const std::function<void(KelvorMainWindow&)>& atStart,
                             const QStringList& arguments = {}, QString* boxSeen = nullptr)
{
    ChildFiles::begin();
    shared::Settings::useApplication(KELVOR_ENGINE_KEY);
    static int argc = 1;
    static char name[] = "program_test";
    static char* argv[] = {name, nullptr};
    int status = 0;
    {
        kelvorxd::KelvorApplication app(argc, argv);
        if (boxSeen)
            closeBoxLater(boxSeen);
        auto* window = new kelvorxd::MainWindowZUZ;
        QObject::connect(GuiKernel::instance(), &GuiKernel::startupNotice, window,
                         [&] { atStart(*window); });
        window->start(arguments);
        status = app.exec();
        delete window;
    }
    if (kelvorxd::PollThread::running() != 0)
        ChildFiles::end(99);
#if defined(__SANITIZE_ADDRESS__)
    // Everything the program made is gone now: a leak report fails the case (the child
    // leaves with _Exit, which skips the sanitizer's own check at exit).
    if (__lsan_do_recoverable_leak_check() != 0)
        ChildFiles::end(98);
#endif
    ChildFiles::end(kelvor::system::exitCode(status) & 0xFF);
}

// Closes the box the program shows, noting its title and text. The timer belongs to the
// application, so a case that shows no box does not leave it behind.
void closeBoxLater(QString* seen)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [timer, seen] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            *seen = box->windowTitle() + QStringLiteral(": ") + box->text() +
                    QStringLiteral(" | ") + box->detailedText();
            std::fprintf(stderr, "box %s\n", seen->toUtf8().constData());
            box->close();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

// Answers every message box with the button (a box without it, or whose text does not begin
// with `starts`, ends the process with 20).
void answerLater(QMessageBox::StandardButton answer, const QString& starts)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [answer, starts] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "box %s\n", box->text().toUtf8().constData());
            QAbstractButton* button = box->button(answer);
            if (!button || !box->text().startsWith(starts))
                ChildFiles::end(20);
            button->click();
        }
    });
    timer->start(20);
}

// A folder of the test in the parent process, for files its death tests' children use: a child
// runs the test body again, where a folder of its own would stay (it ends with _Exit). The
// parent names its folder to the children through the variable.
class ParentFolder {
public:
    explicit ParentFolder(const char* variable) : variable_(variable)
    {
        if (!qEnvironmentVariableIsSet(variable))
            qputenv(variable, dir_.emplace().path().toLocal8Bit());
    }
    ~ParentFolder()
    {
        if (dir_)
            qunsetenv(variable_);
    }
    ParentFolder(const ParentFolder&) = delete;
    ParentFolder& operator=(const ParentFolder&) = delete;

    QString filePath(const QString& name) const
    {
        return QDir(qEnvironmentVariable(variable_)).filePath(name);
    }

private:
    const char* variable_;
    std::optional<QTemporaryDir> dir_;
};

class Program : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(Program, ClosingTheWindowEndsWithZero)
{
    EXPECT_EXIT(runProgram([](KelvorMainWindow& w) {
                    // The title carries the placeholder of the project's modified mark.
                    if (w.windowTitle() !=
                        kelvorxd::KelvorApplication::getLabel(true) + QStringLiteral("[*]"))
                        ChildFiles::end(5);
                    w.close();
                }),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(Program, TheWorkspaceStartsWithOnePlaceholderTile)
{
    // Exit codes: 0 as expected, 6 no workspace, 7 no focus tile, 8 the tile is no placeholder
    // or not visible, 9 the central label still there.
    EXPECT_EXIT(runProgram([](KelvorMainWindow& w) {
                    auto* viewer = w.getTiledViewer();
                    if (!viewer || viewer->parent() == nullptr)
                        ChildFiles::end(6);
                    QWidget* tile = w.focusTile();
                    if (!tile)
                        ChildFiles::end(7);
                    if (!viewer->placeholderInViewer(*tile) || !tile->isVisible() ||
                        !tile->objectName().startsWith(QLatin1String("Placeholder #")))
                        ChildFiles::end(8);
                    if (w.findChild<QLabel*>(QStringLiteral("CentralArea")))
                        ChildFiles::end(9);
                    w.close();
                }),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(Program, ProgramQuitEndsWithZero)
{
    EXPECT_EXIT(runProgram([](KelvorMainWindow&) {
                    GuiKernelInput::pushCommand(QStringLiteral("program quit"));
                }),
                ::testing::ExitedWithCode(0), "");
}

// The window stays until the loop has unwound; then the program ends normally.
TEST_F(Program, ClosingDuringAnEndlessLoopEndsWithZero)
{
    EXPECT_EXIT(runProgram([](KelvorMainWindow& w) {
                    const QStringList define{"define spin", "    loop while true",
                                             "    endloop", "end"};
                    QString reply;
                    GuiKernelInput::global_->sendCommandSlot(define, true, &reply, true);
                    if (!reply.isEmpty())
                        ChildFiles::end(6);
                    GuiKernelInput::pushCommand(QStringLiteral("[spin()]"));
                    // The definition changed the model: closing asks (with no Save while the
                    // command runs), and Discard ends the program.
                    answerLater(QMessageBox::Discard, QStringLiteral("Save changes to the current"));
                    QTimer::singleShot(200, &w, [&w] {
                        if (!GuiKernelInput::isProcessing())
                            ChildFiles::end(7);
                        w.close();
                    });
                }),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(Program, AThrowingSlotInAutomaticTestModeEndsWith255)
{
    EXPECT_EXIT(runProgram(
                    [](KelvorMainWindow&) {
                        static Thrower thrower;
                        GuiKernelInput::pushCommand(QStringLiteral("[1]"), true, &thrower,
                                                    SLOT(onDone(quint64, QString)), 1);
                    },
                    {QStringLiteral("--auto-test")}),
                ::testing::ExitedWithCode(255), "");
}

// An unexpected engine error in automatic-test mode is appended to the automatic-test log and
// ends the program with -1 (status 255).
TEST_F(Program, AnErrorInAutomaticTestModeIsLoggedAndEndsWith255)
{
    const ParentFolder folder("PROGRAM_TEST_AUTO_TEST_LOG");
    static QString log;
    log = folder.filePath(QStringLiteral("auto.log"));
    EXPECT_EXIT(runProgram(
                    [](KelvorMainWindow&) {
                        kelvor::Application::autoTestLogFileName_ = log;
                        GuiKernelInput::pushCommand(QStringLiteral("model qqq"));
                    },
                    {QStringLiteral("--auto-test")}),
                ::testing::ExitedWithCode(255), "");
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("\r\n------------------\r\n")) << text.constData();
    EXPECT_TRUE(text.endsWith(" Error: \r\nUnexpected word \"qqq\".\n"
                              "    While processing line 1 of source Keyboard.\r\n"))
        << text.constData();
}

// The scripting-globals tab follows the engine: public globals with their values, again after
// a change; a name beginning "$" is not listed.
TEST_F(Program, TheScriptingGlobalsTabListsThePublicGlobals)
{
    EXPECT_EXIT(runProgram([](KelvorMainWindow& w) {
                    auto* page = kelvorxd::TaviGlobalPage::instance();
                    if (!page)
                        ChildFiles::end(10);
                    auto values = [page]() {
                        QStringList out;
                        for (const auto& r : page->table()->rows())
                            out << r.name + QLatin1Char('=') + r.value;
                        std::fprintf(stderr, "rows %s\n", qPrintable(out.join(' ')));
                        return out;
                    };
                    for (const char* line : {"@x = 5", "@name = 'A'", "tavi -create $hid 3"})
                        if (!GuiKernelInput::sendCommand(QString::fromLatin1(line)).isEmpty())
                            ChildFiles::end(11);
                    if (values() != QStringList{"name=A", "x=5"})
                        ChildFiles::end(12);
                    if (!GuiKernelInput::sendCommand(QStringLiteral("@x = 6")).isEmpty())
                        ChildFiles::end(13);
                    if (values() != QStringList{"name=A", "x=6"})
                        ChildFiles::end(14);
                    w.close();
                }),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(Program, TheStateRecordShowsTheCommandsInOrder)
{
    // A box (an error) is closed, so a failing command ends the case rather than waiting.
    static QString seen;
    EXPECT_EXIT(runProgram([](KelvorMainWindow& w) {
                    auto* pane = kelvorxd::ModelStatePage::instance();
                    if (!pane)
                        ChildFiles::end(10);
                    // The console tabs: the console, the State Record, the scripting globals.
                    QTabWidget* tabs = w.getConsoleTabs();
                    QStringList names;
                    for (int i = 0; i < tabs->count(); ++i)
                        names << tabs->tabText(i);
                    std::fprintf(stderr, "tabs %s\n", qPrintable(names.join('|')));
                    if (names.value(1) != QLatin1String("State Record") ||
                        names.value(2) != QLatin1String("TAVI Global Symbols"))
                        ChildFiles::end(11);
                    const QStringList typed{"model new", "@a = 1", "@b = 'text'", "@a = 2"};
                    for (const QString& line : typed) {
                        const QString reply = GuiKernelInput::sendCommand(line);
                        if (!reply.isEmpty()) {
                            std::fprintf(stderr, "reply %s\n", qPrintable(reply));
                            ChildFiles::end(12);
                        }
                    }
                    const QString shown = pane->textEdit()->toPlainText();
                    std::fprintf(stderr, "record %s\n", qPrintable(shown));
                    QStringList lines = shown.split(QLatin1Char('\n'));
                    if (pane->textEdit()->lineCount() != lines.size())
                        ChildFiles::end(13);
                    // The view is the engine's record, which "model new" restarted with its
                    // own settings lines; the typed lines follow in the order they ran.
                    QStringList recorded;
                    {
                        kelvorxd::ClaimProgram claim;
                        auto* record = claim ? static_cast<const kelvor::IInputRecord*>(
                                                   claim->findInterface(QStringLiteral(
                                                       "N6kelvor12IInputRecordE")))
                                             : nullptr;
                        if (!record)
                            ChildFiles::end(14);
                        recorded = record->getInputLines(0, record->getTotalInputLines());
                    }
                    if (lines != recorded || lines.mid(lines.size() - 3) != typed.mid(1))
                        ChildFiles::end(15);
                    w.close();
                },
                           {}, &seen),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(Program, TheObjectTreeFollowsTheEngineReports)
{
    EXPECT_EXIT(runProgram([](KelvorMainWindow& w) {
                    kelvorxd::ProjectTreeModel tree;
                    if (!tree.kernel())
                        ChildFiles::end(10);
                    const auto rows = [&tree] {
                        QStringList out;
                        const kelvor::ProjectTreeItem* settings = tree.programItem();
                        for (int r = 0; r < settings->childCount(); ++r)
                            out << settings->child(r)->data(0).toString();
                        std::fprintf(stderr, "rows %s\n", qPrintable(out.join('|')));
                        return out;
                    };
                    tree.onPeriodicUpdate(false, true, false, nullptr);
                    if (!rows().contains(QStringLiteral("echo :  on")))
                        ChildFiles::end(11);
                    if (!GuiKernelInput::sendCommand(QStringLiteral("program echo off")).isEmpty())
                        ChildFiles::end(12);
                    if (!tree.changed())
                        ChildFiles::end(13);
                    if (!tree.onPeriodicUpdate(false, true, false, nullptr).first)
                        ChildFiles::end(14);
                    if (!rows().contains(QStringLiteral("echo :  off")) ||
                        rows().contains(QStringLiteral("echo :  on")))
                        ChildFiles::end(15);
                    w.close();
                }),
                ::testing::ExitedWithCode(0), "");
}

// "program gui ..." at the console reaches the project module: a data file opens in an editor
// tile, and an unknown word does nothing; neither prints anything.
TEST_F(Program, GuiCommandsOfTheEngineReachTheProjectModule)
{
    EXPECT_EXIT(runProgram([](KelvorMainWindow& w) {
                    const QString path = QDir(ChildFiles::folder()).filePath("a.dat");
                    QFile f(path);
                    if (!f.open(QIODevice::WriteOnly))
                        ChildFiles::end(10);
                    f.write("; a\n");
                    f.close();
                    static QStringList printed;
                    const auto note = [](const QString& text) { printed << text; };
                    QObject::connect(kelvorxd::GuiKernelOutput::global_,
                                     &kelvorxd::GuiKernelOutput::outputSignal, note);
                    QObject::connect(kelvorxd::GuiKernelOutput::global_,
                                     &kelvorxd::GuiKernelOutput::errorSignal,
                                     [](const QString& m, int, const QString&, bool) {
                                         printed << m;
                                     });
                    const QString cases[] = {
                        QStringLiteral("program gui workspace fly"),
                        QStringLiteral("program gui workspace open data-file \"%1\"").arg(path),
                    };
                    for (const QString& c : cases) {
                        const QString reply = GuiKernelInput::sendCommand(c);
                        std::fprintf(stderr, "%s -> [%s] printed [%s]\n", qPrintable(c),
                                     qPrintable(reply), qPrintable(printed.join('|')));
                        if (!reply.isEmpty() || !printed.isEmpty())
                            ChildFiles::end(11);
                    }
                    auto* editor = kelvorxd::EditorModule::instance();
                    if (!editor || !editor->getIfExists(path))
                        ChildFiles::end(12);
                    // In a tile of the workspace.
                    kelvorxd::WorkspaceDelegate* workspace = w.getWorkspaceDelegate();
                    if (!workspace || !workspace->findEditorInWorkspace(
                                          QFileInfo(path).absoluteFilePath()))
                        ChildFiles::end(13);
                    // The opened file changed the project: closing asks, Discard ends.
                    answerLater(QMessageBox::Discard,
                                QStringLiteral("Save changes to the current project?"));
                    w.close();
                }),
                ::testing::ExitedWithCode(0), "");
}

// The project pane follows the engine's cycling: with "Pause object tree update when cycling"
// on, a refresh during the cycle shows "Paused" and the pause button offers to resume; when the
// cycle ends the pane refreshes and its pause button is back.
TEST_F(Program, TheProjectPanePausesWhileTheEngineCycles)
{
    EXPECT_EXIT(runProgram([](KelvorMainWindow& w) {
                    kelvorxd::ProjectPage* page = kelvorxd::ProjectPage::instance();
                    if (!page)
                        ChildFiles::end(10);
                    page->cyclePause(true);
                    if (page->lastLabel()->text() != "Last Refresh: Inactive (not cycling)")
                        ChildFiles::end(11);
                    static QStringList seen;
                    static QStringList tips;
                    auto* timer = new QTimer(&w);
                    QObject::connect(timer, &QTimer::timeout, [page] {
                        page->onMyPeriodicUpdate();
                        seen << page->lastLabel()->text();
                        tips << page->pauseButton()->toolTip();
                    });
                    timer->start(10);
                    const QString reply =
                        GuiKernelInput::sendCommand(QStringLiteral("model cycle 3000000"));
                    timer->stop();
                    std::fprintf(stderr, "reply [%s] seen %d [%s] tips [%s] after [%s]\n",
                                 qPrintable(reply), int(seen.size()),
                                 qPrintable(seen.mid(0, 3).join('|')),
                                 qPrintable(tips.mid(0, 1).join('|')),
                                 qPrintable(page->pauseButton()->toolTip()));
                    if (!reply.isEmpty())
                        ChildFiles::end(12);
                    if (!seen.contains(QStringLiteral("Last Refresh: Paused")))
                        ChildFiles::end(13);
                    if (!tips.contains(QStringLiteral("Resume automatic refresh")))
                        ChildFiles::end(14);
                    if (page->pauseButton()->toolTip() !=
                        "Pause automatic refresh of Model State and Program Settings")
                        ChildFiles::end(15);
                    w.close();
                }),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(Program, AThrowingSlotShowsItsText)
{
    EXPECT_EXIT(runProgram([](KelvorMainWindow& w) {
                    static Thrower thrower;
                    static QString seen;
                    closeBoxLater(&seen);
                    GuiKernelInput::pushCommand(QStringLiteral("[1]"), true, &thrower,
                                                SLOT(onDone(quint64, QString)), 1);
                    QTimer::singleShot(500, &w, [&w] {
                        if (!seen.contains(QStringLiteral(": The slot failed. |")))
                            ChildFiles::end(8);
                        w.close();
                    });
                }),
                ::testing::ExitedWithCode(0), "");
}

// Engine progress in the status bar: -1 opens it with the title, values show clamped to the
// bar, 101 closes it.
TEST_F(Program, ProgressShowsInTheStatusBar)
{
    EXPECT_EXIT(runProgram([](KelvorMainWindow& w) {
                    auto* output = kelvorxd::GuiKernelOutput::global_;
                    auto* bar = w.statusBar()->findChild<QProgressBar*>("EngineProgress");
                    if (!bar || bar->isVisible())
                        ChildFiles::end(10);
                    struct Step {
                        int percent;
                        bool visible;
                        int value;
                    };
                    const Step steps[] = {{-1, true, 0}, {40, true, 40}, {100, true, 100},
                                          {101, false, 100}};
                    int code = 11;
                    for (const Step& st : steps) {
                        output->progress(st.percent, QStringLiteral("Saving"));
                        if (bar->isVisible() != st.visible || bar->value() != st.value)
                            ChildFiles::end(code);
                        ++code;
                    }
                    w.close();
                }),
                ::testing::ExitedWithCode(0), "");
}

// An engine file that is missing, and one whose kernel fails to initialise: the start-up box
// with the reason, and a non-zero exit.
TEST_F(Program, AnEngineThatCannotStartShowsTheStartupError)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/nonexistent/lib" KELVOR_ENGINE_KEY ".so"),
         QStringLiteral("cannot open shared object file")},
        {QStringLiteral(FAIL_ENGINE), QStringLiteral("Kernel failed to initialize.")},
    };
    for (const auto& [file, reason] : cases) {
        qputenv("KELVOR_ENGINE_FILE", file.toLocal8Bit());
        const std::string expected =
            ("box Kelvor Code Startup Error: Failed to load main computational engine. \\| .*" +
             reason)
                .toStdString();
        EXPECT_EXIT(
            {
                static QString seen;
                runProgram([](KelvorMainWindow&) { ChildFiles::end(4); }, {}, &seen);
            },
            ::testing::ExitedWithCode(1), expected);
        qunsetenv("KELVOR_ENGINE_FILE");
    }
}

// The demo model library named by KELVOR_MODEL_DEMO: registered before the modules, and the
// program runs a data file and ends with 0; a file that does not load costs one warning and
// the program still runs the file; without the variable nothing of the demo exists.
TEST_F(Program, TheModelDemoIsLoadedOnlyThroughItsVariable)
{
    const ParentFolder folder("PROGRAM_TEST_DEMO_DATA");
    const QString data = folder.filePath(QStringLiteral("run.dat"));
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("model new\n[1 + 1]\n");
    file.close();
    const struct {
        const char* library;
        bool registered;
        int warnings;
    } cases[] = {{MODEL_DEMO, true, 0}, {"/nonexistent/libviewdemo.so", false, 1}, {"", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        if (*c.library)
            qputenv("KELVOR_MODEL_DEMO", c.library);
        else
            qunsetenv("KELVOR_MODEL_DEMO");
        static bool registered;
        static int warnings;
        static int seen;
        registered = c.registered;
        warnings = c.warnings;
        seen = 0;
        EXPECT_EXIT(
            {
                shared::setDebugConsoleHandler([](const std::string& line) {
                    if (line.find("model demo") != std::string::npos)
                        ++seen;
                });
                runProgram(
                    [](KelvorMainWindow&) {
                        const auto* types = kelvorxd::ModelObjectTypeRegistry::global_;
                        const auto* operations = kelvorxd::ModelOperationRegistry::global_;
                        if (!types || !operations)
                            ChildFiles::end(5);
                        if ((types->find(QStringLiteral("Demo Ball")) != nullptr) != registered ||
                            (operations->findOp(QStringLiteral("DemoOperation")) != nullptr) != registered ||
                            (kelvorxd::PlotItemRegistry::instance()->getModelPlotItem(
                                 QStringLiteral("DemoBalls")) != nullptr) != registered)
                            ChildFiles::end(6);
                        if (seen != warnings)
                            ChildFiles::end(7);
                    },
                    {QStringLiteral("--auto-test"), QStringLiteral("call"), data, QStringLiteral("quit")});
            },
            ::testing::ExitedWithCode(0), "");
    }
    qunsetenv("KELVOR_MODEL_DEMO");
}

// The Model pane from the Pane menu with the demo model: it shows in the focus tile with its
// tool bar (the combo on the demo type) and its entry, a project saved then names its tile
// "Model_Model", and opening that project brings the pane back in a tile. The first run grabs
// the screen to modelpane-program<dim>d.png in the working folder.
TEST_F(Program, TheModelPaneOpensInTheFocusTileAndComesBackWithTheProject)
{
    // A death test's child may run the test body afresh: both children use this path, and
    // only the parent, at the end, removes the file.
    static const QString project =
        QDir::current().filePath(QStringLiteral("modelpane-program%1d.prj").arg(KELVOR_DIM));
    qputenv("KELVOR_MODEL_DEMO", MODEL_DEMO);
    // Exit codes: 0 as expected, 5 no "Model" in the Pane menu, 6 no page or dock, 7 not the
    // focus tile, 8 no combo on the demo type, 9 the entry not beside the view, 10 not saved.
    EXPECT_EXIT(runProgram([](KelvorMainWindow& w) {
                    QMenu* pane = nullptr;
                    for (QAction* a : w.menuBar()->actions())
                        if (a->menu() && a->text() == QStringLiteral("&Pane"))
                            pane = a->menu();
                    if (!pane)
                        ChildFiles::end(5);
                    Q_EMIT pane->aboutToShow();
                    QAction* model = nullptr;
                    for (QAction* a : pane->actions())
                        if (a->text() == QStringLiteral("Model"))
                            model = a;
                    if (!model)
                        ChildFiles::end(5);
                    model->trigger();
                    QCoreApplication::processEvents();
                    kelvorxd::ModelPage* page = kelvorxd::ModelPage::current_;
                    auto* dock = page ? page->getKelvorDock() : nullptr;
                    if (!dock)
                        ChildFiles::end(6);
                    if (w.getTiledViewer()->getFocusTile() != dock || !dock->isVisible())
                        ChildFiles::end(7);
                    if (page->dataTypeComboAction()->currentText() != QStringLiteral("Demo Ball"))
                        ChildFiles::end(8);
                    auto* entry = page->controlPanelEntry();
                    if (!entry || entry->parentWidget() != page->getMainSplitter())
                        ChildFiles::end(9);
                    const QString shot = QStringLiteral("modelpane-program%1d.png").arg(KELVOR_DIM);
                    w.resize(1100, 700);
                    QCoreApplication::processEvents();
                    if (QScreen* screen = QGuiApplication::primaryScreen())
                        screen->grabWindow(0).save(shot);
                    if (!w.saveProject(project, false).isEmpty())
                        ChildFiles::end(10);
                    QFile file(project);
                    if (!file.open(QIODevice::ReadOnly) ||
                        !file.readAll().contains(QByteArrayLiteral("Model_Model")))
                        ChildFiles::end(10);
                    w.close();
                }),
                ::testing::ExitedWithCode(0), "");
    // Exit codes: 0 as expected, 11 not restored, 12 no page, 13 not in the workspace.
    EXPECT_EXIT(runProgram([](KelvorMainWindow& w) {
                    if (!w.restoreProject(project, false, QString()))
                        ChildFiles::end(11);
                    QCoreApplication::processEvents();
                    kelvorxd::ModelPage* page = kelvorxd::ModelPage::current_;
                    auto* dock = page ? page->getKelvorDock() : nullptr;
                    if (!dock)
                        ChildFiles::end(12);
                    if (!w.getTiledViewer()->isAncestorOf(dock) || !dock->isVisible())
                        ChildFiles::end(13);
                    w.close();
                }),
                ::testing::ExitedWithCode(0), "");
    qunsetenv("KELVOR_MODEL_DEMO");
    QFile::remove(project);
}

// The group assignment operation is registered at start-up, and the Model pane's operations
// tool lists its command.
TEST_F(Program, TheOperationsToolListsTheGroupAssignment)
{
    qputenv("KELVOR_MODEL_DEMO", MODEL_DEMO);
    // Exit codes: 0 as expected, 5 not registered, 6 no Model page, 7 not in the tool's menu.
    EXPECT_EXIT(runProgram([](KelvorMainWindow& w) {
                    const auto* operations = kelvorxd::ModelOperationRegistry::global_;
                    if (!operations || !operations->findOp(QStringLiteral("GroupMOp")))
                        ChildFiles::end(5);
                    QMenu* pane = nullptr;
                    for (QAction* a : w.menuBar()->actions())
                        if (a->menu() && a->text() == QStringLiteral("&Pane"))
                            pane = a->menu();
                    if (!pane)
                        ChildFiles::end(6);
                    Q_EMIT pane->aboutToShow();
                    for (QAction* a : pane->actions())
                        if (a->text() == QStringLiteral("Model"))
                            a->trigger();
                    QCoreApplication::processEvents();
                    kelvorxd::ModelPage* page = kelvorxd::ModelPage::current_;
                    if (!page || !page->mopAction())
                        ChildFiles::end(6);
                    page->aboutToShowMopMenu();
                    bool listed = false;
                    for (const QAction* a : page->mopAction()->menu()->actions())
                        listed = listed || a->text() == QStringLiteral("&Assign a Group to the Selection...");
                    if (!listed)
                        ChildFiles::end(7);
                    w.close();
                }),
                ::testing::ExitedWithCode(0), "");
    qunsetenv("KELVOR_MODEL_DEMO");
}

} // namespace

#include "program_test.moc"
