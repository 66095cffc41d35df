// The editor's Scintilla text widget and its highlighter bridge, offscreen, inside a stand-in
// editor page: text and line ends, the logical line, search and find-all, brace matching, margins
// and the caret's look, indentation and zoom, the keys left to the window, and what the bridge
// writes into Scintilla (styles, fold levels, markers, line states, error marks and validation).
#include "guilib/src/sckelvorwidget_2.h"

#include "guihost/src/fakeprogram.h"

#include "guiengine/src/guiprogram.h"
#include "guilib/src/editormodule.h"
#include "guilib/src/editorpage.h"
#include "guilib/src/highlightinfo.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/pythonsyntaxhighlighter.h"
#include "guilib/src/scintaxhighlighter.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtGui/QClipboard>
#include <QtGui/QWindow>
#include <QtTest/QSignalSpy>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace kelvorxd;
using namespace kelvorxd::test;
using Q = QsciScintillaBase;

namespace {

// An editor page for a file name, holding the widget.
class TestEditorPage final : public EditorPage {
    Q_OBJECT
public:
    // The layout without margins lets the widget added later fill the page. The fixture reaches it
    // through page_->layout().
    explicit TestEditorPage(const QString& file) : EditorPage(file)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    QString getTypeName() const override { return QStringLiteral("Edit"); }
    QList<QAction*> getToolbarActionList() override { return {}; }
};

// Records the pair a brace match lights.
class BraceWidget final : public SckelvorWidget_2 {
public:
    using SckelvorWidget_2::SckelvorWidget_2;
    // Records the pair and then calls the base, so the widget still lights it. The using
    // declaration below is needed because this override would otherwise hide the overload without
    // arguments that the tests call.
    void showMatchingParens(int left, int right) override
    {
        lit_ = {left, right};
        SckelvorWidget_2::showMatchingParens(left, right);
    }
    using SckelvorWidget_2::showMatchingParens;
    // The pair stays until the next call, so a test has to set it back to -1, -1 before each case.
    QPair<int, int> lit_{-1, -1};
};

// Gives every test a new page, widget and highlighter, while the application and the editor module
// are shared by the whole suite. A test that changes the module's highlight info must therefore
// restore it.
class WidgetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite_.start("sckelvorwidget_test");
        // Created after the application has started and deleted before it stops, so the module
        // lives wholly within the application's life.
        module_ = new EditorModule;
    }
    static void TearDownTestSuite()
    {
        delete module_;
        suite_.stop();
    }
    void SetUp() override
    {
        page_ = std::make_unique<TestEditorPage>(QStringLiteral("run.dat"));
        widget_ = new BraceWidget(page_.get());
        page_->layout()->addWidget(widget_);
        // The pointer is not kept; tests reach the highlighter through
        // widget_->syntaxHighlighter(). It is attached before setUpStyles() so that the styles are
        // set up with the highlighter in place.
        new ScintaxHighlighter(module_->info_, widget_);
        widget_->setUpStyles();
        page_->resize(600, 400);
        page_->show();
    }
    // Deleting the page deletes the widget as its child. The global program is cleared because a
    // test may have pointed it at a local object, which no later test may reach.
    void TearDown() override
    {
        page_.reset();
        GuiProgram::global_->setProgram(nullptr);
    }
    long send(int m, unsigned long w = 0, long l = 0) { return widget_->scendMessage(m, w, l); }
    // The widget styles what Scintilla asks for; this asks for everything.
    void colourAll() { send(Q::SCI_COLOURISE, 0, -1); }
    // Lists the style number of each character, separated by spaces. The line end is left out, so
    // a line holding "end" gives three numbers, such as "8 8 8".
    std::string styles(int line)
    {
        const long start = send(Q::SCI_POSITIONFROMLINE, line);
        const long end = send(Q::SCI_GETLINEENDPOSITION, line);
        std::string out;
        for (long p = start; p < end; ++p) {
            if (!out.empty())
                out += ' ';
            out += std::to_string(send(Q::SCI_GETSTYLEAT, p));
        }
        return out;
    }
    // Scintilla returns the markers of a line as a bit mask with one bit per marker number: marker
    // 2 is tested with the value 4.
    bool hasMarker(int line, int marker) { return send(Q::SCI_MARKERGET, line) & (1 << marker); }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    static inline EditorModule* module_ = nullptr;
    std::unique_ptr<TestEditorPage> page_;
    // Owned by page_ through Qt's parent relation, so it must not be deleted here and is invalid
    // once the page is gone.
    BraceWidget* widget_ = nullptr;
};

