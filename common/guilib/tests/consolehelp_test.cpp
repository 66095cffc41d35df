// The console page's help key, drops and follower mode, offscreen, docked in the test main
// window with the fake engine behind the real kernel input: F1 opens the reference of the
// line's innermost help-tree entry, console entries dragged from this program run as commands,
// and a follower process's prompt is inactive.
#include "guilib/src/terminalpage.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"
#include "guilib/src/infowidget.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/prompt.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guiprogram.h"
#include "shared/src/mpi.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QDataStream>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QFocusEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kelvorxd;
using kelvorxd::test::FakeProgram;
using kelvorxd::test::TestMainWindow;

namespace {

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << "{\"" << list.join("\", \"").toStdString() << "\"}";
}

// The console page with its event handlers reachable (Qt delivers a drop only to the target
// of a real drag).
class ConsolePage : public TerminalPage {
public:
    ConsolePage() : TerminalPage(true) {}
    using TerminalPage::dragEnterEvent;
    using TerminalPage::dragLeaveEvent;
    using TerminalPage::dropEvent;
    using TerminalPage::focusInEvent;
};

std::unique_ptr<QMimeData> dragData(const QStringList& entries)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (const QString& e : entries)
        out << e;
    auto data = std::make_unique<QMimeData>();
    data->setData(Page::dragFormat(), bytes);
    return data;
}

