// The console page's help key, drops and follower mode, offscreen, docked in the test main
// window with the fake engine behind the real kernel input: F1 opens the reference of the
// line's innermost help-tree entry, console entries dragged from this program run as commands,
// a follower process's prompt is inactive, and an examples row opens its page.
#include "guilib/src/terminalpage.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"
#include "guilib/src/datatextedit.h"
#include "guilib/src/editormodule.h"
#include "guilib/src/editorpage.h"
#include "guilib/src/infopopup.h"
#include "guilib/src/infowidget.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/prompt.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guiprogram.h"
#include "shared/src/mpi.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QMimeData>
#include <QtCore/QtEndian>
#include <QtCore/QUrl>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QFocusEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeView>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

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
            opened_ << url.toLocalFile() +
                           (url.hasFragment() ? QLatin1Char('#') + url.fragment() : QString());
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

// Ctrl+Space: the popup beside the prompt with the line's chain expanded; Return inserts the
// current entry's word; a second request reuses the popup, the other tree replaces it in place.
TEST_F(ConsoleHelp, ThePopupShowsTheChainAndInsertsTheWord)
{
    HelpTreeContainer trees("mod^el\tm/model.html\n"
                            "    sol^ve\tm/solve.html\n"
                            "        rat^io <f>\tm/solve.html#r\n"
                            "    cyc^le <i>\tm/cycle.html\n",
                            "gp\tnoop\n"
                            "    gp.pos\tt/gp.html#pos\n");
    window_->show();
    QLineEdit* edit = page_->getPrompt()->lineEdit();
    edit->setText("mod");
    page_->information(false, false);
    InfoTreeWidget* popup = page_->getInfoTree();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->infoTree()->model()->objectName(), "Commands");
    EXPECT_EQ(popup->size(), QSize(500, 400));
    const Prompt* prompt = page_->getPrompt();
    EXPECT_EQ(popup->pos(), page_->mapToGlobal(QPoint(prompt->x() + 500, prompt->y() - 400)));
    EXPECT_EQ(popup->infoTree()->currentIndex().data().toString(), "mod^el");
    QTest::keyClick(popup->infoTree(), Qt::Key_Return);
    EXPECT_EQ(edit->text(), "modmodel ");

    // With the cursor mid-line only the text left of it counts.
    edit->setText("model solve ratio 1");
    edit->setCursorPosition(11);
    page_->information(false, false);
    EXPECT_EQ(page_->getInfoTree(), popup);
    EXPECT_EQ(popup->infoTree()->currentIndex().data().toString(), "sol^ve");
    QTest::keyClick(popup->infoTree(), Qt::Key_Return);
    EXPECT_EQ(edit->text(), "model solvesolve  ratio 1");

    // The scripting tree takes the old popup's place and size.
    popup->move(popup->pos() + QPoint(7, 9));
    popup->resize(450, 350);
    const QPoint place = popup->pos();
    edit->setText("@x = gp.pos");
    edit->setCursorPosition(0);
    page_->information(false, false);
    InfoTreeWidget* tavi = page_->getInfoTree();
    ASSERT_NE(tavi, nullptr);
    EXPECT_EQ(tavi->infoTree()->model()->objectName(), "TAVI");
    EXPECT_EQ(tavi->pos(), place);
    EXPECT_EQ(tavi->size(), QSize(450, 350));
    EXPECT_EQ(tavi->infoTree()->currentIndex().data().toString(), "gp.pos");
    // A scripting grouping entry inserts nothing; a scripting function its name alone.
    edit->clear();
    tavi->infoTree()->setCurrentIndex(tavi->infoTree()->model()->index(0, 0));
    QTest::keyClick(tavi->infoTree(), Qt::Key_Return);
    EXPECT_EQ(edit->text(), "");
    tavi->infoTree()->setCurrentIndex(
        tavi->infoTree()->model()->index(0, 0, tavi->infoTree()->model()->index(0, 0)));
    QTest::keyClick(tavi->infoTree(), Qt::Key_Return);
    EXPECT_EQ(edit->text(), "gp.pos");

    // F1 with the popup open: its current entry's reference.
    opened_.clear();
    page_->onShowHelp("model", -1);
    EXPECT_EQ(opened(), QStringList{"t/gp.html#pos"});

    // Escape closes the popup.
    QTest::keyClick(tavi->infoTree(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page_->getInfoTree(), nullptr);
}