TEST_F(WidgetTest, TextKeepsCrlfInsideAndLfForSaving)
{
    widget_->setText(QStringLiteral("a\nb"));
    EXPECT_EQ(widget_->getText(), QStringLiteral("a\r\nb"));
    EXPECT_EQ(widget_->getTextForFileSave(), QStringLiteral("a\nb"));
    widget_->setText(QStringLiteral("abc"));
    EXPECT_EQ(widget_->getText(), QStringLiteral("abc")); // the last byte is kept
    EXPECT_EQ(widget_->length(), 3);

    QApplication::clipboard()->setText(QStringLiteral("x\ny\n"));
    // Emptied first, so that the text compared below comes from the paste alone and shows that
    // pasted line ends are converted too.
    widget_->setText(QString());
    widget_->paste();
    EXPECT_EQ(widget_->getText(), QStringLiteral("x\r\ny\r\n"));
}

TEST_F(WidgetTest, LogicalLineAndSelection)
{
    widget_->setText(QStringLiteral("model gravity ...\n  0 0 -10\nzone\n"));
    // The caret is at column 3 of the second line. The first line contributes the 14 characters
    // before its "...", so the offset in the joined text is 14 + 3 = 17.
    widget_->moveCursor(ulong(widget_->linePosition(1) + 3));
    const auto [text, offset] = widget_->getLineOrSelection(false);
    EXPECT_EQ(text, QStringLiteral("model gravity   0 0 -10\r\n"));
    EXPECT_EQ(offset, 17);

    widget_->setText(QStringLiteral("set a b  ... ; note\n"));
    // The selection covers all 19 characters, but the result is cut at the "..." mark, which
    // leaves 9. The offset of -1 says that a selection was returned and no caret position applies.
    widget_->setSelection(0, 19);
    const auto [selection, none] = widget_->getLineOrSelection(false);
    EXPECT_EQ(selection, QStringLiteral("set a b  "));
    EXPECT_EQ(none, -1);
    // Keeping the line with a selection takes the line instead (joined with the empty next
    // line); the caret beyond the mark moves to the end of the cut text.
    EXPECT_EQ(widget_->getLineOrSelection(true).first, QStringLiteral("set a b   "));
    EXPECT_EQ(widget_->getLineOrSelection(true).second, 9);
}

TEST_F(WidgetTest, FindFindAllAndTheDoubleClickMarks)
{
    // The offsets used below: "foo" at 0 to 3, "bar" at 4 to 7, "foobar" at 8 to 14 and the last
    // "foo" at 15 to 18.
    widget_->setText(QStringLiteral("foo bar foobar foo"));
    widget_->setSelection(0, 3);
    // The search continues after the current selection, so it finds the "foo" inside "foobar" and
    // not the one already selected.
    ASSERT_TRUE(widget_->find(QStringLiteral("foo"), {}, true, false, false));
    EXPECT_EQ(widget_->getSelection(), (QPair<long, long>(8, 11)));
    ASSERT_TRUE(widget_->find(QStringLiteral("foo"), QTextDocument::FindWholeWords, true, false,
                              false));
    EXPECT_EQ(widget_->getSelection(), (QPair<long, long>(15, 18)));
    EXPECT_FALSE(widget_->find(QStringLiteral("foo"), {}, true, false, false));
    EXPECT_EQ(widget_->getSelection(), (QPair<long, long>(15, 18))); // a miss leaves it
    // The same search that just failed succeeds with the fourth argument true, because it then
    // wraps from the end to the start of the text.
    ASSERT_TRUE(widget_->find(QStringLiteral("foo"), {}, true, true, false));
    EXPECT_EQ(widget_->getSelection(), (QPair<long, long>(0, 3)));
    // Nothing lies before the selection at 0, so the backward search wraps to the end and meets
    // the "bar" of "foobar" at 11 before the one at 4.
    ASSERT_TRUE(widget_->find(QStringLiteral("bar"), QTextDocument::FindBackward, false, true,
                              false));
    EXPECT_EQ(widget_->getSelection(), (QPair<long, long>(11, 14)));

    // Find-all and the double-click marks share Scintilla indicator 2, so one clears or replaces
    // what the other has drawn.
    const auto marked = [&](long p) { return send(Q::SCI_INDICATORVALUEAT, 2, p) != 0; };
    // A double-click marks the word's whole-word, case-sensitive matches.
    widget_->setSelection(0, 3);
    SCNotification dbl;
    dbl.nmhdr.code = ::SCN_DOUBLECLICK;
    widget_->onNotify(&dbl);
    EXPECT_TRUE(marked(0));
    EXPECT_TRUE(marked(16));
    EXPECT_FALSE(marked(9)); // inside "foobar"
    // The caret moves: the next notification clears the marks.
    widget_->moveCursor(5);
    SCNotification any;
    any.nmhdr.code = ::SCN_PAINTED;
    widget_->onNotify(&any);
    EXPECT_FALSE(marked(0));
    EXPECT_FALSE(marked(16));

    EXPECT_TRUE(widget_->findAll(QStringLiteral("bar"), {}));
    EXPECT_TRUE(marked(5));
    // An empty search text finds nothing and returns false, yet it still removes the marks of the
    // search before it.
    EXPECT_FALSE(widget_->findAll(QString(), {}));
    EXPECT_FALSE(marked(5));
}

