// The terminal's messages through a recording program output: information only with echo,
// warnings always with their level, line and source, the log lines; Progress, WaitNotice and
// StreamProgressTerminal; the file-write check, the console log and the text stream.
#include "module/src/streamprogressterminal.h"

#include "recordingoutput.h"

#include "base/src/baseexception.h"
#include "shared/tests/testsettings.h"
#include "module/src/progress.h"
#include "module/src/terminal.h"
#include "module/src/inputstack.h"
#include "module/src/kernelbase.h"
#include "module/src/kernelsettings.h"
#include "module/src/parse.h"
#include "utility/src/interruptexception.h"
#include "utility/src/pollservice.h"
#include "module/tests/fakekernelinput.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace kelvorxd {
namespace {

using kelvor::test::FakeKernelInput;
using kelvor::test::RecordingOutput;
using Kind = RecordingOutput::Kind;

// The override fills in the program lookup with null, so what the tests see comes from the kernel
// base, the fake input and the terminal, with no program object behind them.
class TestKernel : public KernelBase {
public:
    using KernelBase::KernelBase;
    kelvor::IProgram* getIProgram() override { return nullptr; }
};

// Members are constructed from top to bottom and destroyed in reverse. The redirect therefore
// wraps the whole life of the settings, and host and out outlive the kernel and the terminal that
// are given their addresses.
class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With the raiser off, polls come from the tests' own calls to raiseAll(). That keeps
        // counts such as the 4 steps of the interrupt test the same on each run.
        kelvor::pollservice::setRaiserEnabled(false);
        ASSERT_TRUE(dir.isValid());
        settings.setLogFileName(dir.filePath("run.log"), shared::IFile::Truncate);
        // gtest builds a new fixture for each test, so the global pointer is set again to this
        // test's terminal. The parser without a stack and Terminal::instance() are expected to end
        // up here.
        Terminal::global_ = &term;
    }
    void TearDown() override { kelvor::pollservice::setRaiserEnabled(true); }

    // The log file's contents so far.
    QString logText() const
    {
        // A second, read-only handle is opened on each call, so a test can look at the log while
        // it is still being written. A file that cannot be opened reads as an empty string, which
        // the cases with the log off rely on.
        QFile f(dir.filePath("run.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }
    void setSwitches(bool echo, bool log)
    {
        settings.setEcho(echo);
        // A log that is already open is left alone; reopening it with Truncate would lose the
        // lines written so far.
        if (log && !settings.getLog()) {
            // A failed assertion returns from this helper only. The calling test goes on, with the
            // failure recorded.
            ASSERT_TRUE(settings.openLog(shared::IFile::Truncate));
        }
        if (!log)
            settings.closeLog();
    }

    shared::test::SettingsRedirect redirect;
    QTemporaryDir dir;
    FakeKernelInput host;
    TestKernel kernel{&host};
    Settings settings;
    RecordingOutput out;
    Terminal term{&out, &out.textOutput, nullptr};
};

TEST_F(TerminalTest, InformationIsShownOnlyWithEchoAndLoggedWhileALogIsOpen)
{
    // The four rows are all the combinations of the two switches: shown follows echo alone and
    // logged follows log alone, so a dependence of one on the other would fail a row.
    struct Case {
        bool echo, log;
        bool shown, logged;
    } cases[] = {
        {true, false, true, false},
        {true, true, true, true},
        {false, true, false, true},
        {false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "echo " << c.echo << " log " << c.log);
        // The previous row closed its log, so the file can go. A row with the log off then finds
        // no file, and one with it on finds only its own line.
        QFile::remove(dir.filePath("run.log"));
        setSwitches(c.echo, c.log);
        out.clear();
        IString name("zone");
        term.information("Model {} has {} elements.", name, 12);
        const auto shown = out.of(Kind::Information);
        ASSERT_EQ(shown.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(shown[0].text, "Model zone has 12 elements.");
        }
        // The whole file is compared, so a second line or another prefix counts as a mismatch. The
        // result is held against the flag, which lets one check serve the rows with and without a
        // log.
        EXPECT_EQ(logText() == "--- Model zone has 12 elements.\n", c.logged)
            << logText().toStdString();
        // With both off nothing is built: a pattern {fmt} rejects goes unnoticed.
        if (c.shown || c.logged) {
            // {fmt} knows no presentation type q for an integer, so it throws while the text is
            // being built. That makes the exception a sign of whether the text was built at all.
            EXPECT_THROW(term.information("{:q}", 1), fmt::format_error);
        } else {
            EXPECT_NO_THROW(term.information("{:q}", 1));
        }
        settings.closeLog();
    }
    // A rejected pattern sends and logs nothing.
    setSwitches(true, true);
    out.clear();
    EXPECT_THROW(term.information("{:q}", 1), fmt::format_error);
    EXPECT_THROW(term.warning(1, "{:q}", 1), fmt::format_error);
    EXPECT_TRUE(out.events.empty());
    // The log was reopened with Truncate just above, so an empty file shows that not even a prefix
    // was written: the text has to be complete before anything is sent.
    EXPECT_EQ(logText(), "");
}

TEST_F(TerminalTest, WarningsAlwaysArriveWithLevelLineAndSourceAndAreLogged)
{
    setSwitches(false, true);
    kernel.setCurrentInput(kelvor::InputLine("zone create", "/data/run.dat", 14, false, false));
    QString path = "/data/x.dat";
    // The longer form carries its own line and source, 3 and other.dat, and these win over the
    // current input's 14 and run.dat.
    term.warning(5, 3, IString("/data/other.dat"), "File {} not found.", path);
    double ratio = 0.25;
    term.warning(1, "Ratio {} is low.", ratio);
    term.warning(7, "%1 and {}", 1); // outside text would go in as an argument
    const auto w = out.of(Kind::Warning);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].text, "File /data/x.dat not found.");
    EXPECT_EQ(w[0].level, 5u);
    EXPECT_EQ(w[0].line, 3);
    EXPECT_EQ(w[0].source, "/data/other.dat");
    EXPECT_EQ(w[1].text, "Ratio 0.25 is low.");
    EXPECT_EQ(w[1].level, 1u);
    EXPECT_EQ(w[1].line, 14);
    EXPECT_EQ(w[1].source, "/data/run.dat");
    EXPECT_EQ(w[2].level, 7u);
    term.error("Unrecognized keyword \"qqq\".", 14, "/data/run.dat", false);
    // Lines appear in the order of the calls, +++ for a warning and *** for an error, without
    // level, line or source. In the third one %1 was replaced by 1 while {} stayed as plain text.
    EXPECT_EQ(logText(), "+++ File /data/x.dat not found.\n+++ Ratio 0.25 is low.\n"
                         "+++ 1 and {}\n*** Unrecognized keyword \"qqq\".\n");
    const auto e = out.of(Kind::Error);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].line, 14);
    // The last argument of error(), false here, is what the recorder keeps as value 0.
    EXPECT_EQ(e[0].value, 0);
    // No log: warnings still arrive, nothing is written.
    settings.closeLog();
    term.warning(1, "after");
    // The recorder was not cleared, so this is the three warnings from above plus the new one.
    EXPECT_EQ(out.of(Kind::Warning).size(), 4u);
    EXPECT_FALSE(logText().contains("after"));
}