// The filter: a search text and Return filter without inserting, a second Return inserts the
// selected hit; no hits hide every row; the filter closed restores the tree.
TEST_F(ConsoleHelp, ThePopupFiltersAndListsExamples)
{
    HelpTreeContainer trees("mod^el\tm/model.html\n"
                            "    sol^ve\tm/solve.html\n"
                            "        rat^io <f>\tm/solve.html#r\n"
                            "    cyc^le <i>\tm/cycle.html\n"
                            "zon^e\tnoop\n",
                            QString());
    window_->show();
    QLineEdit* edit = page_->getPrompt()->lineEdit();
    edit->setText("model");
    page_->information(false, false);
    InfoTreeWidget* popup = page_->getInfoTree();
    ASSERT_NE(popup, nullptr);
    InfoTree* tree = popup->infoTree();
    QTest::keyClick(tree, Qt::Key_F3);
    ASSERT_TRUE(popup->searchEdit()->isVisible());
    // The display text keeps the abbreviation caret ("rat^io"), the search text is matched as
    // it is.
    QTest::keyClicks(popup->searchEdit(), "io");
    edit->clear();
    QTest::keyClick(popup->searchEdit(), Qt::Key_Return);
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(tree->currentIndex().data().toString(), "rat^io <f>");
    const QModelIndex model = tree->model()->index(0, 0);
    const QModelIndex cycle = tree->model()->index(1, 0, model);
    EXPECT_TRUE(tree->isRowHidden(1, model));
    EXPECT_TRUE(tree->isRowHidden(1, QModelIndex()));
    EXPECT_FALSE(tree->isRowHidden(0, model));
    // The Return that ran the search inserted nothing; the next one inserts the hit.
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_EQ(edit->text(), "ratio ");

    // No hits: every row hidden.
    popup->searchEdit()->setText("nosuch");
    popup->search();
    EXPECT_TRUE(tree->isRowHidden(0, QModelIndex()));
    EXPECT_TRUE(tree->isRowHidden(1, QModelIndex()));
    // Closing the search row shows the whole tree with the current entry's chain open.
    popup->enableSearch();
    EXPECT_FALSE(popup->searchEdit()->isVisible());
    EXPECT_FALSE(tree->isRowHidden(1, QModelIndex()));
    EXPECT_FALSE(tree->isRowHidden(1, model));
    EXPECT_TRUE(tree->isExpanded(model));
    Q_UNUSED(cycle)

    // F4 without an examples database: "No results found"; Escape there closes only it.
    QTest::keyClick(tree, Qt::Key_F4);
    MoveWidget* examples = popup->examplesPopup();
    ASSERT_NE(examples, nullptr);
    const QList<QLabel*> labels = examples->findChildren<QLabel*>();
    ASSERT_GE(labels.size(), 2);
    EXPECT_EQ(labels.at(0)->text(), "Examples featuring:");
    EXPECT_EQ(labels.at(1)->text(), "mod^el sol^ve rat^io <f>");
    const QListWidget* list = examples->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "No results found");
    EXPECT_FALSE(popup->isEnabled());
    for (QAction* a : examples->actions()) {
        if (a->text() == "Close [Escape]")
            a->trigger();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(popup->examplesPopup(), nullptr);
    EXPECT_TRUE(popup->isEnabled());
    EXPECT_EQ(page_->getInfoTree(), popup);
}

// The program's kernel input, reporting a documentation folder of the test.
class DocInput : public GuiKernelInput {
public:
    std::string getDocDirectory() const override { return folder; }
    std::string folder;
};