TEST_F(WidgetTest, BracesMatchOverStringsAndComments)
{
    // The caret is given for the text with plain line feeds, while the expected pair counts
    // positions in the widget. In the last row the line end takes two bytes, which puts the ')' at
    // 9 instead of 8.
    const struct {
        const char* text;
        int caret;
        QPair<int, int> lit;
    } cases[] = {
        {"a(b(c))\n", 7, {1, 6}},            // after the last ')' at the line end
        {"a(b(c))\n", 2, {1, 6}},            // after the opening '('
        {"x = f('(', 2) ; )\n", 6, {5, 12}}, // the '(' in the string is not counted
        {"set ( ; )\n", 5, {-1, -1}},        // the ')' in the comment does not match
        {"(a ...\nb)\n", 1, {0, 9}},         // over a continued line (CRLF inside)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        widget_->setText(QString::fromLatin1(c.text));
        // Styling comes before the match so that strings and comments already carry their styles
        // when the braces are compared.
        colourAll();
        widget_->lit_ = {-1, -1};
        // Adds one for each line end before the caret, since the widget stores CRLF where the
        // table has a single line feed.
        widget_->moveCursor(ulong(c.caret + (QByteArray(c.text).left(c.caret).count('\n'))));
        widget_->showMatchingParens();
        EXPECT_EQ(widget_->lit_, c.lit);
    }
}

TEST_F(WidgetTest, MarginsCaretAndIndentation)
{
    QString text;
    // The 98 line ends make 99 lines, as the empty line after the last one counts. One more makes
    // 100, and the third digit has to widen the line number margin.
    for (int i = 0; i < 98; ++i)
        text += QStringLiteral("x\n");
    widget_->setText(text); // 99 lines
    const long width99 = send(Q::SCI_GETMARGINWIDTHN, 1);
    widget_->moveCursor(ulong(widget_->length()));
    widget_->insertText(QStringLiteral("y\n"), -1, false);
    EXPECT_EQ(widget_->lineCount(), 100);
    EXPECT_GT(send(Q::SCI_GETMARGINWIDTHN, 1), width99);
    widget_->setLineNumbersVisible(false);
    EXPECT_EQ(send(Q::SCI_GETMARGINWIDTHN, 1), 0);
    // Margin 3 is the folding margin. Switching folding off narrows it from 13 to 3 pixels and
    // does not remove it.
    EXPECT_EQ(send(Q::SCI_GETMARGINWIDTHN, 3), 13);
    widget_->setCodeFoldingEnabled(false);
    EXPECT_EQ(send(Q::SCI_GETMARGINWIDTHN, 3), 3);

    HighlightInfo* info = module_->info_;
    const QColor before = info->getDefaultBackground();
    info->setDefaultBackground(Qt::black);
    EXPECT_EQ(send(Q::SCI_GETCARETFORE), makeRGB(255, 255, 255));
    // A middle grey counts as light, so the caret is black on it; on the black background above it
    // was white.
    info->setDefaultBackground(QColor(128, 128, 128)); // sum 384
    EXPECT_EQ(send(Q::SCI_GETCARETFORE), 0);
    // The highlight info belongs to the module that all tests share, so a changed background would
    // carry over into the later ones.
    info->setDefaultBackground(before);
    // The step is added to a dark colour and subtracted from a light one: 0 + 80 = 80 and 240 - 80
    // = 160.
    EXPECT_EQ(SckelvorWidget_2::getContrastingGray(makeRGB(0, 0, 0), 80), makeRGB(80, 80, 80));
    EXPECT_EQ(SckelvorWidget_2::getContrastingGray(makeRGB(240, 240, 240), 80),
              makeRGB(160, 160, 160));

    widget_->setText(QStringLiteral("        x"));
    widget_->setFocus();
    widget_->moveCursor(9);
    // Return at the end of a line indented by eight spaces starts the new line with the same
    // indentation, so the caret lands in column 8.
    QTest::keyClick(widget_, Qt::Key_Return);
    EXPECT_EQ(widget_->currentLineNumber(), 1);
    EXPECT_EQ(widget_->currentColumnNumber(), 8);

    // Printing needs QScintilla's printer; a plain one is refused with the reason.
    QPrinter plain;
    try {
        widget_->print(&plain);
        ADD_FAILURE() << "print did not throw";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Printing failed: the printer cannot print an editor's text.");
    }
}