TEST_F(TerminalTest, ParserMessagesCarryTheParsedLinesPosition)
{
    kernel.setCurrentInput(kelvor::InputLine("call", "Keyboard", 1, false, true));
    Parse onStack(new InputStack(&term));
    onStack.addTokens(kelvor::InputLine("table import", "/data/t.dat", 9, false, false));
    IString word("import");
    onStack.warning(3, "Keyword {} is obsolete.", word);
    onStack.information("Read {} points from {}.", uint64_t(4), QString("t.tab"));
    // A parser without a stack reports on the engine's terminal.
    Parse alone(kelvor::InputLine("x", "Command Line", 1, false, true));
    // No terminal is handed over here, so the message can only arrive through the global pointer
    // set in SetUp().
    alone.warning(1, "bare");
    const auto w = out.of(Kind::Warning);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].text, "Keyword import is obsolete.");
    EXPECT_EQ(w[0].level, 3u);
    EXPECT_EQ(w[0].line, 9);
    EXPECT_EQ(w[0].source, "/data/t.dat");
    EXPECT_EQ(w[1].source, "Command Line");
    const auto i = out.of(Kind::Information);
    // Echo is not switched on in this test; the entry is there because fresh settings have it on.
    ASSERT_EQ(i.size(), 1u);
    EXPECT_EQ(i[0].text, "Read 4 points from t.tab.");
}

