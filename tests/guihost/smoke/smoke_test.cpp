// Smoke cases of the whole program with the real engine of this build. Each case of the table
// runs in a child process under `xvfb-run -a`: the product's main window as main() makes it,
// driven in-process (QtTest keys into the console prompt), with the observations read back
// from the console text, the console page's title and prompt, and the Saved States list. The
// child grabs the screen at the end of the case into the test's output folder
// (smoke-shots/<case><dim>d.png) and ends with the program's exit status, or with 1 when an
// observation failed (its lines on stderr, shown by the parent).
//
// A new case is one row of `cases()`: the arguments of the program, the lines typed with what
// each must show, and the exit status expected.
#include "vurude/src/mainwindowzuz.h"

#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/infopopup.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/prompt.h"
#include "guilib/src/terminalmodule.h"
#include "guilib/src/terminalpage.h"
#include "guilib/src/textoutput.h"
#include "shared/src/returncode.h"
#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"
#include "viewgrund/src/application.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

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
    return console().getTextOutput()->toPlainText();
}

QString engineName()
{
    return KelvorApplication::getEngineName();
}

// Lets pushed and typed lines run to their end.
void waitIdle(int limitMs = 20000)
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
};

struct Case {
    const char* name;
    QStringList arguments;
    std::vector<Step> steps;
    int status;
};

// Texts of the fixture folder the cases run in (the child's working folder).
QString folder()
{
    return QDir::currentPath();
}


std::vector<Case> cases()
{
    const QString prompt = engineName() + QLatin1Char('>');
    const QString bad = QDir(folder()).filePath(QStringLiteral("bad.dat"));
    const QString save = QDir(folder()).filePath(QStringLiteral("a.sav"));
    auto savedState = [save]() {
        const auto& list = TerminalModule::instance()->getSaveFileList();
        const int row = list.findRow(save);
        return row < 0 ? -1 : int(list.getState(row));
    };
    return {
        {"modelnew", {}, {{"model new", {}, "None", {}, {}}}, 0},
        {"saverestore",
         {},
         {{"model new", {}, "None", {}, {}},
          {"model save \"a.sav\"", {}, "a", {},
           [=] { check(savedState() == kelvor::FileData::Opened, "saved state not Opened"); }},
          {"model restore \"a.sav\"", {}, "a", {},
           [=] { check(savedState() == kelvor::FileData::Opened, "restored state not Opened"); }},
          // Removing the current file issues "model new" and drops the entry once it ran.
          {"", {}, "None",
           [=] { TerminalModule::instance()->onRemoveRequested(save); },
           [=] { check(savedState() == -1, "removed entry still listed"); }}},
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
            check(written.contains(text), "\"" + step.typed + "\" does not show \"" + text +
                                              "\" in:\n" + written);
        if (!step.title.isEmpty())
            check(console().getPageTitle() == step.title,
                  "\"" + step.typed + "\" title: " + console().getPageTitle());
        if (step.after)
            step.after();
    }
    grab(shot);
    GuiKernelInput::pushCommand(QStringLiteral("program quit"));
}

// The child: the program as main() runs it, with the case driven at the start-up notice. Ends
// the process.
[[noreturn]] void runChild(const Case& c, const QString& shot)
{
    shared::test::SettingsRedirect settings;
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
        window->resize(1100, 800);
        QObject::connect(GuiKernel::instance(), &GuiKernel::startupNotice, window, [&] {
            QTimer::singleShot(300, window, [&] { drive(c, shot); });
        });
        // A case that ends the program itself (arguments) is observed at its end.
        QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] {
            if (QLatin1String(c.name) == QLatin1String("startrestore")) {
                const QString current = TerminalModule::instance()
                                            ? TerminalModule::instance()->getSaveFileName()
                                            : QString();
                check(current == QDir(folder()).filePath(QStringLiteral("a.sav")),
                      "restored at start: " + current);
                grab(shot);
            }
        });
        window->start(c.arguments);
        status = app.exec();
        delete window;
    }
#if defined(__SANITIZE_ADDRESS__)
    check(__lsan_do_recoverable_leak_check() == 0, "leaks");
#endif
    for (const QString& f : failures)
        std::fprintf(stderr, "FAILED: %s\n", f.toUtf8().constData());
    std::fflush(stderr);
    std::_Exit(failures.isEmpty() ? (kelvor::system::exitCode(status) & 0xFF) : 1);
}

QString shellQuoted(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

TEST(Smoke, EveryCaseOfTheTable)
{
    const QString childCase = qEnvironmentVariable("KELVOR_SMOKE_CASE");
    if (!childCase.isEmpty()) {
        const Case* c = findCase(childCase);
        if (!c)
            std::_Exit(2);
        runChild(*c, qEnvironmentVariable("KELVOR_SMOKE_SHOT"));
    }
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    {
        QFile bad(QDir(work.path()).filePath(QStringLiteral("bad.dat")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("model new\n[global n = 1]\nfrobnicate\n");
    }
    const QString shots = QDir::current().absoluteFilePath(QStringLiteral("smoke-shots"));
    QDir().mkpath(shots);
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString dim = QString::number(KELVOR_DIM);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const QString log = QDir(work.path()).filePath(QLatin1String(c.name) + ".log");
        const QString shot = QDir(shots).filePath(QLatin1String(c.name) + dim + "d.png");
        const QString command =
            QStringLiteral("cd %1 && KELVOR_SMOKE_CASE=%2 KELVOR_SMOKE_SHOT=%3 "
                           "QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1280x1024x24' %4 "
                           "--gtest_filter=Smoke.EveryCaseOfTheTable > %5 2>&1")
                .arg(shellQuoted(work.path()), QLatin1String(c.name), shellQuoted(shot),
                     shellQuoted(self), shellQuoted(log));
        const int raw = std::system(command.toLocal8Bit().constData());
        const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        QFile out(log);
        out.open(QIODevice::ReadOnly);
        EXPECT_EQ(status, c.status) << out.readAll().toStdString();
    }
}

} // namespace
