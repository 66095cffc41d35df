// The console's lists, offscreen, in the test main window with the real kernel output object:
// lists held back and printed when they end, moved into a Listing tab when they grow past the
// line limit, paged with the press-any-key pause, and a Listing tab closed while its list runs.
#include "guilib/src/terminalpage.h"

#include "guihost/src/testmainwindow.h"

#include "guilib/src/kelvorapplication.h"
#include "guilib/src/printoutput.h"
#include "guilib/src/printpage.h"
#include "guilib/src/prompt.h"
#include "guilib/src/textoutput.h"
#include "guiengine/src/guikerneloutput.h"
#include "guiengine/src/guiprogram.h"
#include "shared/src/settings.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QTabWidget>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace {

// One step of the list protocol, as the kernel output object signals it.
struct Step {
    enum Kind { On, Off, Record, EndRecord, Out } kind;
    QString text;
};

Step on(const char* name) { return {Step::On, QString::fromLatin1(name)}; }
Step off() { return {Step::Off, {}}; }
Step record() { return {Step::Record, {}}; }
Step endRecord() { return {Step::EndRecord, {}}; }
Step out(const QString& text) { return {Step::Out, text}; }

// Lines "<prefix>1\n" .. "<prefix>n\n", one step each.
std::vector<Step> lines(const char* prefix, int n)
{
    std::vector<Step> steps;
    for (int i = 1; i <= n; ++i)
        steps.push_back(out(QStringLiteral("%1%2\n").arg(QLatin1String(prefix)).arg(i)));
    return steps;
}

// The same lines as one text, without the last line end (the view holds it back).
QString joined(const char* prefix, int from, int to)
{
    QStringList l;
    for (int i = from; i <= to; ++i)
        l << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i);
    return l.join(QLatin1Char('\n'));
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void play(const Step& s)
{
    GuiKernelOutput* o = GuiKernelOutput::global_;
    switch (s.kind) {
    case Step::On:
        Q_EMIT o->localPaginationOnSignal(s.text);
        break;
    case Step::Off:
        Q_EMIT o->localPaginationOffSignal();
        break;
    case Step::Record:
        Q_EMIT o->recordHeaderSignal(true);
        break;
    case Step::EndRecord:
        Q_EMIT o->recordHeaderSignal(false);
        break;
    case Step::Out:
        Q_EMIT o->outputSignal(s.text);
        break;
    }
}

// The text of a Listing page: header, then body, as plain text.
QString tabHeader(const PrintPage* page)
{
    return page->target()->header()->toPlainText();
}

QString tabBody(PrintPage* page)
{
    page->synchronize();
    return page->target()->body()->toPlainText();
}

class ConsoleListsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("consolelists_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        QSettings(QSettings::UserScope,
                  QString::fromStdString(shared::Settings::globalOrganization()),
                  QString::fromStdString(shared::Settings::globalApplication()))
            .remove(QString());
        window_ = std::make_unique<TestMainWindow>();
        page_ = new TerminalPage(true);
        window_->addPage(page_);
        page_->setLineLimit(30);
    }
    void TearDown() override
    {
        if (GuiKernelOutput::global_->isHeld())
            GuiKernelOutput::global_->release();
        window_.reset();
        qDeleteAll(PrintPage::getList());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString console() const
    {
        page_->getTextOutput()->flush();
        return page_->getTextOutput()->toPlainText();
    }
    QTabWidget* tabs() const { return window_->findChild<QTabWidget*>(QStringLiteral("ConsoleTabs")); }
    void press(Qt::Key key) { QTest::keyClick(page_->getPrompt()->lineEdit(), key); }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    std::unique_ptr<TestMainWindow> window_;
    TerminalPage* page_ = nullptr;
};