TEST_F(WidgetTest, CtrlWheelZooms)
{
    widget_->setText(QStringLiteral("a\nb\n"));
    const long margin = send(Q::SCI_GETMARGINWIDTHN, 1);
    // 120 is one notch of a wheel. The event carries the Control modifier in every call, even the
    // last one after the key is released, so the zoom is expected to follow the key's real state
    // and not the event's.
    const auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget_->viewport(), &event);
    };
    // Through the window system, so that the application knows the key is held.
    QWindow* window = widget_->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
    if (!(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier)) {
        // Released before the skip as well, so that a held key does not carry over into the
        // following tests.
        QTest::keyRelease(window, Qt::Key_Control);
        GTEST_SKIP() << "the platform does not report the held Control key";
    }
    wheel(120);
    EXPECT_EQ(send(Q::SCI_GETZOOM), 1);
    EXPECT_GT(send(Q::SCI_GETMARGINWIDTHN, 1), margin);
    wheel(-120);
    wheel(-120);
    EXPECT_EQ(send(Q::SCI_GETZOOM), -1);
    QTest::keyRelease(window, Qt::Key_Control);
    // Without Control the wheel scrolls and the zoom stays.
    wheel(120);
    EXPECT_EQ(send(Q::SCI_GETZOOM), -1);
}

TEST_F(WidgetTest, WindowShortcutsKeepTheText)
{
    QMainWindow window;
    // The window takes ownership of its central widget, so page_ has to give it up; otherwise both
    // would delete the page.
    window.setCentralWidget(page_.release());
    auto* action = new QAction(&window);
    action->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    window.addAction(action);
    QSignalSpy triggered(action, &QAction::triggered);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        GTEST_SKIP() << "no active window on this platform";
    widget_->setText(QStringLiteral("one\ntwo\n"));
    widget_->setFocus();
    // Scintilla itself binds Ctrl+L to cutting the line. The text must therefore survive the key
    // even when the action is disabled and nothing else handles it.
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        action->setEnabled(enabled);
        // The spy collects signals over both turns, so each count has to start from zero.
        triggered.clear();
        QTest::keyClick(widget_, Qt::Key_L, Qt::ControlModifier);
        EXPECT_EQ(triggered.count(), enabled ? 1 : 0);
        EXPECT_EQ(widget_->getText(), QStringLiteral("one\r\ntwo\r\n"));
    }
    widget_ = nullptr; // the window deletes the page
}