class ConsoleHelp : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("consolehelp_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        GuiProgram::global_->setProgram(&program_);
        GuiKernelInput::global_->setKernel(&program_.kernel());
        window_ = std::make_unique<TestMainWindow>();
        page_ = new ConsolePage;
        window_->addPage(page_);
        Page::dragSourceOf_ = [this](const QDropEvent*) { return source_; };
        KelvorApplication::setUrlOpener([this](const QUrl& url) {
            opened_ << url.toLocalFile();
            return true;
        });
    }
    void TearDown() override
    {
        KelvorApplication::setUrlOpener({});
        Page::dragSourceOf_ = nullptr;
        window_.reset();
        GuiKernelInput::global_->setKernel(nullptr);
        GuiProgram::global_->setProgram(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The pages the opener was given, relative to the documentation folder.
    QStringList opened() const
    {
        QStringList out;
        const QString root = QDir(KelvorApplication::getApplicationDir())
                                 .filePath(KelvorApplication::getDocDirectory()) +
                             QLatin1Char('/');
        for (const QString& p : opened_)
            out << (p.startsWith(root) ? p.mid(root.size()) : p);
        return out;
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    FakeProgram program_;
    std::unique_ptr<TestMainWindow> window_;
    ConsolePage* page_ = nullptr;
    QObject* source_ = nullptr;
    QStringList opened_;
};

TEST_F(ConsoleHelp, F1OpensTheReferenceOfTheLine)
{
    HelpTreeContainer trees("mod^el\tm/model.html\n"
                            "    sol^ve\tm/solve.html\n"
                            "    cyc^le <i>\tnoop\n"
                            "zon^e\tnoop\n",
                            "gp\tnoop\n"
                            "    gp.pos\tt/gp.html#pos\n");
    const struct {
        QString line;
        int cursor;
        QStringList opened;
    } cases[] = {
        {"model solve 10", -1, {"m/solve.html"}},
        {"  model   solve ", 0, {"m/solve.html"}},
        // Only the text left of the cursor.
        {"model solve", 5, {"m/model.html"}},
        // Nothing matched: the first row's reference.
        {"nosuch", -1, {"m/model.html"}},
        // Entries without a reference open nothing.
        {"model cycle", -1, {}},
        {"zone", -1, {}},
        // A line starting "[" is a scripting expression.
        {"[gp.pos", -1, {"t/gp.html#pos"}},
        {"@x = gp.pos", -1, {"t/gp.html#pos"}},
    };
    for (const auto& c : cases) {
        opened_.clear();
        page_->onShowHelp(c.line, c.cursor);
        EXPECT_EQ(opened(), c.opened) << c.line.toStdString();
    }
    // The F1 action of an active console asks the prompt for its whole line.
    page_->setActive(true);
    opened_.clear();
    page_->getPrompt()->lineEdit()->setText("model solve");
    page_->getPrompt()->lineEdit()->setCursorPosition(3);
    ProgramAccess::instance()->f1HelpAction()->trigger();
    EXPECT_EQ(opened(), QStringList{"m/solve.html"});
    page_->setActive(false);
    opened_.clear();
    ProgramAccess::instance()->f1HelpAction()->trigger();
    EXPECT_TRUE(opened().isEmpty());
}

TEST_F(ConsoleHelp, ConsoleEntriesDroppedFromThisProgramRun)
{
    QWidget tree;
    const struct {
        const char* name;
        QStringList entries;
        bool fromProgram;
        bool accepted;
        QStringList pushed;
    } cases[] = {
        {"a console entry",
         {"workspace plot x", "console program call \"a.dat\""},
         true,
         true,
         {"program call \"a.dat\""}},
        {"the first console entry",
         {"console model new", "console model solve"},
         true,
         true,
         {"model new"}},
        {"no console entry", {"workspace program gui x", "data a.dat"}, true, false, {}},
        {"no blank after the word", {"consolemodel new"}, true, false, {}},
        {"from outside the program", {"console model new"}, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        source_ = c.fromProgram ? &tree : nullptr;
        program_.kernel().processed_.clear();
        window_->overlays_.clear();
        const auto data = dragData(c.entries);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        page_->dragEnterEvent(&enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
        EXPECT_EQ(window_->overlays_.size(), c.accepted ? 1 : 0);
        if (c.accepted) {
            EXPECT_TRUE(window_->overlays_.first().second);
        }
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        page_->dropEvent(&drop);
        for (int i = 0; i < 20 && GuiKernelInput::global_->queued() > 0; ++i)
            QCoreApplication::processEvents();
        QStringList pushed;
        for (const kelvor::InputLine& l : program_.kernel().processed_) {
            pushed << l.text_;
            EXPECT_TRUE(l.undoStart_);
        }
        EXPECT_EQ(pushed, c.pushed);
        // The drop hides the overlay.
        EXPECT_FALSE(window_->overlays_.last().second);
    }
    // A drag without any entry is a fault of the sender.
    source_ = &tree;
    const auto empty = dragData({});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, empty.get(), Qt::LeftButton, Qt::NoModifier);
    try {
        page_->dropEvent(&drop);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "DropEvent should not happen in TerminalPage");
    }
}

TEST_F(ConsoleHelp, AFollowerProcessHasAnInactiveConsole)
{
    Prompt* prompt = page_->getPrompt();
    const QString normal = prompt->labelText();
    shared::mpiInitialized(0, 4);
    EXPECT_EQ(prompt->labelText(), normal);
    EXPECT_TRUE(prompt->isEnabled());
    shared::mpiInitialized(2, 4);
    EXPECT_EQ(prompt->labelText(),
              QStringLiteral("<<<<< CLUSTER Follower 2 - The console is inactive >>>>>"));
    EXPECT_FALSE(prompt->isEnabled());
    EXPECT_FALSE(prompt->lineEdit()->isEnabled());
}

TEST_F(ConsoleHelp, AClickOnThePageFocusesThePrompt)
{
    window_->show();
    QApplication::setActiveWindow(window_.get());
    QWidget other(window_.get());
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    const struct {
        Qt::FocusReason reason;
        bool prompt;
    } cases[] = {{Qt::MouseFocusReason, true}, {Qt::TabFocusReason, false}};
    for (const auto& c : cases) {
        other.setFocus();
        QFocusEvent in(QEvent::FocusIn, c.reason);
        page_->focusInEvent(&in);
        EXPECT_EQ(page_->getPrompt()->lineEdit()->hasFocus(), c.prompt) << int(c.reason);
    }
}

// The prompt's insert and submit as the popup uses them.
TEST_F(ConsoleHelp, TextGoesIntoThePromptAtItsCursor)
{
    QLineEdit* edit = page_->getPrompt()->lineEdit();
    edit->setText("model  10");
    edit->setCursorPosition(6);
    page_->insertText("cycle");
    EXPECT_EQ(edit->text(), "model cycle 10");
    program_.kernel().processed_.clear();
    page_->insertNewline();
    for (int i = 0; i < 20 && GuiKernelInput::global_->queued() > 0; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(program_.kernel().processed_.size(), 1);
    EXPECT_EQ(program_.kernel().processed_.first().text_, "model cycle 10");
}

} // namespace