TEST_F(TerminalTest, ProgressOpensReportsChangesClampedAndCloses)
{
    {
        // The title is passed on as it stands, %1 included. The first flag asks for an active
        // report; the second, false here, leaves the interrupt check to the setProgress() calls
        // instead of the end.
        Progress p(term, "Compressing File %1", true, false);
        // Repeats are judged on the raw value and the limits applied afterwards. The second 10 is
        // dropped, but 150 and 200 differ and so are both sent, each as 100. The first -5 goes out
        // as 0 and the second is dropped.
        for (int v : {0, 10, 10, 55, 150, 200, -5, -5})
            p.setProgress(v);
        // last() keeps the value as it was given, not the 0 that was sent.
        EXPECT_EQ(p.last(), -5);
    }
    const auto events = out.of(Kind::Progress);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().text, "Compressing File %1");
    // -1 opens the report and 101, sent when p goes out of scope, closes it; both lie outside the
    // 0 to 100 range of real progress.
    EXPECT_EQ(out.progressValues(), (std::vector<int>{-1, 0, 10, 55, 100, 100, 0, 101}));
    for (size_t k = 1; k < events.size(); ++k)
        EXPECT_TRUE(events[k].text.isEmpty());

    // Active asked for, but echo off: nothing at all, not even 101.
    out.clear();
    settings.setEcho(false);
    {
        // Echo is already off when the report is made, so it stays inactive despite the flag.
        Progress p(term, "Saving", true, false);
        p.setProgress(50);
        EXPECT_FALSE(p.active());
    }
    EXPECT_TRUE(out.events.empty());
}

TEST_F(TerminalTest, AnInterruptFromTheProgramUnwindsARunningOperation)
{
    int steps = 0;
    auto operation = [&] {
        Progress p(term, "Solving", true, false);
        for (int block = 0; block < 1000; ++block) {
            ++steps;
            // Blocks 0, 1 and 2 pass their checks. In block 3 the counter is already 4 when the
            // interrupt is set, and the setProgress() of that same block throws, so no fifth step
            // is counted.
            if (block == 3)
                host.interrupted = true;
            kelvor::pollservice::raiseAll();
            p.setProgress(10); // reported once; then each call runs the check
        }
    };
    EXPECT_THROW(operation(), kelvor::InterruptException);
    EXPECT_EQ(steps, 4);
    // The closing 101 comes from the destructor while the exception unwinds, so the program's
    // display is closed even after an interrupt.
    EXPECT_EQ(out.progressValues(), (std::vector<int>{-1, 10, 101}));

    // The same through an inactive report, which only checks.
    host.interrupted = true;
    settings.setEcho(false);
    out.clear();
    {
        Progress p(term, "quiet", true, false);
        // An operation must stay interruptible with echo off, so an inactive report still runs the
        // check although it sends nothing.
        EXPECT_THROW(p.setProgress(1), kelvor::InterruptException);
    }
    EXPECT_TRUE(out.events.empty());
}

TEST_F(TerminalTest, AReportThatPollsAtItsEndChecksOnceThere)
{
    host.interrupted = true;
    kelvor::pollservice::raiseAll();
    {
        Progress p(term, "Importing", true, true);
        p.setProgress(5);
        // Repeating a value is what ran the check in the previous test. With the last flag true it
        // must not, even though an interrupt is already waiting.
        EXPECT_NO_THROW(p.setProgress(5)); // no check during the report
        EXPECT_THROW(p.finish(), kelvor::InterruptException);
    }
    // Without finish() the destructor's check does not throw; the interrupt stays with the
    // kernel input for the running command's next check.
    {
        Progress p(term, "Importing", true, true);
        p.setProgress(5);
    }
    // A destructor is noexcept by default, so throwing there would end the process. This call
    // proves that the interrupt was kept and not swallowed.
    EXPECT_THROW(kernel.interruptCheck(), kelvor::InterruptException);
    // Each report has a single 101, so finish() and the destructor that follows it close the
    // report once between them.
    EXPECT_EQ(out.progressValues(), (std::vector<int>{-1, 5, 101, -1, 5, 101}));
}

TEST_F(TerminalTest, WaitNoticesPairAsTheirScopesNest)
{
    {
        WaitNotice outer(term, "Sending message...");
        // Scopes end in reverse order, so this notice closes before the outer one. Closing carries
        // value 0 and no text; the program can match it only by nesting.
        WaitNotice inner(term, "Connecting");
    }
    const auto w = out.of(Kind::WaitNotice);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0].value, 1);
    EXPECT_EQ(w[0].text, "Sending message...");
    EXPECT_EQ(w[1].text, "Connecting");
    EXPECT_EQ(w[2].value, 0);
    EXPECT_EQ(w[3].value, 0);
    EXPECT_TRUE(w[3].text.isEmpty());
}

