// The program-side engine objects against the build's real engine, on the offscreen platform:
// pushed and sent commands, queued lines, held output, interrupts and quitting during a
// command.
#include "guiengine/src/claimprogram.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guikerneloutput.h"
#include "guiengine/src/guiprogram.h"
#include "guiengine/src/guisettings.h"
#include "guiengine/src/listen.h"

#include "kernel/interface/ikernel.h"
#include "kernel/interface/inoticemanager.h"
#include "kernel/interface/iprogram.h"
#include "kernel/interface/isettings.h"
#include "loader/include/dynamic.h"
#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using kelvorxd::ClaimProgram;
using kelvorxd::GuiKernelInput;
using kelvorxd::GuiKernelOutput;
using kelvorxd::GuiProgram;

namespace {

// Records what the program sees, in order.
class Recorder : public QObject {
    Q_OBJECT
public:
    // Tests compare this whole list, so both the wording and the order of entries matter.
    std::vector<std::string> log;
    // Source line numbers count every line typed so far; the log shows them as N.
    void add(const QString& text)
    {
        QString t = text;
        t.replace(QRegularExpression(QStringLiteral("line \\d+ of source")),
                  QStringLiteral("line N of source"));
        log.push_back(t.toStdString());
    }
    // Output arrives in pieces ("12", then the line end): one entry per run of output.
    void addOutput(const QString& text)
    {
        QString body = text;
        // The pieces "12" and "\n" give one entry: the first stores "output 12", then mid(7) skips
        // the seven characters of "output ", the new piece is appended and the result is trimmed
        // back to "output 12". Another entry in between, such as "idle", starts a new run. Spaces
        // at a seam are lost, since each stored piece is already trimmed.
        if (!log.empty() && log.back().rfind("output ", 0) == 0) {
            body = QString::fromStdString(log.back()).mid(7) + text;
            log.pop_back();
        }
        log.push_back((QStringLiteral("output ") + body.trimmed()).toStdString());
    }

public Q_SLOTS:
    void onNotice() { ++notices; }
    // The id is the one given to pushCommand, which ties a reply to its command. The text goes
    // through add, so line numbers in errors are masked here too.
    void onDone(quint64 id, const QString& error)
    {
        add(QStringLiteral("done %1: %2").arg(id).arg(error));
        ++done;
    }

public:
    // Counts finished commands; the tests wait on it, so it rises after the log entry is written.
    int done = 0;
    int notices = 0;
};

// Waits (running the event loop) until `ready` or 10 s.
template <typename F>
bool waitFor(F ready)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested first, so one that already holds returns without running events. The
    // limit is checked between passes: a command running inside processEvents can go past 10 s
    // before it is noticed.
    while (!ready()) {
        if (clock.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

// One application, program-control, input and output object and one bound engine for every
// test, as in the program.
class Bridge : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QApplication keeps references to argc and argv, so they must live as long as the
        // application; hence the statics.
        static int argc = 1;
        static char name[] = "guiengine_test";
        static char* argv[] = {name, nullptr};
        // Created before the application and deleted last, so it spans the life of every other
        // object here.
        settings_ = new shared::test::SettingsRedirect;
        shared::Settings::useApplication(KELVOR_ENGINE_KEY);
        app_ = new QApplication(argc, argv);
        program_ = new GuiProgram(app_);
        input_ = new GuiKernelInput(app_);
        output_ = new GuiKernelOutput(app_);
        const QString key = QStringLiteral(KELVOR_ENGINE_KEY);
        const QString file = dynamic::expandPattern(QStringLiteral("lib") + key + ".so",
                                                    QString(), 900);
        const dynamic::LibInfo info = dynamic::createInstance(
            QFileInfo(file), KELVOR_DIM == 3 ? QStringLiteral("zorv3d") : QStringLiteral("zorv2d"),
            900, 184, key);
        engine_ = static_cast<kelvor::IProgram*>(info.object_);
        ASSERT_NE(engine_, nullptr);
        kelvor::IKernel* kernel = engine_->getIKernel();
        // False means success. A failed check leaves this function, so the kernel is not handed to
        // the input object or the program.
        ASSERT_FALSE(kernel->initialize(input_, output_));
        input_->setKernel(kernel);
        program_->setProgram(engine_);
        receiver_ = new shared::Connector;
        // The receiver exists to own this connection. The lambda looks up the program when the
        // signal comes instead of holding a pointer to it.
        kernel->abort.connect(receiver_, []() { GuiProgram::global_->done(); });
        widget_ = new QWidget;
        widget_->show();
    }

    static void TearDownTestSuite()
    {
        delete widget_;
        // The quit test ends the binding itself; this disconnect serves runs in which a program is
        // still set.
        if (GuiProgram::global_ && GuiProgram::global_->getProgram())
            engine_->getIKernel()->disconnectFromInterface();
        // Goes before the engine, whose kernel signal it is connected to.
        delete receiver_;
        engine_->destroy();
        delete app_; // its children: the program-control, input and output objects
        delete settings_;
    }

    void SetUp() override { recorder_ = std::make_unique<Recorder>(); }
    void TearDown() override
    {
        // The input and output objects outlive each test. Cutting the links here also drops
        // lambdas that captured locals of the finished test body, before the next test can raise
        // the same signals.
        QObject::disconnect(output_, nullptr, recorder_.get(), nullptr);
        QObject::disconnect(input_, nullptr, recorder_.get(), nullptr);
    }

    // Records output, errors and busy notices.
    void record()
    {
        // Tests call this when they want the log filled; without it only replies and explicit
        // entries are recorded.
        Recorder* r = recorder_.get();
        QObject::connect(output_, &GuiKernelOutput::outputSignal, r,
                         [r](const QString& t) { r->addOutput(t); });
        QObject::connect(output_, &GuiKernelOutput::errorSignal, r,
                         [r](const QString& m, int, const QString& source, bool) {
                             r->add(QStringLiteral("error [%1] %2").arg(source, m));
                         });
        QObject::connect(input_, &GuiKernelInput::inputBusyNotice, r, [r](bool busy) {
            r->add(busy ? QStringLiteral("busy") : QStringLiteral("idle"));
        });
    }

    static inline shared::test::SettingsRedirect* settings_ = nullptr;
    static inline QApplication* app_ = nullptr;
    static inline GuiProgram* program_ = nullptr;
    static inline GuiKernelInput* input_ = nullptr;
    static inline GuiKernelOutput* output_ = nullptr;
    static inline kelvor::IProgram* engine_ = nullptr;
    static inline shared::Connector* receiver_ = nullptr;
    static inline QWidget* widget_ = nullptr;
    // Made anew for every test, so counts and log start empty, unlike the shared statics above.
    std::unique_ptr<Recorder> recorder_;
};

using Log = std::vector<std::string>;

TEST_F(Bridge, PushedLinesRunLaterAndReportToTheirSlot)
{
    record();
    struct Case {
        QString line;
        quint64 id;
        Log expected;
    };
    // Each reply comes after "idle": the command has ended before its slot is called. A failing
    // line reports its message twice, once as an error and once in the reply.
    const Case cases[] = {
        {"[3*4]", 7, {"busy", "output 12", "idle", "done 7: "}},
        {"model qqq", 8,
         {"busy",
          "error [Keyboard] Unexpected word \"qqq\".\n    While processing line N of source "
          "Keyboard.",
          "idle",
          "done 8: Unexpected word \"qqq\".\n    While processing line N of source Keyboard."}},
    };
    for (const Case& c : cases) {
        recorder_->log.clear();
        recorder_->done = 0;
        // The slot is given in SLOT() form here and as a bare name in later tests, which covers
        // both spellings.
        GuiKernelInput::pushCommand(c.line, true, recorder_.get(), SLOT(onDone(quint64, QString)),
                                    c.id);
        // An empty log shows that the push only queued the line; even "busy" must wait for the
        // event loop.
        EXPECT_TRUE(recorder_->log.empty()) << "ran before returning: " << c.line.toStdString();
        ASSERT_TRUE(waitFor([&] { return recorder_->done == 1; }));
        EXPECT_EQ(recorder_->log, c.expected);
        EXPECT_FALSE(GuiKernelInput::isProcessing());
    }
}

TEST_F(Bridge, LinesPushedDuringACommandRunAfterIt)
{
    record();
    bool pushed = false;
    bool pushedWhileBusy = false;
    // Connected after record(), so the recorder logs the piece "12" before this lambda pushes the
    // second line.
    QObject::connect(output_, &GuiKernelOutput::outputSignal, recorder_.get(),
                     [&](const QString&) {
                         // Output comes in several pieces, and the second command prints too;
                         // without this guard each piece would push another line.
                         if (pushed)
                             return;
                         pushed = true;
                         pushedWhileBusy = GuiKernelInput::isProcessing();
                         GuiKernelInput::pushCommand(QStringLiteral("[5+5]"), true,
                                                     recorder_.get(), "onDone", 2);
                     });
    GuiKernelInput::pushCommand(QStringLiteral("[3*4]"), true, recorder_.get(), "onDone", 1);
    ASSERT_TRUE(waitFor([&] { return recorder_->done == 2; }));
    EXPECT_TRUE(pushedWhileBusy);
    // The second "busy" follows "done 1", so the two commands do not overlap. Had the second run
    // nested in the first, its entries would sit before the first "idle".
    const Log expected{"busy", "output 12", "idle", "done 1: ",
                       "busy", "output 10", "idle", "done 2: "};
    EXPECT_EQ(recorder_->log, expected);
}

TEST_F(Bridge, SendCommandRunsAtOnceAndReturnsTheReply)
{
    const std::pair<QString, QString> cases[] = {
        {"[2+2]", ""},
        {"model qqq", "Unexpected word \"qqq\".\n    While processing line N of source Keyboard."},
    };
    for (const auto& [line, reply] : cases) {
        recorder_->log.clear();
        // No record() here: the reply is the sole entry, and it passes through add to mask the
        // line number before comparing.
        recorder_->add(GuiKernelInput::sendCommand(line));
        EXPECT_EQ(recorder_->log.front(), reply.toStdString());
    }
}

TEST_F(Bridge, HeldOutputWaitsWhileTimersFire)
{
    record();
    output_->hold();
    // The timer can fire only if events are still handled while the output is held. "timer"
    // standing between "busy" and "output 12" proves that, and that the output waited for the
    // release.
    QTimer::singleShot(100, recorder_.get(), [this]() {
        recorder_->add(QStringLiteral("timer"));
        output_->release();
    });
    GuiKernelInput::pushCommand(QStringLiteral("[3*4]"), true, recorder_.get(), "onDone", 3);
    ASSERT_TRUE(waitFor([&] { return recorder_->done == 1; }));
    const Log expected{"busy", "timer", "output 12", "idle", "done 3: "};
    EXPECT_EQ(recorder_->log, expected);
}

TEST_F(Bridge, PollDoesNothingWithoutThePermission)
{
    struct Case {
        bool locked;
        bool permission;
        bool delivered;
    };
    // Of the three cases only the last, unlocked and with permission, may run events. The second
    // shows that the lock wins over a raised permission.
    const Case cases[] = {{false, false, false}, {true, true, false}, {false, true, true}};
    program_->stopPollThread(); // no raiser: the permission is set by hand
    for (const Case& c : cases) {
        bool ran = false;
        // A zero timer fires only when events are handled, so the flag tells whether poll handled
        // them.
        QTimer::singleShot(0, recorder_.get(), [&ran]() { ran = true; });
        program_->lockPolling(c.locked);
        program_->setPermission(c.permission);
        program_->poll(false, 10, false);
        EXPECT_EQ(ran, c.delivered) << c.locked << c.permission;
        program_->lockPolling(false);
        // In the first two cases the timer is still pending. It must fire now, while the flag it
        // captured by reference exists, and not in the next round.
        QCoreApplication::processEvents();
    }
    // The poll thread is shared by the suite, so later tests need it running again.
    program_->startPollThread();
}

// Nobody polls: the poll thread leaves the permission raised and sleeps; the next poll takes
// the permission at once and starts the ticks again.
TEST_F(Bridge, PollThreadSleepsWhileNobodyPolls)
{
    ASSERT_TRUE(program_->pollThreadRunning());
    ASSERT_TRUE(waitFor([&] { return program_->pollThreadIdle(); }));
    EXPECT_TRUE(program_->permission());
    bool ran = false;
    QTimer::singleShot(0, recorder_.get(), [&ran]() { ran = true; });
    program_->poll(false, 10, false);
    EXPECT_TRUE(ran); // the poll took the permission
    // Seeing the permission raised again after poll took it shows that the sleeping thread woke
    // up.
    EXPECT_TRUE(waitFor([&] { return program_->permission(); }));
    program_->stopPollThread();
    EXPECT_FALSE(program_->pollThreadRunning());
    program_->startPollThread();
}

// An endless script loop: the first Shift+Esc asks only for a safe interrupt (which a loop
// inside one command does not reach), the second stops it, and the next command runs.
TEST_F(Bridge, TwoShiftEscapesStopAnEndlessLoop)
{
    EXPECT_EQ(GuiKernelInput::sendCommand(QStringLiteral("@spins = 0")), "");
    // The loop has no exit, so only an interrupt or a quit can end it. The quit test calls this
    // definition again and needs this test to have run earlier in the same process.
    const QStringList define{"define spin", "    loop while true", "        spins = spins + 1",
                             "    endloop", "end"};
    QString reply;
    input_->sendCommandSlot(define, true, &reply, true);
    ASSERT_EQ(reply.toStdString(), "");

    bool safeOnly = false;
    auto press = [] { QTest::keyClick(widget_, Qt::Key_Escape, Qt::ShiftModifier); };
    // The second press is scheduled from inside the first callback, so it comes at least 150 ms
    // after it. Between them the state is sampled: safe flag set, full interrupt not set, command
    // still running.
    QTimer::singleShot(150, recorder_.get(), [&] {
        press();
        safeOnly = program_->hasBeenSafeInterrupted() && !program_->hasBeenInterrupted() &&
                   GuiKernelInput::isProcessing();
        QTimer::singleShot(150, recorder_.get(), press);
    });
    GuiKernelInput::pushCommand(QStringLiteral("[spin()]"), true, recorder_.get(), "onDone", 4);
    GuiKernelInput::pushCommand(QStringLiteral("[spins > 0]"), true, recorder_.get(), "onDone",
                                5);
    // Recording can start after the pushes because queued lines do not run until waitFor handles
    // events.
    record();
    ASSERT_TRUE(waitFor([&] { return recorder_->done == 2; }));
    EXPECT_TRUE(safeOnly);
    const std::string interrupted =
        "Processing interrupted by the user.\n    While processing line N of source Keyboard.";
    // "output true" comes from the test spins > 0: the loop did run before it was stopped, and the
    // engine still takes commands afterwards.
    const Log expected{"busy", "error [Keyboard] " + interrupted, "idle", "done 4: " + interrupted,
                       "busy", "output true", "idle", "done 5: "};
    EXPECT_EQ(recorder_->log, expected);
    // Both flags must be down again, or they would carry over into later commands.
    EXPECT_FALSE(program_->hasBeenSafeInterrupted());
    EXPECT_FALSE(program_->hasBeenInterrupted());
}

// The notice listener calls a registered slot on the engine's command notice, and the settings
// mirror follows a title set by a command.
TEST_F(Bridge, ListenerAndSettingsMirrorFollowTheEngine)
{
    // Both objects are locals, so their destructors detach them while the shared engine still
    // exists.
    kelvorxd::Listen listen;
    kelvorxd::GuiSettings settings;
    auto* notices = kelvor::findInterface<kelvor::INoticeManager>(engine_);
    auto* engineSettings = kelvor::findInterface<kelvor::ISettings>(engine_);
    ASSERT_NE(notices, nullptr);
    ASSERT_NE(engineSettings, nullptr);
    listen.attach(notices);
    settings.attach(engineSettings);
    listen.registerNotice(notices->getCommandNotice(), recorder_.get(), SLOT(onNotice()));
    QString title;
    QObject::connect(&settings, &kelvorxd::GuiSettings::jobTitleChanged, recorder_.get(),
                     [&title](const QString& t) { title = t; });
    EXPECT_EQ(GuiKernelInput::sendCommand(QStringLiteral("model title 'Slope 4'")), "");
    // A lower bound, as the test does not fix how often the notice is sent for one command.
    EXPECT_GE(recorder_->notices, 1);
    // The title variable is filled by the signal alone, while the getter reads the stored copy;
    // checking both covers the two paths through the mirror.
    EXPECT_EQ(title, "Slope 4");
    EXPECT_EQ(settings.getJobTitle(), "Slope 4");
}

// Quitting while a command runs: the engine's next poll unwinds it; the program is marked
// done only when processCommands has returned, and claims give null from then on. Last, as
// it ends the engine binding.
TEST_F(Bridge, ZzQuitDuringACommandFinishesAfterItReturns)
{
    bool doneDuringCommand = false;
    int doneSignals = 0;
    // Samples the processing state at the moment of the signal; checking it after the wait would
    // not show whether the command was still running then.
    QObject::connect(program_, &GuiProgram::doneSignal, recorder_.get(), [&] {
        ++doneSignals;
        doneDuringCommand = GuiKernelInput::isProcessing();
    });
    {
        // The inner block ends this claim before the quit is requested. It also gives the
        // baseline: before quitting, a claim yields the engine.
        ClaimProgram claim;
        EXPECT_EQ(claim.program(), engine_);
    }
    // By 150 ms the endless loop is expected to be running, so the request arrives in the middle
    // of a command.
    QTimer::singleShot(150, recorder_.get(), [] { GuiProgram::global_->requestQuit(); });
    GuiKernelInput::pushCommand(QStringLiteral("[spin()]"), true, recorder_.get(), "onDone", 6);
    ASSERT_TRUE(waitFor([&] { return recorder_->done == 1; }));
    EXPECT_EQ(doneSignals, 1);
    EXPECT_FALSE(doneDuringCommand);
    EXPECT_TRUE(program_->isDone());
    EXPECT_EQ(ClaimProgram().program(), nullptr);
    // After the quit a sent command must come back with a non-empty reply; in the earlier tests an
    // empty one meant success.
    EXPECT_NE(GuiKernelInput::sendCommand(QStringLiteral("[1]")), "");
}

} // namespace

#include "guiengine_test.moc"