TEST_F(ConsoleHelp, AnExamplesRowOpensItsPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("doc");
    QDir(dir.path()).mkpath("ex1");
    const auto write = [&dir](const QString& name, const QString& text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    };
    write("doc/out_examples.txt", "p/ex1.html|Example One|/ex1/a.dat\n"
                                  "p/ex2.html|Example Two|/ex1/b.dat\n");
    write("ex1/a.dat", "model cycle 10\n");
    write("ex1/b.dat", "model solve ratio 1e-5\nmodel cycle 20\n");
    GuiKernelInput* saved = GuiKernelInput::global_;
    DocInput input;
    input.folder = QDir(QCoreApplication::applicationDirPath())
                       .relativeFilePath(dir.filePath("doc"))
                       .toStdString();
    GuiKernelInput::global_ = saved;
    program_.setKernelInput(&input);

    HelpTreeContainer trees("mod^el\tm/model.html\n"
                            "    sol^ve\tm/solve.html\n"
                            "    cyc^le <i>\tm/cycle.html\n",
                            QString());
    window_->show();
    QLineEdit* edit = page_->getPrompt()->lineEdit();
    edit->setText("model cycle");
    page_->information(false, false);
    InfoTreeWidget* popup = page_->getInfoTree();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->infoTree()->currentIndex().data().toString(), "cyc^le <i>");
    QTest::keyClick(popup->infoTree(), Qt::Key_F4);
    MoveWidget* examples = popup->examplesPopup();
    ASSERT_NE(examples, nullptr);
    QListWidget* list = examples->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "Example One");
    EXPECT_EQ(list->item(1)->text(), "Example Two");
    opened_.clear();
    Q_EMIT list->itemActivated(list->item(1));
    EXPECT_EQ(opened(), QStringList{"p/ex2.html"});
    for (QAction* a : examples->actions()) {
        if (a->text() == "Close [Escape]")
            a->trigger();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    program_.setKernelInput(nullptr);
}

} // namespace

