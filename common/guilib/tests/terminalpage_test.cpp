// The console page, offscreen, docked in the test main window and driven through the real
// program-side kernel objects: warnings and errors with their switches, the warning dialog, the
// automatic-test log, the project block, the settings, the title and the status-bar hint.
#include "guilib/src/terminalpage.h"

#include "guihost/src/testmainwindow.h"

#include "guilib/src/guikernel.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/prompt.h"
#include "guilib/src/textoutput.h"
#include "guilib/src/warningdialog.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guikerneloutput.h"
#include "guiengine/src/guisettings.h"
#include "module/src/kernelsettings.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "shared/src/returncode.h"
#include "shared/src/settings.h"
#include "shared/src/stream.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTableWidget>

#include "guilib/tests/boxanswers.h"
#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>

using namespace kelvorxd;
using namespace kelvorxd::test;
using kelvor::Archive2;
using kelvor::Label;

// The helpers have names of their own, apart from the other tests of this folder that a
// unit compiles with this source.
namespace terminalpage_test {
namespace {

// Opens the user-scope store under the names from shared::Settings and enters the Terminal group,
// so callers use bare keys such as WarningLevel. Each call gives a new object that the caller
// owns. QSettings objects on one store in one process see each other's changes at once, so a value
// set through a temporary is there for the page made next.
std::unique_ptr<QSettings> terminalGroup()
{
    auto s = std::make_unique<QSettings>(
        QSettings::UserScope, QString::fromStdString(shared::Settings::globalOrganization()),
        QString::fromStdString(shared::Settings::globalApplication()));
    s->beginGroup(QStringLiteral("Terminal"));
    return s;
}

// The view is flushed first so that text still buffered counts. Splitting an empty text gives one
// empty string, so an empty view yields "", which is what the "warnings off" case expects. Text
// that ends in a newline would also yield "".
QString lastLine(const TerminalPage& page)
{
    page.getTextOutput()->flush();
    const QStringList lines = page.getTextOutput()->toPlainText().split('\n');
    return lines.isEmpty() ? QString() : lines.last();
}

// Error boxes carry this suffix after the application title; the data file stack box further down
// uses the plain title.
QString errorBoxTitle()
{
    return kelvor::Application::getDialogTitle() + QStringLiteral(" Command Processing Error");
}

// One application serves the whole suite, while each test makes its own window and page. The
// global objects and the stored settings outlive a test, so SetUp and TearDown put them back by
// hand.
class TerminalPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("terminalpage_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        // Removing the empty key deletes everything in the current group. A page writes its
        // settings when it is destroyed, so without this the options of one test would be the
        // starting values of the next.
        terminalGroup()->remove(QString());
        kelvor::Application::autoTestLogFileName_.clear();
        GuiKernelInput::global_->setAutoTestMode(false);
    }
    void TearDown() override
    {
        // The window goes first and takes the page with it. Objects given to deleteLater() wait
        // for an event loop, and none runs here, so their deferred deletions are sent explicitly.
        window_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GuiKernelInput::global_->setAutoTestMode(false);
    }
    // The page, made after the settings a case wants, docked in a fresh test main window.
    TerminalPage* makePage()
    {
        // The new window is built before the assignment destroys the old one. A test that wants
        // the old page's settings stored before the new page reads them must therefore reset
        // window_ itself first.
        window_ = std::make_unique<TestMainWindow>();
        page_ = new TerminalPage(true);
        window_->addPage(page_);
        return page_;
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    std::unique_ptr<TestMainWindow> window_;
    // Not owned by the fixture. The page is destroyed with window_, so this pointer must not be
    // used after window_.reset() until makePage() has run again.
    TerminalPage* page_ = nullptr;
};

// The messages are sent through the global kernel output, not to the page's slots, so each row
// also covers the connection between the two. A row states what must be stored beforehand, what is
// sent and everything that may be seen afterwards.
TEST_F(TerminalPageTest, WarningsAndErrorsFollowTheirSwitches)
{
    enum Kind { Warning, Error };
    const struct {
        const char* name;
        QVariantMap settings;
        Kind kind;
        // A warning enters the list only if its level is greater than WarningLevel. With nothing
        // stored, level 1 is listed and level 0 is not; with WarningLevel 2, level 2 is still left
        // out. The line in the view does not depend on the level.
        uint level;
        // With true the error is still printed with its "*** " prefix, but neither a box nor
        // errorOccurred follows.
        bool expected;
        const char* line;  // the last line of the view
        int rows;          // rows in the warning dialog (-1: no dialog)
        int boxes;         // error boxes shown
        int signalled;     // errorOccurred emitted
    } cases[] = {
        {"warning above the level", {}, Warning, 1, false, "+++ w", 1, 0, 0},
        {"warning at the level", {}, Warning, 0, false, "+++ w", -1, 0, 0},
        {"warning at a raised level", {{"WarningLevel", 2u}}, Warning, 2, false, "+++ w", -1, 0,
         0},
        {"warnings off", {{"WarningOn", false}, {"WarningDialog", true}}, Warning, 5, false, "",
         -1, 0, 0},
        {"warning list off", {{"WarningDialog", false}}, Warning, 5, false, "+++ w", -1, 0, 0},
        {"unexpected error", {}, Error, 0, false, "*** e", -1, 1, 1},
        {"error box off", {{"ErrorDialog", false}}, Error, 0, false, "*** e", -1, 0, 0},
        {"expected error", {}, Error, 0, true, "*** e", -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture runs SetUp and TearDown once for a test, not for a row, so they are called
        // by hand here. This wipes what the previous row's page stored on its destruction before
        // the settings of this row are written.
        SetUp();
        for (auto it = c.settings.cbegin(); it != c.settings.cend(); ++it)
            terminalGroup()->setValue(it.key(), it.value());
        TerminalPage* page = makePage();
        QSignalSpy pageErrors(page, &TerminalPage::errorOccurred);
        QSignalSpy inputErrors(GuiKernelInput::global_, &GuiKernelInput::errorOccurred);
        // Must be alive before the message is sent, because the titles and texts checked below are
        // collected while it exists.
        BoxCloser boxes;
        GuiKernelOutput* output = GuiKernelOutput::global_;
        if (c.kind == Warning)
            output->warning(QStringLiteral("w"), c.level, 3, QStringLiteral("a.dat"));
        else
            output->error(QStringLiteral("e"), 3, QStringLiteral("a.dat"), c.expected);

        EXPECT_EQ(lastLine(*page), QString::fromLatin1(c.line));
        WarningDialog* dialog = page->getWarningDialogBox();
        // The value -1 tells a dialog that was never made from one that exists with no rows.
        EXPECT_EQ(dialog ? dialog->rowCount() : -1, c.rows);
        if (dialog && c.rows > 0) {
            const QTableWidget* t = dialog->table();
            // The columns are text, level, file and line, whereas warning() takes the line before
            // the file.
            EXPECT_EQ((QStringList{t->item(0, 0)->text(), t->item(0, 1)->text(),
                                   t->item(0, 2)->text(), t->item(0, 3)->text()}),
                      (QStringList{"w", QString::number(c.level), "a.dat", "3"}));
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(dialog->windowTitle().endsWith(QLatin1String(" : List of Warnings")));
        }
        EXPECT_EQ(boxes.titles_.size(), c.boxes);
        // first() needs a non-empty list, so titles and texts are looked at only in rows that
        // expect a box.
        if (c.boxes) {
            EXPECT_EQ(boxes.titles_.first(), errorBoxTitle());
            EXPECT_EQ(boxes.texts_.first(), QStringLiteral("e"));
        }
        EXPECT_EQ(pageErrors.size(), c.signalled);
        // The kernel input object hears of the errors the user was shown.
        EXPECT_EQ(inputErrors.size(), c.signalled);
        // Destroys this row's page before the next one is made. The fixture's own TearDown runs
        // once more after the loop and then finds window_ already empty.
        TearDown();
    }
}

// Follows one dialog from the first warning to its closing, so the steps build on each other: the
// row counts and switch states checked later depend on what came before.
TEST_F(TerminalPageTest, WarningDialogListsSelectsAndTurnsBothBoxesOff)
{
    TerminalPage* page = makePage();
    QSignalSpy selected(page, &TerminalPage::warningSelected);
    page->onWarning(QStringLiteral("first"), 1, 3, QStringLiteral("a.dat"));
    page->onWarning(QStringLiteral("second"), 4, 17, QStringLiteral("/p/b.dat"));
    WarningDialog* dialog = page->getWarningDialogBox();
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->rowCount(), 2);

    // A double-click asks for the row's source at its line.
    Q_EMIT dialog->table()->cellDoubleClicked(1, 0);
    ASSERT_EQ(selected.size(), 1);
    // The signal carries the line first and the file second. Row 1 is the second warning, hence 17
    // and /p/b.dat.
    EXPECT_EQ(selected.at(0).at(0).toInt(), 17);
    EXPECT_EQ(selected.at(0).at(1).toString(), QStringLiteral("/p/b.dat"));

    // "Don't show again" turns the warning list and the error box off, unticking both on.
    EXPECT_EQ(dialog->dontShowCheck()->text(), WarningDialog::dontShowText());
    dialog->dontShowCheck()->setChecked(true);
    EXPECT_FALSE(page->getWarningDialog());
    EXPECT_FALSE(page->getErrorDialog());
    // Level 9 would pass the level test, so the count staying at 2 shows that the switch alone
    // keeps the warning out, although the dialog still exists.
    page->onWarning(QStringLiteral("third"), 9, 1, QStringLiteral("a.dat"));
    EXPECT_EQ(dialog->rowCount(), 2);
    dialog->dontShowCheck()->setChecked(false);
    EXPECT_TRUE(page->getWarningDialog());
    EXPECT_TRUE(page->getErrorDialog());

    // The list stops growing once it holds more than its limit.
    for (int i = 0; i < WarningDialog::rowLimit + 50; ++i)
        dialog->addWarning(QStringLiteral("many"), 1, i, QStringLiteral("a.dat"));
    // The limit is compared before a row is added, so one row more than the limit fits. The list
    // starts with 2 rows and is offered rowLimit + 50 more; it stops at rowLimit + 1 and the last
    // 51 are dropped.
    EXPECT_EQ(dialog->rowCount(), WarningDialog::rowLimit + 1);
    dialog->clearButton()->click();
    EXPECT_EQ(dialog->rowCount(), 0);

    // Closed, the dialog goes; the next warning opens a new one.
    QPointer<WarningDialog> closed = dialog;
    // The page forgets the dialog at once, but the object itself lives until its deferred deletion
    // is delivered. That is why the page's pointer is checked before the events are sent and the
    // guarded pointer after.
    dialog->closeButton()->click();
    EXPECT_EQ(page->getWarningDialogBox(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    page->onWarning(QStringLiteral("again"), 1, 1, QStringLiteral("a.dat"));
    ASSERT_TRUE(page->getWarningDialogBox());
    // A single row shows that the new dialog takes over nothing from the closed one.
    EXPECT_EQ(page->getWarningDialogBox()->rowCount(), 1);
}

TEST_F(TerminalPageTest, AutomaticTestErrorIsLoggedAndEndsTheProgramWith255)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("auto.log"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Earlier content lets the final comparison show that the log is appended to and not
        // overwritten.
        f.write("earlier\r\n");
    }
    // The child shares this process's memory up to the fork, so it knows the path.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // The "threadsafe" style would start the program again and run this test anew in the child,
    // with another temporary directory, so the log would be written where the parent does not
    // look. The former style is put back afterwards because the flag is global.
    GTEST_FLAG_SET(death_test_style, "fast");
    // In the child the error is written to the log and a return code is recorded. exitCode(0) then
    // yields 255 in place of the 0 handed to it, and that becomes the exit status the parent
    // checks. The quotes, the dash and the umlaut in the message test the encoding of the log.
    EXPECT_EXIT(
        {
            kelvor::Application::autoTestLogFileName_ = path;
            GuiKernelInput::global_->setAutoTestMode(true);
            makePage();
            GuiKernelOutput::global_->error(QStringLiteral("Bad keyword \"qqq\" — ü."), 3,
                                            QStringLiteral("x.dat"), false);
            // As the program's main() ends once the event loop has returned.
            std::_Exit(kelvor::system::exitCode(0));
        },
        ::testing::ExitedWithCode(255), "");
    GTEST_FLAG_SET(death_test_style, style);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // An entry is a blank line, a rule, the title with " Error: " and the message in UTF-8, with
    // CRLF at each line end. Both files are opened without the Text flag, so the comparison is
    // byte for byte.
    const QByteArray expected = "earlier\r\n\r\n------------------\r\n" +
                                kelvor::Application::getDialogTitle().toUtf8() +
                                " Error: \r\n" +
                                QStringLiteral("Bad keyword \"qqq\" — ü.").toUtf8() + "\r\n";
    EXPECT_EQ(f.readAll(), expected);
}

TEST_F(TerminalPageTest, AutomaticTestErrorWithoutALogIsShownAndTheProgramGoesOn)
{
    QTemporaryDir dir;
    // The folders no/such do not exist, so the log cannot be opened and the page has to fall back
    // to the box.
    kelvor::Application::autoTestLogFileName_ = dir.filePath(QStringLiteral("no/such/auto.log"));
    // The box shows even with the error box switched off: the error must not go unseen.
    terminalGroup()->setValue(QStringLiteral("ErrorDialog"), false);
    GuiKernelInput::global_->setAutoTestMode(true);
    TerminalPage* page = makePage();
    QSignalSpy errors(page, &TerminalPage::errorOccurred);
    BoxCloser boxes;
    page->onError(QStringLiteral("e"), 1, QStringLiteral("x.dat"), false);
    EXPECT_EQ(boxes.titles_, QStringList{errorBoxTitle()});
    // Compare the "error box off" row of the first test: there the same setting gives no signal,
    // while here the box is shown after all and the signal goes with it.
    EXPECT_EQ(errors.size(), 1);
    // No return code is set, so the program would not end. The 255 of the preceding test was
    // recorded only in the forked child and never reached this process.
    EXPECT_FALSE(kelvor::system::hasReturnCode());
    // An expected error is only printed, in automatic-test mode too.
    page->onError(QStringLiteral("x"), 1, QStringLiteral("x.dat"), true);
    EXPECT_EQ(lastLine(*page), QStringLiteral("*** x"));
    EXPECT_EQ(errors.size(), 1);
}

// The project block as another program version may have written it.
struct TerminalBlock {
    bool moveLists;
    int32_t lineLimit;
    // Colour is a label the page does not write, placed between two that it reads. LineLimit
    // coming back correctly shows that an unknown label is skipped together with its value.
    void save(Archive2& a) const
    {
        a.save("MoveLists", moveLists);
        a.save("Colour", QStringLiteral("blue"));
        a.save("LineLimit", lineLimit);
    }
};

// Writes the object under the label Terminal into a Text project archive and returns the bytes. T
// needs a const save(Archive2&), which lets the hand-made block and the page itself take the same
// path. The bytes are taken only after cleanup() has finished the archive.
template <typename T>
std::string saveTerminal(const T& object)
{
    shared::StreamBuffer buffer;
    Archive2 a(buffer, Archive2::State::Save, Archive2::Text, Archive2::Project);
    a.init();
    a.saveObj("Terminal", object);
    a.cleanup();
    return buffer.data();
}

// Counterpart of saveTerminal(): the object's label must be read before its content. A failing
// ASSERT leaves this helper only, so the calling test runs on with the page unchanged.
void restoreTerminal(const std::string& bytes, TerminalPage& page)
{
    shared::StreamBuffer buffer(bytes);
    Archive2 a(buffer, Archive2::State::Restore, Archive2::Text, Archive2::Project);
    a.init();
    ASSERT_EQ(a.restoreLabel(), Label("Terminal").encode_);
    a.restoreObj(page);
    a.cleanup();
}

// The line limit is kept within 1 to 100 on restoring too: a stored -5 becomes 1 and 250 becomes
// 100, while 55 is taken as it is.
TEST_F(TerminalPageTest, ProjectBlockRestoresTheLineLimitClamped)
{
    TerminalPage* page = makePage();
    const struct {
        int32_t stored;
        int restored;
    } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {2, 2}, {55, 55}, {100, 100}, {250, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Set to the opposite of the stored value, so that false afterwards can only have come
        // from the block.
        page->setMoveLists(true);
        restoreTerminal(saveTerminal(TerminalBlock{false, c.stored}), *page);
        EXPECT_EQ(page->getLineLimit(), c.restored);
        EXPECT_FALSE(page->getMoveLists());
    }

    // What the page writes, it reads back.
    page->setLineLimit(42);
    page->setMoveLists(true);
    const std::string bytes = saveTerminal(*page);
    // Both options are changed after saving, so 42 and true must come from the saved bytes.
    page->setLineLimit(7);
    page->setMoveLists(false);
    restoreTerminal(bytes, *page);
    EXPECT_EQ(page->getLineLimit(), 42);
    EXPECT_TRUE(page->getMoveLists());
}

TEST_F(TerminalPageTest, OptionSettersClampTheLineLimit)
{
    TerminalPage* page = makePage();
    const struct {
        int set;
        int got;
    } cases[] = {{0, 1}, {1, 1}, {30, 30}, {100, 100}, {500, 100}};
    for (const auto& c : cases) {
        page->setLineLimit(c.set);
        EXPECT_EQ(page->getLineLimit(), c.got) << c.set;
    }
}

// Values are set to something other than what a page starts with, the page is destroyed, and then
// both the stored keys and a second page are checked.
TEST_F(TerminalPageTest, SettingsWrittenOnDestructionAreReadBack)
{
    TerminalPage* page = makePage();
    page->setErrorDialog(false);
    page->setWarningDialog(false);
    page->setWarningLevel(3);
    page->setInformationOn(false);
    page->setWarningOn(false);
    page->setPaginationOn(false);
    page->getTextOutput()->setRows(777);
    // This limit is static in the kernel input, yet the page stores it among its own keys.
    GuiKernelInput::setUndoWarningLimit(9);
    // Destroying the window destroys the page, and only then are the settings written; reading
    // them earlier would find nothing.
    window_.reset();

    const auto s = terminalGroup();
    const struct {
        const char* key;
        QVariant value;
    } keys[] = {{"ErrorDialog", false},    {"WarningDialog", false}, {"WarningLevel", 3u},
                {"InformationOn", false},  {"WarningOn", false},     {"PaginationOn", false},
                {"UndoWarningLimit", 9},   {"ShowCycleAsDialog", false},
                {"RowLimit", 777}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        ASSERT_TRUE(s->contains(QString::fromLatin1(k.key)));
        // Compared as text because a settings store may hand back a bool or a number as a string,
        // depending on its format. ShowCycleAsDialog is not set above; its row shows that
        // untouched options are written as well.
        EXPECT_EQ(s->value(QString::fromLatin1(k.key)).toString(), k.value.toString());
    }
    EXPECT_TRUE(s->contains(QStringLiteral("CycleDialogGeometry")));

    page = makePage();
    EXPECT_FALSE(page->getErrorDialog());
    EXPECT_FALSE(page->getWarningDialog());
    EXPECT_EQ(page->getWarningLevel(), 3u);
    EXPECT_FALSE(page->informationOn());
    EXPECT_FALSE(page->warningOn());
    EXPECT_FALSE(page->paginationOn());
    EXPECT_EQ(page->getTextOutput()->document()->maximumBlockCount(), 777);
    // Information is not printed while off.
    page->onInformation(QStringLiteral("hidden"));
    page->getTextOutput()->flush();
    EXPECT_EQ(page->getTextOutput()->toPlainText(), QString());
}

// The steps run in order on one page, each starting from the title the last one left. The title
// joins the state name with the innermost open data file; input items of a kind other than "file"
// change nothing. Only the last extension is cut, so model1.stage.sav gives model1.stage.
TEST_F(TerminalPageTest, TitleFollowsTheEngineNotices)
{
    TerminalPage* page = makePage();
    GuiKernel* k = GuiKernel::instance();
    ASSERT_TRUE(k);
    const struct {
        const char* name;
        std::function<void()> notice;
        const char* title;
    } steps[] = {
        {"start", [] {}, "None"},
        {"restore", [k] { Q_EMIT k->restoreModelStateNotice("/m/model1.sav"); }, "model1"},
        {"data file", [k] { Q_EMIT k->pushInputItemNotice("file", "/d/setup.dat", true); },
         "model1 -- Processing: setup"},
        {"other input item", [k] { Q_EMIT k->pushInputItemNotice("keyboard", "kb", true); },
         "model1 -- Processing: setup"},
        {"nested file", [k] { Q_EMIT k->pushInputItemNotice("file", "/d/inner.dat", true); },
         "model1 -- Processing: inner"},
        {"nested ends", [k] { Q_EMIT k->popInputItemNotice("file", "/d/inner.dat"); },
         "model1 -- Processing: setup"},
        {"other item ends", [k] { Q_EMIT k->popInputItemNotice("keyboard", "kb"); },
         "model1 -- Processing: setup"},
        {"outer ends", [k] { Q_EMIT k->popInputItemNotice("file", "/d/setup.dat"); },
         "model1"},
        {"two extensions", [k] { Q_EMIT k->restoreModelStateNotice("/m/model1.stage.sav"); },
         "model1.stage"},
        {"results", [k] { Q_EMIT k->importResultFileNotice("/r/run4.kvr"); }, "run4 (Result)"},
        {"saved", [k] { Q_EMIT k->saveModelStateNotice("/m/after.sav"); }, "after"},
        {"reset", [k] { Q_EMIT k->resetModelStateNotice(); }, "None"},
        {"with extension",
         [k, page] {
             page->setUsesFileExtension(true);
             Q_EMIT k->pushInputItemNotice("file", "/d/setup.dat", true);
         },
         "None -- Processing: setup.dat"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.notice();
        EXPECT_EQ(page->getPageTitle(), QString::fromLatin1(s.title));
    }
}

TEST_F(TerminalPageTest, TitleMarkersAndTheTitleAction)
{
    kelvorxd::Settings engineSettings;
    // The global keeps a pointer to a local object, so it must be detached before the test
    // returns. Only EXPECT checks stand in between; an ASSERT there could return early and leave
    // the pointer dangling.
    GuiSettings::global_->attach(&engineSettings);
    TerminalPage* page = makePage();
    QAction* action = page->getTitleAction();
    EXPECT_EQ(page->getTitleAction(), action);
    EXPECT_EQ(action->iconText(), QString());

    engineSettings.setUnrepeatable(true);
    EXPECT_EQ(page->getPageTitle(), QStringLiteral("None [Unrepeatable!!]"));
    engineSettings.setReadOnly(true);
    EXPECT_EQ(page->getPageTitle(), QStringLiteral("None [Unrepeatable!!] [Read Only]"));
    EXPECT_EQ(action->iconText(), QStringLiteral(" [Unrepeatable!!] [Read Only]"));
    EXPECT_EQ(action->toolTip(),
              QStringLiteral("Console -- State: None [Unrepeatable!!] [Read Only]"));
    engineSettings.setUnrepeatable(false);
    engineSettings.setReadOnly(false);
    EXPECT_EQ(action->iconText(), QString());
    EXPECT_EQ(action->toolTip(), QStringLiteral("Console -- State: None"));

    Q_EMIT GuiKernel::instance()->pushInputItemNotice("file", "/d/setup.dat", true);
    // The action leaves out the "None" of an absent state, so its text begins with the separator,
    // while its tool tip and the page title show the word.
    EXPECT_EQ(action->iconText(), QStringLiteral(" -- Processing: setup"));
    Q_EMIT GuiKernel::instance()->restoreModelStateNotice("/m/model1.sav");
    EXPECT_EQ(action->iconText(), QStringLiteral("model1 -- Processing: setup"));
    // A state whose name begins with "None" keeps its name; the results file too.
    const struct {
        std::function<void()> notice;
        const char* text;
    } named[] = {
        {[] { Q_EMIT GuiKernel::instance()->restoreModelStateNotice("/m/Nonesuch.sav"); },
         "Nonesuch -- Processing: setup"},
        {[] { Q_EMIT GuiKernel::instance()->resetModelStateNotice(); }, " -- Processing: setup"},
        {[] { Q_EMIT GuiKernel::instance()->importResultFileNotice("/m/None.res"); },
         "None (Result) -- Processing: setup"},
    };
    for (const auto& n : named) {
        n.notice();
        EXPECT_EQ(action->iconText(), QString::fromLatin1(n.text));
    }
    GuiSettings::global_->attach(nullptr);
}

// A pop always removes the top entry, whichever name it gives. With outer and inner open, popping
// outer reports a fault and drops inner; the second pop of outer matches; the third finds the
// stack empty and reports again.
TEST_F(TerminalPageTest, MismatchedDataFilePopIsReportedAndDropsTheInnermost)
{
    TerminalPage* page = makePage();
    GuiKernel* k = GuiKernel::instance();
    Q_EMIT k->pushInputItemNotice("file", "/d/outer.dat", true);
    Q_EMIT k->pushInputItemNotice("file", "/d/inner.dat", true);
    const struct {
        const char* popped;
        const char* title;
        // Counted from the start of the test, so the second step, which matches, stays at 1.
        int boxes;
    } steps[] = {
        {"/d/outer.dat", "None -- Processing: outer", 1},
        {"/d/outer.dat", "None", 1},
        {"/d/outer.dat", "None", 2},
    };
    BoxCloser boxes;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.title);
        Q_EMIT k->popInputItemNotice("file", QString::fromLatin1(s.popped));
        EXPECT_EQ(page->getPageTitle(), QString::fromLatin1(s.title));
        EXPECT_EQ(boxes.texts_.size(), s.boxes);
    }
    EXPECT_EQ(boxes.texts_.first(), QStringLiteral("Data file stack fault!"));
    EXPECT_EQ(boxes.titles_.first(), kelvor::Application::getDialogTitle());
}

TEST_F(TerminalPageTest, ActiveConsoleKeepsItsHintInTheStatusBar)
{
    TerminalPage* page = makePage();
    auto* other = new TestConsolePage(QStringLiteral("State Record"), QStringLiteral("Record"));
    window_->addPage(other);
    QStatusBar* bar = window_->statusBar();
    page->activate();
    EXPECT_TRUE(page->getInlineHelpAction()->isEnabled());
    EXPECT_EQ(bar->currentMessage(), TerminalPage::generalMessage_);
    // Another message ends (cleared, or timed out): the hint returns.
    bar->showMessage(QStringLiteral("Saving..."));
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("Saving..."));
    bar->clearMessage();
    EXPECT_EQ(bar->currentMessage(), TerminalPage::generalMessage_);
    bar->showMessage(QStringLiteral("brief"), 20);
    // Waits at most 200 times 10 ms for a message that lasts 20 ms, and stops as soon as the hint
    // is back, so a slow machine has about two seconds.
    for (int i = 0; i < 200 && bar->currentMessage() != TerminalPage::generalMessage_; ++i)
        QTest::qWait(10);
    EXPECT_EQ(bar->currentMessage(), TerminalPage::generalMessage_);
    // Inactive, the console leaves the status bar alone.
    other->activate();
    EXPECT_FALSE(page->getInlineHelpAction()->isEnabled());
    EXPECT_EQ(bar->currentMessage(), QString());
    bar->showMessage(QStringLiteral("x"));
    bar->clearMessage();
    EXPECT_EQ(bar->currentMessage(), QString());
}

TEST_F(TerminalPageTest, PromptTalksToTheKernelInput)
{
    TerminalPage* page = makePage();
    Prompt* prompt = page->getPrompt();
    EXPECT_EQ(prompt->labelText(), KelvorApplication::getEngineName() + QStringLiteral(">"));
    GuiKernelInput* input = GuiKernelInput::global_;
    Q_EMIT input->inputBusyNotice(true);
    EXPECT_EQ(prompt->labelText(), QStringLiteral("BUSY>"));
    Q_EMIT input->inputBusyNotice(false);
    EXPECT_EQ(prompt->labelText(), KelvorApplication::getEngineName() + QStringLiteral(">"));
    // A typed line is queued for the engine.
    const int before = input->queued();
    prompt->lineEdit()->setText(QStringLiteral("model new"));
    // Submits the line as the Enter key would. The queue length is compared with its earlier value
    // because the global input may already hold lines.
    prompt->insertNewline();
    EXPECT_EQ(input->queued(), before + 1);
    QCoreApplication::processEvents();
    // Output of every kind is printed with its prefix.
    GuiKernelOutput::global_->output(QStringLiteral("plain\n"));
    GuiKernelOutput::global_->information(QStringLiteral("note"));
    page->getTextOutput()->flush();
    // Plain output is printed as it comes, with its own newline, while information gets the "--- "
    // prefix. The exact match also shows that the typed line left no text in the view.
    EXPECT_EQ(page->getTextOutput()->toPlainText(), QStringLiteral("plain\n--- note"));
}

} // namespace
} // namespace terminalpage_test