TEST_F(WidgetTest, BridgeWritesStylesFoldsMarkersAndStates)
{
    widget_->setText(QStringLiteral("model cycle 1000\ndefine area\na = 1\nend\nset a &\n  b 1\n") +
                     QString(3000, QLatin1Char('x')) + QStringLiteral("\nmodel solve\n"));
    colourAll();
    EXPECT_EQ(styles(0), "0 0 0 0 0 20 6 6 6 6 6 20 14 14 14 14");
    EXPECT_EQ(styles(1), "8 8 8 8 8 8 20 11 11 11 11");
    EXPECT_EQ(styles(3), "8 8 8");
    // 0x2000 is Scintilla's flag for a fold header, here at level 0. The line inside the block has
    // level 1, and "end" is back at 0.
    EXPECT_EQ(send(Q::SCI_GETFOLDLEVEL, 1), 0x2000);
    EXPECT_EQ(send(Q::SCI_GETFOLDLEVEL, 2), 1);
    EXPECT_EQ(send(Q::SCI_GETFOLDLEVEL, 3), 0);
    EXPECT_TRUE(hasMarker(2, Q::SC_MARKNUM_FOLDERSUB));
    EXPECT_TRUE(hasMarker(3, Q::SC_MARKNUM_FOLDERTAIL));
    CommonHighlightInfo::LineState ls;
    CommonHighlightInfo::intToLineState(int(send(Q::SCI_GETLINESTATE, 1)), &ls);
    EXPECT_EQ(ls.nestLevel_, 1u);
    EXPECT_EQ(ls.lineNumber_, 2u);
    // The continuation marker goes on the line after the '&'.
    EXPECT_FALSE(hasMarker(4, 1));
    EXPECT_TRUE(hasMarker(5, 1));
    bool continued = false;
    widget_->getIndentationLevel(4, &continued);
    EXPECT_TRUE(continued);
    // The 3000-byte line stays unstyled between styled lines.
    const long longStart = send(Q::SCI_POSITIONFROMLINE, 6);
    EXPECT_EQ(send(Q::SCI_GETSTYLEAT, longStart), 0);
    EXPECT_EQ(send(Q::SCI_GETSTYLEAT, longStart + 2999), 0);
    EXPECT_EQ(styles(7), "0 0 0 0 0 20 6 6 6 6 6");
    // The "b" gets style 1 and not the 0 that the first word of a command gets on other lines,
    // because this line continues the command above it.
    EXPECT_EQ(styles(5), "20 20 1 20 14");
}

TEST_F(WidgetTest, MarginClicksFoldAndFocusActivatesThePage)
{
    widget_->setText(QStringLiteral("define a\nx = 1\nend\ndefine b\ny = 2\nend\nmodel new\n"));
    colourAll();
    // Builds the notification by hand and passes it straight to the widget, so no mouse position
    // is needed. Margin 3 is the one whose clicks fold.
    const auto click = [&](int line, int modifiers) {
        SCNotification n;
        n.nmhdr.code = ::SCN_MARGINCLICK;
        n.margin = 3;
        n.modifiers = modifiers;
        n.position = widget_->linePosition(line);
        widget_->onNotify(&n);
    };
    const auto expanded = [&](int line) { return send(Q::SCI_GETFOLDEXPANDED, line) != 0; };
    click(1, 0); // not a header: nothing
    EXPECT_TRUE(expanded(0));
    click(0, 0);
    EXPECT_FALSE(expanded(0));
    EXPECT_TRUE(expanded(3));
    click(0, 0);
    EXPECT_TRUE(expanded(0));
    // Ctrl on an expanded header collapses every top-level block; on a collapsed one expands all.
    click(3, Q::SCMOD_CTRL);
    EXPECT_FALSE(expanded(0));
    EXPECT_FALSE(expanded(3));
    click(0, Q::SCMOD_CTRL);
    EXPECT_TRUE(expanded(0));
    EXPECT_TRUE(expanded(3));
    // Collapses the first block again, so that it is collapsed while the click on another margin
    // is tried on the second one.
    click(0, 0);
    SCNotification other;
    other.nmhdr.code = ::SCN_MARGINCLICK;
    other.margin = 1; // the line numbers: no folding
    other.position = widget_->linePosition(3);
    widget_->onNotify(&other);
    EXPECT_TRUE(expanded(3));

    // Focus activates the inactive page that holds the widget.
    page_->setActive(false);
    QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
    // Sent directly to the widget, so the result does not depend on the platform giving the window
    // real focus.
    QApplication::sendEvent(widget_, &focus);
    EXPECT_TRUE(page_->isActive());
}