// The popup of an editor page inserts into the page's text at its caret, a blank first after a
// non-blank character, and leaves the caret behind the word; the console prompt is untouched.
TEST_F(ConsoleHelp, ThePopupOfAnEditorPageInsertsIntoItsText)
{
    HelpTreeContainer trees("mod^el\tm/model.html\n"
                            "    sol^ve\tm/solve.html\n",
                            "gp\tnoop\n");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EditorModule module;
    EditorPage editor(module.info_, dir.filePath("a.dat"));
    editor.resize(400, 200);
    editor.show();
    QLineEdit* prompt = page_->getPrompt()->lineEdit();
    prompt->setText("kept");
    const struct {
        const char* name;
        QString text;
        int caret;
        QString expected; // "|" marks where the caret ends
    } cases[] = {
        {"after a word", "x", 1, "x model |"},
        {"after a blank", "x ", 2, "x model |"},
        {"at the start", "", 0, "model |"},
        {"mid-line", "ab cd", 2, "ab model | cd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor.setText(c.text);
        editor.textEdit()->setSelection(c.caret, c.caret);
        InfoTreeWidget popup(QStringLiteral("Commands"), &editor);
        EXPECT_EQ(popup.infoTree()->getEditorPage(), &editor);
        EXPECT_EQ(popup.infoTree()->getTerminalPage(), nullptr);
        popup.infoTree()->setModel(trees.commandModel());
        popup.infoTree()->setCurrentIndex(trees.commandModel()->index(0, 0));
        QTest::keyClick(popup.infoTree(), Qt::Key_Return);
        editor.insertText(QStringLiteral("|"), -1, false, false);
        EXPECT_EQ(editor.textEdit()->getText(), c.expected);
        EXPECT_EQ(prompt->text(), "kept");
    }
    // Ctrl+Space in the tree gives the editor page back the focus and keeps the popup.
    editor.activateWindow();
    QApplication::setActiveWindow(&editor);
    InfoTreeWidget popup(QStringLiteral("Commands"), &editor);
    popup.infoTree()->setModel(trees.commandModel());
    popup.show();
    popup.infoTree()->setFocus();
    QSignalSpy activated(&editor, SIGNAL(hasBeenActivated(kelvor::IPage*)));
    QTest::keyClick(popup.infoTree(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_FALSE(popup.infoTree()->hasFocus());
    EXPECT_EQ(activated.size(), 1);
}

// The popup goes to the prompt's left + 500 and top - 400 even where that point is beyond the
// screen: with the window at the screen's top-left corner the popup's top is above it.
TEST_F(ConsoleHelp, ThePopupIsPlacedBesideThePromptAlsoBeyondTheScreen)
{
    HelpTreeContainer trees("mod^el\tm/model.html\n", "gp\tnoop\n");
    const QRect screen = QApplication::primaryScreen()->geometry();
    const struct {
        const char* name;
        QPoint windowAt;
    } cases[] = {
        {"top-left corner", screen.topLeft()},
        {"right edge", QPoint(screen.right() - 300, screen.top() + 50)},
    };
    window_->resize(700, 300);
    window_->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window_->move(c.windowAt);
        QCoreApplication::processEvents();
        page_->getPrompt()->lineEdit()->setText("mod");
        delete page_->getInfoTree();
        page_->information(false, false);
        InfoTreeWidget* popup = page_->getInfoTree();
        ASSERT_NE(popup, nullptr);
        const Prompt* prompt = page_->getPrompt();
        const QPoint expected =
            page_->mapToGlobal(QPoint(prompt->x() + 500, prompt->y() - 400));
        EXPECT_EQ(popup->pos(), expected);
        EXPECT_EQ(popup->size(), QSize(500, 400));
        EXPECT_FALSE(screen.contains(QRect(expected, QSize(500, 400))));
    }
}

// The project tree's drag data as it travels: a QDataStream of strings (Qt 5.15's stream
// version), each a 32-bit big-endian byte count and UTF-16 big-endian code units, no count in
// front. Entries for a data file and a save file come with the workspace entries; the first
// console entry runs, also when it is dragged out of a tree view of this program.
TEST_F(ConsoleHelp, TheProjectTreesDragDataRunsItsConsoleEntry)
{
    auto wire = [](const QStringList& entries) {
        QByteArray bytes;
        for (const QString& e : entries) {
            const quint32 size = quint32(e.size() * 2);
            char head[4];
            qToBigEndian(size, head);
            bytes.append(head, 4);
            for (QChar ch : e) {
                char unit[2];
                qToBigEndian(ch.unicode(), unit);
                bytes.append(unit, 2);
            }
        }
        return bytes;
    };
    QTreeView tree(window_.get());
    source_ = &tree;
    const struct {
        const char* name;
        QStringList entries;
        QStringList pushed;
    } cases[] = {
        {"a data file", {"workspace program gui workspace open data-file \"/p/a b.dat\"",
                         "console program call \"/p/a b.dat\""},
         {"program call \"/p/a b.dat\""}},
        {"a save file", {"console model restore \"/p/s.sav\""},
         {"model restore \"/p/s.sav\""}},
        {"a path with non-Latin text", {"console program call \"/p/\u00e9t\u00e9 \u4e2d.dat\""},
         {"program call \"/p/\u00e9t\u00e9 \u4e2d.dat\""}},
        {"only workspace entries", {"workspace program gui workspace create plot"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        program_.kernel().processed_.clear();
        QMimeData data;
        data.setData(QStringLiteral("application/kelvor.suite.objects"), wire(c.entries));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        page_->dragEnterEvent(&enter);
        EXPECT_EQ(enter.isAccepted(), !c.pushed.isEmpty());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        page_->dropEvent(&drop);
        for (int i = 0; i < 20 && GuiKernelInput::global_->queued() > 0; ++i)
            QCoreApplication::processEvents();
        QStringList pushed;
        for (const kelvor::InputLine& l : program_.kernel().processed_)
            pushed << l.text_;
        EXPECT_EQ(pushed, c.pushed);
    }
}