TEST_F(TerminalTest, AStreamShowsTheShareOfItsTotalAndClosesBeforeItGoes)
{
    // The target is declared outside the block because the wrapper writes into it until its
    // destructor has run; the events are read only after that.
    shared::StreamBuffer target;
    {
        module::StreamProgressTerminal s(&target, 1000, term, "Saving file m.sav... please wait ");
        const std::string block(250, 'x');
        // Each block is 250 of the announced 1000 bytes, so the four writes report 25, 50, 75 and
        // 100, and the destructor adds the closing 101.
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(s.write(block.data(), block.size()), block.size());
    }
    EXPECT_EQ(target.size(), 1000u);
    const auto events = out.of(Kind::Progress);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().text, "Saving file m.sav... please wait ");
    EXPECT_EQ(out.progressValues(), (std::vector<int>{-1, 25, 50, 75, 100, 101}));
}

TEST_F(TerminalTest, TheFileWriteCheckAnswersHowToOpenOrNothing)
{
    using shared::IFile;
    const QString existing = dir.filePath("old.sav");
    {
        // The inner scope closes the file again, so the check meets an ordinary empty file that
        // nobody holds open.
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // An answer of NotSpecified means the file must not be written, and in this table it comes
    // together with one warning. With no open word, a new file is answered with Truncate.
    struct Case {
        QString path;
        IFile::OpenAction asked, answer;
        bool warns;
    } cases[] = {
        {dir.filePath("new.sav"), IFile::NotSpecified, IFile::Truncate, false},
        {dir.filePath("new.sav"), IFile::Append, IFile::Append, false},
        {existing, IFile::Truncate, IFile::Truncate, false},
        {existing, IFile::NewOnly, IFile::NotSpecified, true},
        {dir.path(), IFile::Truncate, IFile::NotSpecified, true},
        {dir.filePath("missing/new.sav"), IFile::Truncate, IFile::NotSpecified, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        out.clear();
        EXPECT_EQ(term.checkFileWrite(QFileInfo(c.path), c.asked), c.answer);
        EXPECT_EQ(out.of(Kind::Warning).size(), c.warns ? 1u : 0u);
    }
    // The form without an open action reduces the answer to yes or no. No interactive input line
    // has been set in this test.
    EXPECT_TRUE(term.checkFileWrite(QFileInfo(existing)));
    EXPECT_FALSE(term.checkFileWrite(QFileInfo(dir.path())));
}

TEST_F(TerminalTest, AnExistingFileIsAskedAboutOnlyAtAnInteractiveSourceWithoutAnOpenWord)
{
    using shared::IFile;
    const QString existing = dir.filePath("old.his");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Rows that must not prompt mostly hold the reply 2, no. If a prompt did slip in, "typed,
    // truncate" would turn into NotSpecified and fail on the answer as well as on the prompt
    // count.
    struct Case {
        const char* name;
        QString path;
        bool interactive;
        IFile::OpenAction asked;
        uint32_t reply; // the user's choice: 1 yes, 2 no
        IFile::OpenAction answer;
        bool prompted;
    } cases[] = {
        {"typed, yes", existing, true, IFile::NotSpecified, 1, IFile::Truncate, true},
        {"typed, no", existing, true, IFile::NotSpecified, 2, IFile::NotSpecified, true},
        // "truncate" or "overwrite" typed is the answer already.
        {"typed, truncate", existing, true, IFile::Truncate, 2, IFile::Truncate, false},
        {"typed, append", existing, true, IFile::Append, 2, IFile::Append, false},
        {"typed, new file", dir.filePath("new.his"), true, IFile::NotSpecified, 2,
         IFile::Truncate, false},
        {"data file", existing, false, IFile::NotSpecified, 2, IFile::Truncate, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument marks the line as interactive. The source name is test.dat in each
        // row, so the flag and not the name has to decide.
        kernel.setCurrentInput(kelvor::InputLine("history export 1 file old", "test.dat", 3,
                                                 false, c.interactive));
        host.answer = c.reply;
        host.prompts.clear();
        EXPECT_EQ(term.checkFileWrite(QFileInfo(c.path), c.asked), c.answer);
        // This has to be an assertion, since front() below needs at least one prompt.
        ASSERT_EQ(host.prompts.size(), c.prompted ? 1 : 0);
        if (c.prompted) {
            EXPECT_EQ(host.prompts.front(), "File \"" + existing + "\" exists. Overwrite it?");
        }
    }
    // The yes-or-no form (a save, which has no open word) asks as well.
    kernel.setCurrentInput(kelvor::InputLine("model save old", "test.dat", 3, false, true));
    host.answer = 2;
    host.prompts.clear();
    EXPECT_FALSE(term.checkFileWrite(QFileInfo(existing)));
    EXPECT_EQ(host.prompts.size(), 1u);
}

TEST_F(TerminalTest, TheConsoleLogOpensAppendsAndCloses)
{
    // The name comes from the settings, where SetUp() stored it; only the way of opening is given
    // here.
    term.setConsoleLog(true, shared::IFile::Truncate, false);
    EXPECT_TRUE(settings.getLog());
    term.information("one");
    // The last flag asks for a closing message. It is written while the log is still open, so it
    // becomes the second line of the file; the later close passes false and leaves no such line.
    term.setConsoleLog(false, shared::IFile::NotSpecified, true);
    EXPECT_FALSE(settings.getLog());
    // Append keeps the first two lines; Truncate would leave only "two".
    term.setConsoleLog(true, shared::IFile::Append, false);
    term.information("two");
    term.setConsoleLog(false, shared::IFile::NotSpecified, false);
    EXPECT_EQ(logText(),
              "--- one\n--- Log file " + dir.filePath("run.log") + " closed.\n--- two\n");
    // Opening without a name, or where nothing can be written, fails and leaves it closed.
    settings.setLogFileName(QString(), shared::IFile::Append);
    EXPECT_THROW(term.setConsoleLog(true, shared::IFile::Append, false), Exception);
    settings.setLogFileName(dir.filePath("missing/run.log"), shared::IFile::Append);
    EXPECT_THROW(term.setConsoleLog(true, shared::IFile::Append, false), Exception);
    // Neither failed attempt may leave the settings claiming that a log is open.
    EXPECT_FALSE(settings.getLog());
}

TEST_F(TerminalTest, TextWrittenToTheTerminalReachesTheProgramsTextOutput)
{
    // A bool goes out as the word true and numbers as plain digits.
    term << "Name " << 12 << " " << true << "\n";
    {
        kelvor::Pagination page(term, "Zones");
        // The header is declared after the page and so destroyed first, which gives "header off"
        // before "page off".
        kelvor::Header header(term);
    }
    EXPECT_EQ(out.textOutput.text, "Name 12 true\n");
    EXPECT_EQ(out.textOutput.calls,
              QStringList({"page on Zones", "header on", "header off", "page off"}));
    EXPECT_EQ(Terminal::instance()->getITextOutput(), &out.textOutput);
}

// Commands write their listings into their parser, whose output goes to the terminal: the
// pages and header marks arrive as well as the text.
TEST_F(TerminalTest, ListingsWrittenThroughTheParserReachTheProgramsTextOutput)
{
    kelvorxd::Parse parse;
    parse.setTarget(&term);
    parse.endPagination(); // no page open: nothing
    {
        // Pages may nest. The inner scope ends the header before Faces opens, and the two pages
        // then close in reverse order, each with its own "page off".
        kelvor::Pagination outer(parse, "Zones");
        {
            kelvor::Header header(parse);
            parse << "ID\n";
        }
        kelvor::Pagination inner(parse, "Faces");
        parse << "1\n";
    }
    EXPECT_EQ(out.textOutput.text, "ID\n1\n");
    EXPECT_EQ(out.textOutput.calls, QStringList({"page on Zones", "header on", "header off",
                                                 "page on Faces", "page off", "page off"}));
    // The parser's pages must be balanced on the terminal too; one missed close would leave it
    // paginated.
    EXPECT_FALSE(term.paginated());
}

// A plain test without the fixture, so no kernel, settings or recorder is set up; the calls have
// to cope with null pointers and fall back to defaults.
TEST(TerminalAlone, WithoutKernelSettingsOrOutputNothingFails)
{
    Terminal term(nullptr, nullptr, nullptr);
    term.information("shown {}", 1);
    term.warning(1, "warned");
    term.error("failed", 1, "x", true);
    term.progress(-1, "t");
    // With nobody to ask, the prompt returns at once with 1, the number used for yes in the
    // overwrite cases.
    EXPECT_EQ(term.prompt("Overwrite?", "Yes,No", "yn", 1, 2), 1u);
    // All 3 bytes are reported as written although there is no text output, so a caller that
    // compares the count sees no failed write.
    EXPECT_EQ(term.write("abc", 3), 3u);
    EXPECT_TRUE(Terminal::echoOn());
    EXPECT_FALSE(Terminal::logOn());
    EXPECT_EQ(Terminal::currentLine(), 0);
}

} // namespace
} // namespace kelvorxd