TEST_F(WidgetTest, InlineHelpButtonFollowsTheCaretLine)
{
    widget_->setText(QStringLiteral("a\nb\nc\nd\n"));
    widget_->moveCursor(ulong(widget_->linePosition(2)));
    widget_->grab(); // paints, also where the window is not exposed
    QPushButton* button = widget_->inlineHelpButton();
    EXPECT_EQ(button->toolTip(), QStringLiteral("Activate inline help (CTRL+Space)."));
    EXPECT_TRUE(button->isVisible());
    const int h = widget_->pixelLineHeight();
    EXPECT_EQ(button->maximumHeight(), h);
    // The button is placed one line height from the right edge, and further left by the width of
    // the vertical scroll bar when that is visible.
    EXPECT_EQ(button->x(), widget_->width() -
                               (widget_->verticalScrollBar()->isVisible()
                                    ? widget_->verticalScrollBar()->width()
                                    : 0) -
                               h);
    const int y = int(send(Q::SCI_POINTYFROMPOSITION, 0, send(Q::SCI_GETCURRENTPOS)));
    // Scintilla reports y relative to the viewport, while the button is a child placed in the
    // widget's coordinates, hence the mapping.
    EXPECT_EQ(button->y(), widget_->viewport()->mapTo(widget_, QPoint(0, y)).y());
    // Setting the flag alone moves nothing; the button is hidden during the next paint, which the
    // grab below forces.
    widget_->inlineHelpButtonEnabled_ = false;
    widget_->grab(); // paints, also where the window is not exposed
    EXPECT_FALSE(button->isVisible());
}

TEST_F(WidgetTest, ErrorMarksAndLiveValidation)
{
    auto* bridge = widget_->syntaxHighlighter();
    widget_->setText(QStringLiteral("a\nb\nc\nd\nline four\n"));
    colourAll();
    const auto indicator = [&](long p) { return send(Q::SCI_INDICATORVALUEAT, 0, p) != 0; };
    bridge->setErrors({0, 0, 0, 0, 3});
    EXPECT_TRUE(widget_->isErrorMarginVisible());
    EXPECT_TRUE(hasMarker(4, 2));
    const long four = widget_->linePosition(4);
    EXPECT_FALSE(indicator(four + 1));
    EXPECT_TRUE(indicator(four + 2));
    EXPECT_TRUE(indicator(four + 8));
    int line = 0;
    int column = 0;
    // Returns line and column counted from 0, so the 3 passed in comes back as 2.
    bridge->firstError(&line, &column);
    EXPECT_EQ(line, 4);
    EXPECT_EQ(column, 2);
    bridge->clearErrors();
    EXPECT_FALSE(widget_->isErrorMarginVisible());
    EXPECT_FALSE(hasMarker(4, 2));
    EXPECT_FALSE(indicator(four + 2));

    // With the error margin shown, a finished command is checked; all its lines are marked.
    FakeProgram program;
    GuiProgram::global_->setProgram(&program);
    QList<int> answer = {0, 0, 5};
    // Stands in for the engine's check: 0 accepts the command, 1 rejects it with one error column
    // per line. The answer is captured by reference, so changing it later changes the following
    // replies.
    program.kernel().validate_ = [&](const QString& text, QList<int>* columns) {
        if (text.startsWith(QLatin1String("ok")))
            return 0;
        *columns = answer;
        return 1;
    };
    widget_->setText(QStringLiteral("ok\nzone a &\n  b &\n  cc dd\nok\n"));
    // The margin has to be shown before the colouring, because commands are checked during styling
    // and only while the margin is visible.
    widget_->showErrorMargin(true);
    colourAll();
    EXPECT_TRUE(
        program.kernel().validated_.contains(QStringLiteral("zone a &\n  b &\n  cc dd\n")));
    // Only finished commands are asked about.
    EXPECT_FALSE(program.kernel().validated_.contains(QStringLiteral("zone a &\n")));
    EXPECT_FALSE(hasMarker(0, 2));
    for (int l = 1; l < 4; ++l)
        EXPECT_TRUE(hasMarker(l, 2)) << l;
    EXPECT_FALSE(hasMarker(4, 2));
    const long three = widget_->linePosition(3);
    // The 5 given for the third line of the command counts from 1, so the mark begins at offset 4.
    EXPECT_FALSE(indicator(three + 3));
    EXPECT_TRUE(indicator(three + 4));
    // A line whose column is 0 is marked from its own start, not from the line before.
    EXPECT_TRUE(indicator(widget_->linePosition(1)));
    EXPECT_FALSE(indicator(widget_->linePosition(1) - 1));

    // A column list shorter than the command: the missing lines count as 0.
    answer = {4};
    // Removes the earlier markers and styles, so that the markers found below come from a new
    // check with the short answer.
    send(Q::SCI_MARKERDELETEALL, 2);
    send(Q::SCI_COLOURISE, 0, -1);
    send(Q::SCI_CLEARDOCUMENTSTYLE);
    colourAll();
    for (int l = 1; l < 4; ++l)
        EXPECT_TRUE(hasMarker(l, 2)) << l;
    widget_->hideErrorMargin();
}