TEST_F(ConsoleListsTest, MovedListsStayInTheConsoleUntilTheyOutgrowTheLimit)
{
    const auto header = std::vector<Step>{record(), out(QStringLiteral("ID x\n")), endRecord()};
    std::vector<Step> fiveLineRecords{on("zones")};
    for (int r = 1; r <= 10; ++r)
        fiveLineRecords = fiveLineRecords + header +
                          lines(QStringLiteral("r%1-").arg(r).toLatin1().constData(), 5);
    QString tenRecords;
    for (int r = 1; r <= 10; ++r)
        tenRecords += QStringLiteral("ID x\n") +
                      joined(QStringLiteral("r%1-").arg(r).toLatin1().constData(), 1, 5) +
                      (r < 10 ? QStringLiteral("\n") : QString());

    const struct {
        const char* name;
        int limit;
        std::vector<Step> steps; // the list without its end
        QString consoleBeforeEnd;
        QString consoleAfterEnd;
        const char* tabHeader; // null: no Listing tab
        QString tabBody;
    } cases[] = {
        {"a short list shows when it ends, header first", 30,
         std::vector<Step>{on("zones")} + header + lines("l", 10), "",
         QStringLiteral("ID x\n") + joined("l", 1, 10), nullptr, {}},
        {"the 31st line moves header and lines into a tab", 30,
         std::vector<Step>{on("zones")} + header + lines("l", 40), "", "", "ID x",
         joined("l", 1, 40) + QLatin1Char('\n')},
        {"five-line records print as the next starts", 30, fiveLineRecords,
         tenRecords.left(tenRecords.lastIndexOf(QLatin1String("ID x"))).chopped(1), tenRecords,
         nullptr, {}},
        {"a piece with three line feeds counts three lines", 3,
         {on("zones"), out(QStringLiteral("a\nb\nc\n")), out(QStringLiteral("d\n"))}, "", "",
         "", QStringLiteral("a\nb\nc\nd\n")},
        {"three line feeds alone stay within a limit of three", 3,
         {on("zones"), out(QStringLiteral("a\nb\nc\n"))}, "", QStringLiteral("a\nb\nc"),
         nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        page_->setLineLimit(c.limit);
        const int tabsBefore = tabs()->count();
        for (const Step& s : c.steps)
            play(s);
        EXPECT_EQ(console(), c.consoleBeforeEnd);
        play(off());
        EXPECT_EQ(console(), c.consoleAfterEnd);
        EXPECT_EQ(page_->getOutputMode(), TerminalPage::Normal);
        if (!c.tabHeader) {
            EXPECT_TRUE(PrintPage::getList().isEmpty());
            EXPECT_EQ(tabs()->count(), tabsBefore);
        } else {
            ASSERT_EQ(PrintPage::getList().size(), 1);
            PrintPage* tab = PrintPage::getList().first();
            EXPECT_EQ(tab->getPageTitle(), QStringLiteral("List zones"));
            EXPECT_EQ(tabHeader(tab), QString::fromLatin1(c.tabHeader));
            EXPECT_EQ(tabBody(tab), c.tabBody);
            // Docked beside the console, in front.
            EXPECT_EQ(tabs()->count(), tabsBefore + 1);
            EXPECT_EQ(tabs()->indexOf(tab->getDock()), tabs()->indexOf(page_->getDock()) + 1);
            EXPECT_EQ(tabs()->currentWidget(), tab->getDock());
        }
        TearDown();
    }
}

TEST_F(ConsoleListsTest, LaterRecordsOfAMovedListKeepTheirHeaderAndAClosedTabIsReplaced)
{
    page_->setLineLimit(3);
    for (const Step& s : std::vector<Step>{on("gp"), record(), out(QStringLiteral("A\n")),
                                           endRecord()} + lines("a", 4))
        play(s);
    ASSERT_EQ(PrintPage::getList().size(), 1);
    QPointer<PrintPage> first = PrintPage::getList().first();
    EXPECT_EQ(tabHeader(first), QStringLiteral("A"));

    // The next record's header shows above the tab's text once it is complete.
    for (const Step& s : std::vector<Step>{record(), out(QStringLiteral("B\n")), endRecord()} +
                             lines("b", 2))
        play(s);
    EXPECT_EQ(tabHeader(first), QStringLiteral("B"));
    EXPECT_EQ(tabBody(first), joined("a", 1, 4) + QLatin1Char('\n') + joined("b", 1, 2) +
                                  QLatin1Char('\n'));

    // The user closes the tab mid-list: the rest of that record is dropped.
    first->close();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(page_->getPrintPage(), nullptr);
    for (const Step& s : lines("lost", 3))
        play(s);
    EXPECT_TRUE(PrintPage::getList().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A record header opens a fresh tab for the rest of the list.
    for (const Step& s : std::vector<Step>{record(), out(QStringLiteral("C\n")), endRecord()} +
                             lines("c", 2) + std::vector<Step>{off()})
        play(s);
    ASSERT_EQ(PrintPage::getList().size(), 1);
    PrintPage* second = PrintPage::getList().first();
    EXPECT_EQ(second->getPageTitle(), QStringLiteral("List gp"));
    EXPECT_EQ(tabHeader(second), QStringLiteral("C"));
    EXPECT_EQ(tabBody(second), joined("c", 1, 2) + QLatin1Char('\n'));
    EXPECT_EQ(console(), QString());
}

TEST_F(ConsoleListsTest, PagedListsPauseAfterEveryFullPage)
{
    const QString pause = QStringLiteral("  --- Press any key to continue (ESC to abort) ---");
    const QString blank(50, QLatin1Char(' '));
    page_->setMoveLists(false);
    GuiKernelOutput* output = GuiKernelOutput::global_;

    play(on("zones"));
    EXPECT_EQ(page_->getOutputMode(), TerminalPage::PaginationDirect);
    for (const Step& s : lines("l", 29))
        play(s);
    EXPECT_FALSE(page_->isPaused());
    // The line that brings the count to the limit is followed by the pause on its own line.
    play(out(QStringLiteral("l30\n")));
    EXPECT_TRUE(page_->isPaused());
    EXPECT_TRUE(output->isHeld());
    EXPECT_EQ(console(), joined("l", 1, 30) + QLatin1Char('\n') + pause);

    // Any key blanks the pause line and lets the engine go on.
    press(Qt::Key_Space);
    EXPECT_FALSE(page_->isPaused());
    EXPECT_FALSE(output->isHeld());
    EXPECT_EQ(page_->getPrompt()->lineEdit()->text(), QString()); // the key was not typed
    EXPECT_EQ(console(), joined("l", 1, 30) + QLatin1Char('\n') + blank);

    // The next page is counted from zero: 30 further lines, not one.
    for (int i = 31; i <= 59; ++i)
        play(out(QStringLiteral("l%1\n").arg(i)));
    EXPECT_FALSE(page_->isPaused());
    EXPECT_TRUE(console().endsWith(QStringLiteral("l59")));
    EXPECT_EQ(console().count(QStringLiteral("l31")), 1);
    EXPECT_TRUE(console().contains(QLatin1Char('\n') + QStringLiteral("l31")))
        << "the blanked line is overwritten from its start";
    play(out(QStringLiteral("l60\n")));
    EXPECT_TRUE(page_->isPaused());
    press(Qt::Key_Return);

    // A piece that fills a page in its middle: the rest waits for the key.
    play(out(QStringLiteral("m1\n")));
    QString piece;
    for (int i = 2; i <= 35; ++i)
        piece += QStringLiteral("m%1\n").arg(i);
    play(out(piece));
    EXPECT_TRUE(page_->isPaused());
    EXPECT_TRUE(console().endsWith(QStringLiteral("m30\n") + pause));
    EXPECT_FALSE(console().contains(QStringLiteral("m31")));
    press(Qt::Key_A);
    EXPECT_FALSE(page_->isPaused());
    EXPECT_TRUE(console().endsWith(QStringLiteral("m35")));

    play(off());
    EXPECT_EQ(page_->getOutputMode(), TerminalPage::Normal);
    EXPECT_TRUE(PrintPage::getList().isEmpty());
}

TEST_F(ConsoleListsTest, WhilePausedTheEngineWaitsAndTheEventLoopRuns)
{
    page_->setMoveLists(false);
    page_->setLineLimit(2);
    GuiKernelOutput* output = GuiKernelOutput::global_;
    output->setLocalPaginationOn(QStringLiteral("zones"));
    output->output(QStringLiteral("a\n"));
    output->output(QStringLiteral("b\n"));
    ASSERT_TRUE(page_->isPaused());

    // The engine's next line waits in the held output call until a key comes; a timer of the
    // event loop presses it.
    bool pressedWhileWaiting = false;
    QTimer::singleShot(30, [&] {
        pressedWhileWaiting = page_->isPaused();
        press(Qt::Key_Space);
    });
    QElapsedTimer clock;
    clock.start();
    output->output(QStringLiteral("c\n"));
    EXPECT_TRUE(pressedWhileWaiting);
    EXPECT_GE(clock.elapsed(), 25);
    // The line after the pause is written over the blanked pause line.
    EXPECT_TRUE(console().startsWith(QStringLiteral("a\nb\nc ")));
    output->setLocalPaginationOff();
}

TEST_F(ConsoleListsTest, EscapeAtThePauseInterruptsTheRunningCommandAtOnce)
{
    page_->setMoveLists(false);
    page_->setLineLimit(2);
    GuiProgram* program = ProgramAccess::instance();
    ASSERT_TRUE(program);
    program->setProcessing(true);
    play(on("zones"));
    play(out(QStringLiteral("a\nb\nrest\n")));
    ASSERT_TRUE(page_->isPaused());
    press(Qt::Key_Escape);
    EXPECT_TRUE(program->hasBeenInterrupted());
    EXPECT_FALSE(page_->isPaused());
    EXPECT_FALSE(GuiKernelOutput::global_->isHeld());
    EXPECT_FALSE(console().contains(QStringLiteral("rest")));
    program->commandEnded();
    program->setProcessing(false);
    play(off());
}

TEST_F(ConsoleListsTest, APausedConsoleThatGoesLetsTheEngineGoOn)
{
    page_->setMoveLists(false);
    page_->setLineLimit(1);
    play(on("zones"));
    play(out(QStringLiteral("a\n")));
    ASSERT_TRUE(GuiKernelOutput::global_->isHeld());
    window_.reset();
    EXPECT_FALSE(GuiKernelOutput::global_->isHeld());
}

TEST_F(ConsoleListsTest, TheLineLimitFollowsTheVisibleRowsUnclamped)
{
    const struct {
        int rows;
        int limit;
    } cases[] = {{150, 150}, {12, 12}, {1, 1}};
    for (const auto& c : cases) {
        page_->setVisibleRows(c.rows);
        EXPECT_EQ(page_->getLineLimit(), c.limit) << c.rows;
    }
    // A real resize tells the page how many rows fit.
    window_->resize(800, 3000);
    window_->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(page_->getLineLimit(), page_->getTextOutput()->getLinesVisible());
    EXPECT_GT(page_->getLineLimit(), 100);
}

} // namespace