// A Python page: the widget with the Python highlighter.
class PythonTest : public WidgetTest {
protected:
    // Replaces the base version instead of calling it, so that the page never receives the command
    // highlighter. The inherited TearDown still cleans up.
    void SetUp() override
    {
        page_ = std::make_unique<TestEditorPage>(QStringLiteral("script.py"));
        widget_ = new BraceWidget(page_.get());
        page_->layout()->addWidget(widget_);
        python_ = new PythonSyntaxHighlighter(widget_);
        widget_->setUpStyles();
        page_->resize(600, 400);
        page_->show();
    }
    // The styles of the characters first to last.
    std::vector<long> stylesOf(long first, long last)
    {
        std::vector<long> out;
        for (long p = first; p <= last; ++p)
            out.push_back(send(Q::SCI_GETSTYLEAT, ulong(p)));
        return out;
    }
    PythonSyntaxHighlighter* python_ = nullptr;
};

TEST_F(PythonTest, RulesStyleTheirMatches)
{
    // Columns first to last are inclusive and must all have the one style. The name "len" gets
    // style 1 as a builtin but 11 after a dot, and in "x = len(y)" the blank before the name is
    // styled with it.
    const struct {
        const char* line;
        int first;
        int last;
        long style;
    } cases[] = {
        {"def foo():", 0, 2, 0},       {"def foo():", 4, 6, 3},     {"def foo():", 7, 8, 4},
        {"class A:", 0, 4, 0},         {"class A:", 6, 6, 3},       {"x = len(y)", 3, 6, 1},
        {"x = len(y)", 0, 0, 11},      {"len(x)", 0, 2, 1},         {"a.len", 2, 4, 11},
        {"0o17", 0, 3, 10},            {"0b101", 0, 4, 10},         {"0x1F", 0, 3, 10},
        {"12L", 0, 2, 10},             {"1.5e-3", 0, 5, 10},        {"x = 1 # a 'b'", 6, 12, 8},
        {"x = 1 # a 'b'", 4, 4, 10},   {"self.a", 0, 3, 9},         {"r'a\\'b'", 0, 6, 5},
        {"s = \"a\" + 'b'", 4, 6, 6},  {"s = \"a\" + 'b'", 8, 8, 2}, {"x = [1]", 4, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        widget_->setText(QString::fromLatin1(c.line));
        colourAll();
        EXPECT_EQ(stylesOf(c.first, c.last),
                  std::vector<long>(size_t(c.last - c.first + 1), c.style));
    }
    // The builtin rule looks at the character before the name.
    const auto& rules = python_->rules();
    // Pins the number of rules, so adding or removing one means changing this value too.
    ASSERT_EQ(rules.size(), 214);
    QRegExp len;
    for (const auto& r : rules)
        if (r.format == 1 && r.pattern.pattern().endsWith(QLatin1String(")len\\b")))
            len = r.pattern;
    ASSERT_FALSE(len.isEmpty());
    EXPECT_EQ(len.indexIn(QStringLiteral("a.len")), -1);
    EXPECT_EQ(len.indexIn(QStringLiteral("'len'")), -1);
    EXPECT_EQ(len.indexIn(QStringLiteral("len(x)")), 0);
    // The name begins at 4, but the match starts at 3: the pattern consumes the character before
    // the name in order to examine it. At the start of a line there is none, and the match begins
    // at 0.
    EXPECT_EQ(len.indexIn(QStringLiteral("x = len(y)")), 3);
}

TEST_F(PythonTest, TripleQuotesCarryAcrossLines)
{
    // The state of a line tells the next one how it starts: 0 is code, 1 is inside ''' and 2
    // inside """. A ''' within an ordinary string opens nothing, so that row stays at 0.
    const struct {
        const char* text;
        std::vector<long> states;
        int line; // a line whose styles are checked from column first to its end
        int first;
        long style;
    } cases[] = {
        {"x = '''abc'''\ny", {0, 0}, 1, 0, 11},
        {"'''abc'''\ny", {0, 0}, 0, 0, 7},
        {"'''abc\ndef", {1, 1}, 0, 0, 7},
        {"x = \"\"\"abc\ndef", {2, 2}, 0, 4, 7},
        {"'''a\nb\n   \nc''' + 1\nd", {1, 1, 1, 0, 0}, 1, 0, 7},
        {"'''a\nb\n   \nc''' + 1\nd", {1, 1, 1, 0, 0}, 4, 0, 11},
        {"x = \"a'''b\"\ny", {0, 0}, 1, 0, 11},
        {"same\nsame", {0, 0}, 1, 0, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        widget_->setText(QString::fromLatin1(c.text));
        colourAll();
        std::vector<long> states;
        for (int l = 0; l < widget_->lineCount(); ++l)
            states.push_back(send(Q::SCI_GETLINESTATE, ulong(l)));
        EXPECT_EQ(states, c.states);
        const long start = widget_->linePosition(c.line) + c.first;
        // The line end position is one past the last character, while stylesOf() takes an
        // inclusive end.
        const long end = send(Q::SCI_GETLINEENDPOSITION, ulong(c.line)) - 1;
        EXPECT_EQ(stylesOf(start, end), std::vector<long>(size_t(end - start + 1), c.style));
    }
    // The closing line is a string up to its delimiter, then code again.
    widget_->setText(QStringLiteral("'''a\nc''' + 1\n"));
    colourAll();
    const long closing = widget_->linePosition(1);
    // Four characters are string: the "c" and the three quotes that close it. The state of this
    // line is 0 again, so the next line starts as code.
    EXPECT_EQ(stylesOf(closing, closing + 3), std::vector<long>(4, 7));
    EXPECT_EQ(send(Q::SCI_GETLINESTATE, 1), 0);
}

TEST_F(PythonTest, PythonPagesKeepThePythonBackground)
{
    HighlightInfo* info = module_->info_;
    const long python = makeRGB(245, 245, 245);
    ASSERT_EQ(info->getPythonBackground(), QColor(245, 245, 245));
    EXPECT_EQ(send(Q::SCI_STYLEGETBACK, Q::STYLE_DEFAULT), python);
    EXPECT_EQ(send(Q::SCI_STYLEGETBACK, 0), python);
    EXPECT_EQ(send(Q::SCI_STYLEGETBACK, 11), python);
    // Styles 18 and 19 are left as every other style: no error or tool-warning look.
    EXPECT_EQ(send(Q::SCI_STYLEGETBACK, 18), python);
    EXPECT_EQ(send(Q::SCI_STYLEGETBACK, 19), python);
    EXPECT_EQ(send(Q::SCI_STYLEGETFORE, 0), makeRGB(0, 0, 255));
    EXPECT_EQ(send(Q::SCI_STYLEGETITALIC, 8), 1);
    EXPECT_EQ(send(Q::SCI_STYLEGETBOLD, 3), 1);

    widget_->setText(QStringLiteral("import os\n"));
    widget_->setFocus();
    widget_->moveCursor(ulong(widget_->length()));
    // Typing sends real key events, so the styling is tried on text that grows by one character at
    // a time and not just on text set as a whole.
    QTest::keyClicks(widget_, QStringLiteral("def f(): return len(x)"));
    colourAll();
    EXPECT_EQ(send(Q::SCI_STYLEGETBACK, Q::STYLE_DEFAULT), python);
    const long typed = widget_->linePosition(1);
    // The Python rules tested here use styles up to 11. A higher number, such as the 20 that the
    // command highlighter gives to blanks, would mean the wrong highlighter had styled the line.
    for (long p = typed; p < widget_->length(); ++p)
        EXPECT_LE(send(Q::SCI_GETSTYLEAT, ulong(p)), 11) << p;
    EXPECT_EQ(send(Q::SCI_GETSTYLEAT, ulong(typed)), 0);

    // Attaching the command highlighter replaces the Python one.
    new ScintaxHighlighter(info, widget_);
    EXPECT_EQ(widget_->pythonSyntaxHighlighter(), nullptr);
    // The styles are set up again for the new highlighter; afterwards style 18 has a background of
    // its own instead of the Python one.
    widget_->setUpStyles();
    EXPECT_EQ(send(Q::SCI_STYLEGETBACK, 18), makeRGB(255, 102, 128));
}

} // namespace

#include "sckelvorwidget_test.moc"
