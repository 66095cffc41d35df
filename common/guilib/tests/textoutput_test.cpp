// The console's output view, offscreen: write sequences against the text and the line types
// kept per line, colours read back from the lines' formats, the context menu, the settings.
#include "guilib/src/textoutput.h"

#include "guilib/tests/consoletestapp.h"

#include "base/src/baseexception.h"
#include "base/tests/errorof.h"

#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextLayout>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <vector>

namespace {

using kelvorxd::TextOutput;
using LineType = TextOutput::LineType;

// The fixture adds nothing to its base; settings_, which CorruptStoredValues replaces for each
// case, is inherited.
class Output : public consoletest::Widgets {};

// One call to the view. The text of a Clear step is ignored, so the tables pass an empty string
// there.
struct Step {
    enum Op { Text, Info, Warn, Error, Clear } op;
    QString text;
};

// How the written text reaches the document: flushed after every call (as if each were written
// at once), or left to the view, which writes all calls at the next turn of the event loop.
enum class Flush { EachCall, EventLoop };

// Replays the steps on one view and returns only when all of their text is in the document, so a
// caller can compare at once.
void run(TextOutput& view, const std::vector<Step>& steps, Flush flush = Flush::EachCall)
{
    for (const Step& s : steps) {
        // The flush comes before the step, so the text of the previous call is already in the
        // document when this one is made. That matters most for Clear, which then has to remove
        // written text rather than text still waiting.
        if (flush == Flush::EachCall)
            view.flush();
        switch (s.op) {
        case Step::Text:
            view.textOutput(s.text);
            break;
        case Step::Info:
            view.informationOutput(s.text);
            break;
        case Step::Warn:
            view.warningOutput(s.text);
            break;
        case Step::Error:
            view.errorOutput(s.text);
            break;
        case Step::Clear:
            view.clear();
            break;
        }
    }
    // The loop flushes only ahead of a step, so the text of the last step still waits here. In the
    // other mode nothing has been written yet, and this one turn of the event loop has to deliver
    // all of it.
    if (flush == Flush::EachCall)
        view.flush();
    else
        QCoreApplication::processEvents();
}

// Reads the line type kept in each block's user state: 0 for normal text, 1 for information, 2 for
// warnings, 3 for errors. Qt reports -1 for a block whose state was never set, so a line the view
// forgot to mark fails the comparison.
std::vector<int> states(const TextOutput& view)
{
    std::vector<int> out;
    for (QTextBlock b = view.document()->firstBlock(); b.isValid(); b = b.next())
        out.push_back(b.userState());
    return out;
}

// The colour the highlighter gave the start of a line.
QColor colourOf(const QTextBlock& block)
{
    // The highlighter's colours are in the block's layout, not in the document's own character
    // formats. A line without any gives an invalid colour, which equals none of the expected ones.
    const auto formats = block.layout()->formats();
    return formats.isEmpty() ? QColor() : formats.first().format.foreground().color();
}

TEST_F(Output, WriteSequences)
{
    using S = Step;
    // The default row limit is far above the line count of any case, so only the cases that name
    // their own limit lose lines.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        QString text;
        std::vector<int> states; // empty: not checked
        int rows = 20000;
    };
    // A carriage return or backspace only moves the write position; old characters stay until
    // overwritten. "12345" then "\rab" steps back 5, overwrites 2 and leaves "ab345". An unused
    // back-step serves the next call and is then dropped: after "abc", "\b\bX" uses one of two
    // steps and "Y" the other, giving "aXY". After "abcd", the call "\b\b\b" leaves three steps,
    // "X" uses one, and "Y" goes to the end: "aXcdY". A notice brings its own line end, held back
    // like a final "\n", but starts no new line itself: "e" then warning "f" gives "e+++ f".
    const Case cases[] = {
        {"carriage return overwrites from the line's start",
         {{S::Text, "12345"}, {S::Text, "\rab"}},
         "ab345",
         {0}},
        {"backspaces step back one character each",
         {{S::Text, "abc"}, {S::Text, "\b\bX"}},
         "aXc",
         {}},
        {"a remaining back-step carries to the next call",
         {{S::Text, "abc"}, {S::Text, "\b\bX"}, {S::Text, "Y"}},
         "aXY",
         {}},
        {"longer text than the stepped-back part is written whole",
         {{S::Text, "50%"}, {S::Text, "\r100%"}},
         "100%",
         {}},
        {"a progress line keeps rewriting one line",
         {{S::Text, "\r10%"}, {S::Text, "\r20%"}, {S::Text, "\r30%"}},
         "30%",
         {0}},
        {"a carriage return after a finished line starts a new one",
         {{S::Text, "done\n"}, {S::Text, "\rnext"}},
         "done\nnext",
         {0, 0}},
        {"a final line end is held back: no empty last line",
         {{S::Text, "abc\n"}, {S::Text, "def\n"}},
         "abc\ndef",
         {0, 0}},
        {"a trailing carriage return leaves the back-step for the next call",
         {{S::Text, "12345"}, {S::Text, "\r"}, {S::Text, "ab"}},
         "ab345",
         {}},
        {"carriage return inside a call after a line feed", {{S::Text, "a\nb\rc"}}, "a\nc", {}},
        {"clearing keeps the pending line end",
         {{S::Text, "x\n"}, {S::Clear, ""}, {S::Text, "y"}},
         "\ny",
         {}},
        {"the row limit keeps the newest lines",
         {{S::Text, "1\n"}, {S::Text, "2\n"}, {S::Text, "3\n"}, {S::Text, "4\n"}, {S::Text, "5\n"}},
         "3\n4\n5",
         {},
         3},
        {"one call beyond the row limit",
         {{S::Text, "0"}, {S::Text, "1\n2\n3\n4\n5\n"}, {S::Text, "6"}},
         "4\n5\n6",
         {},
         3},
        {"information", {{S::Info, "x"}}, "--- x", {1}},
        {"warning", {{S::Warn, "x"}}, "+++ x", {2}},
        {"error", {{S::Error, "x"}}, "*** x", {3}},
        {"each line keeps the type it was written with",
         {{S::Info, "a"}, {S::Warn, "b"}, {S::Error, "c"}, {S::Text, "d"}},
         "--- a\n+++ b\n*** c\nd",
         {1, 2, 3, 0}},
        {"normal text after a notice starts its own line",
         {{S::Text, "x\n"}, {S::Info, "note"}, {S::Text, "y"}},
         "x\n--- note\ny",
         {0, 1, 0}},
        {"text after an overwrite that stopped short goes to the line's end",
         {{S::Text, "12345"}, {S::Text, "\r"}, {S::Text, "ab"}, {S::Text, "c"}},
         "ab345c",
         {0}},
        {"text after a back-step goes to the line's end",
         {{S::Text, "abcd"}, {S::Text, "\b\b\b"}, {S::Text, "X"}, {S::Text, "Y"}},
         "aXcdY",
         {0}},
        {"lines of one call keep its type among other types",
         {{S::Text, "a\nb\n"}, {S::Error, "c"}, {S::Text, "d\ne"}, {S::Warn, "f"}},
         "a\nb\n*** c\nd\ne+++ f",
         {0, 0, 3, 0, 2}},
        {"clearing drops what was written before it",
         {{S::Text, "a\nb"}, {S::Info, "c"}, {S::Clear, ""}, {S::Text, "d"}},
         "\nd",
         {}},
        {"many calls beyond the row limit",
         {{S::Text, "1\n2\n"}, {S::Info, "3"}, {S::Text, "4\n"}, {S::Text, "5\n"}, {S::Error, "6"}},
         "4\n5\n*** 6",
         {0, 0, 3},
         3},
    };
    // Both ways share one table, so joining several calls into one write must not change the text
    // or the line types.
    for (const Flush flush : {Flush::EachCall, Flush::EventLoop}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(flush == Flush::EachCall ? "flushed after each call" : "event loop");
            // Each case needs a new view, because a held-back line end or an unused back-step
            // would otherwise run into the next case, and clear() does not drop the line end.
            TextOutput view(nullptr, c.rows);
            run(view, c.steps, flush);
            EXPECT_EQ(view.toPlainText(), c.text);
            if (!c.states.empty()) {
                EXPECT_EQ(states(view), c.states);
            }
        }
    }
}

// The calls written between two turns of the event loop reach the document in one edit, in
// their colours; a flush writes them at once.
TEST_F(Output, CallsBetweenTwoTurnsAreOneEdit)
{
    TextOutput view(nullptr, 100);
    view.show();
    // Let the events queued by show() pass before the spy is attached, so that only edits made by
    // the calls below are counted.
    QCoreApplication::processEvents();
    QSignalSpy edits(view.document(), &QTextDocument::contentsChange);
    view.textOutput("a\nb\nc\n");
    view.errorOutput("x");
    view.textOutput("d\ne");
    view.informationOutput("f");
    // Nothing is in the document before the event loop turns, and reading the text does not force
    // it out.
    EXPECT_EQ(view.toPlainText(), "");
    QCoreApplication::processEvents();
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(view.toPlainText(), "a\nb\nc\n*** x\nd\ne--- f");
    const QColor black(Qt::black), red(255, 0, 0), green(0, 128, 0);
    // One colour for each of the six lines. The last line, "e--- f", begins with normal text but
    // is green from its start, because a line has a single type and the later call sets it.
    const std::vector<QColor> before{black, black, black, red, black, green};
    // A later colour change repaints each line in its own type's colour.
    const std::vector<QColor> after{black, black, black, Qt::magenta, black, green};
    const auto colours = [&] {
        std::vector<QColor> out;
        for (QTextBlock b = view.document()->firstBlock(); b.isValid(); b = b.next())
            out.push_back(colourOf(b));
        return out;
    };
    EXPECT_EQ(colours(), before);
    view.setErrorColor(Qt::magenta);
    EXPECT_EQ(colours(), after);

    edits.clear();
    // The notice before it left a line end pending. That is written first, so the carriage return
    // finds an empty line and "e--- f" is not overwritten. The line end and the "g" still make one
    // edit.
    view.textOutput("\rg");
    view.flush();
    EXPECT_EQ(view.toPlainText(), "a\nb\nc\n*** x\nd\ne--- f\ng");
    EXPECT_EQ(edits.count(), 1);
}

// A line longer than the limit shows its first characters and a note of how many it had
// beyond them, however the line arrives; the next line is whole again.
TEST_F(Output, LongLinesShowTheirStartAndANote)
{
    using S = Step;
    // Taking the limit from the class keeps the cases right on the boundary if its value changes.
    const int limit = TextOutput::lineLimit;
    const QString full(limit, QLatin1Char('a'));
    // The note that replaces the cut part; n counts only the characters beyond the limit.
    const auto note = [](int n) { return QStringLiteral(" ... (%1 more characters)").arg(n); };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        QString text;
    };
    // The count covers the line as shown, prefix included: "--- " takes 4 places, so a notice of
    // limit characters loses its last 4. In pieces, limit - 1 characters, "ab" and "cd" make limit
    // + 3, hence note(3). A carriage return resets the count, or the rewritten line would be
    // reported as limit characters too long. Normal text gets its note only once the line end
    // arrives, since more may follow; a notice is complete with its call and gets it at once.
    const Case cases[] = {
        {"exactly the limit is whole", {{S::Text, full + "\nb"}}, full + "\nb"},
        {"one more character", {{S::Text, full + "z\nb"}}, full + note(1) + "\nb"},
        {"in pieces: the count goes on across calls",
         {{S::Text, full.left(limit - 1)}, {S::Text, "ab"}, {S::Text, "cd\n"}, {S::Text, "e"}},
         full + note(3) + "\ne"},
        {"a notice line is cut too", {{S::Info, full}}, "--- " + full.left(limit - 4) + note(4)},
        {"a carriage return starts the count again",
         {{S::Text, full}, {S::Text, "\r" + full}, {S::Text, "\n"}},
         full},
        {"the note waits for the line's end", {{S::Text, full + "xyz"}}, full},
    };
    for (const Flush flush : {Flush::EachCall, Flush::EventLoop}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            TextOutput view(nullptr, 100);
            run(view, c.steps, flush);
            EXPECT_EQ(view.toPlainText(), c.text);
        }
    }
}

TEST_F(Output, ColourChangeRepaintsEarlierLines)
{
    TextOutput view(nullptr, 100);
    view.show();
    // The signal belongs to the notice colour alone; the table expects it once for that type and
    // not at all for the others.
    QSignalSpy notices(&view, &TextOutput::noticeColorChanged);
    view.informationOutput("first");
    view.textOutput("plain\n");
    view.warningOutput("careful");
    view.flush();
    const QTextDocument* doc = view.document();
    EXPECT_EQ(colourOf(doc->findBlockByNumber(0)), QColor(0, 128, 0));
    EXPECT_EQ(colourOf(doc->findBlockByNumber(2)), QColor(255, 85, 0));

    // The line is the number of the block written with that type above; noticeSignals is how often
    // noticeColorChanged must fire for the change.
    struct Case {
        LineType type;
        QColor colour;
        int line;
        int noticeSignals;
    };
    const Case cases[] = {
        {TextOutput::NoticeLineType, QColor(Qt::blue), 0, 1},
        {TextOutput::WarningLineType, QColor(Qt::magenta), 2, 0},
        {TextOutput::NormalLineType, QColor(Qt::darkGray), 1, 0},
    };
    // All cases work on the same view, so the changes add up. The checks after the loop rely on
    // this: the notice line must still be blue after the two later changes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        notices.clear();
        view.setForeground(c.colour, c.type);
        EXPECT_EQ(colourOf(doc->findBlockByNumber(c.line)), c.colour);
        EXPECT_EQ(view.getColor(c.type), c.colour);
        // An assertion that stops the test, because the next check takes the first signal from the
        // list and needs one to be there.
        ASSERT_EQ(notices.count(), c.noticeSignals);
        if (c.noticeSignals) {
            EXPECT_EQ(notices.first().first().value<QColor>(), c.colour);
        }
    }
    // The other lines keep their own type's colour.
    EXPECT_EQ(colourOf(doc->findBlockByNumber(0)), QColor(Qt::blue));
    EXPECT_EQ(colourOf(doc->findBlockByNumber(2)), QColor(Qt::magenta));

    // A line continued by a later type is painted in the type it now holds.
    view.textOutput("tail");
    // "tail" has no line end, so the warning goes on in the same line and turns it from normal to
    // warning. Magenta is the warning colour set in the loop above.
    view.warningOutput("end");
    view.flush();
    const QTextBlock last = doc->lastBlock();
    EXPECT_EQ(last.text(), "tail+++ end");
    EXPECT_EQ(colourOf(last), QColor(Qt::magenta));
}

TEST_F(Output, ContextMenu)
{
    // Copy is to be enabled only when there is a selection.
    struct Case {
        bool select;
        bool copyEnabled;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.select);
        TextOutput view(nullptr, 100);
        view.resize(300, 200);
        view.show();
        view.textOutput("some text");
        view.flush();
        if (c.select)
            view.selectAll();
        QStringList texts;
        // Starts as the opposite of what is expected, so the test fails if the menu never opens or
        // has no "Copy" entry.
        bool copyEnabled = !c.copyEnabled;
        // The timer must be set before the event is sent: the menu runs its own event loop inside
        // sendEvent, and only a callback already queued can look at it and close it. The captured
        // locals are still alive then.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A failed assertion leaves only this lambda, not the test; the texts then stay empty
            // and the comparison below fails too.
            ASSERT_NE(menu, nullptr);
            for (QAction* a : menu->actions()) {
                texts << a->text();
                if (a->text() == "Copy")
                    copyEnabled = a->isEnabled();
            }
            // "Clear All" empties the view.
            menu->actions().last()->trigger();
            // Triggering an action from code does not close the popup. Without this the menu's
            // event loop would go on and sendEvent would not return.
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                view.viewport()->mapToGlobal(QPoint(10, 10)));
        // The event goes to the viewport, which is where a scroll area receives mouse input and
        // from where it passes the event on to the view.
        QApplication::sendEvent(view.viewport(), &event);
        // The empty text is the separator before "Clear All".
        EXPECT_EQ(texts, (QStringList{"Copy", "Select All", "", "Clear All"}));
        EXPECT_EQ(copyEnabled, c.copyEnabled);
        EXPECT_EQ(view.toPlainText(), "");
    }
}

TEST_F(Output, SettingsReadBackGiveTheSameView)
{
    const QFont font("DejaVu Sans Mono", 13);
    {
        // This view lives in its own block, so it is gone before the store is inspected and a
        // second view reads it.
        TextOutput view(nullptr, 100);
        // Defaults when nothing is stored.
        EXPECT_EQ(view.getBackground(), QColor(222, 232, 246));
        EXPECT_EQ(view.lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_EQ(view.getColor(TextOutput::NormalLineType), QColor(Qt::black));
        EXPECT_EQ(view.getColor(TextOutput::NoticeLineType), QColor(0, 128, 0));
        EXPECT_EQ(view.getColor(TextOutput::WarningLineType), QColor(255, 85, 0));
        EXPECT_EQ(view.getColor(TextOutput::ErrorLineType), QColor(255, 0, 0));
        EXPECT_EQ(view.getFont().family(), "Courier New");
        EXPECT_EQ(view.getFont().pointSize(), 10);

        view.setBackground(QColor(10, 20, 30));
        // Mode 1 is read back below as QPlainTextEdit::WidgetWidth; the default checked above is
        // NoWrap.
        view.setWrapMode(1);
        view.setNormalColor(QColor(1, 2, 3));
        view.setNoticeColor(QColor(4, 5, 6));
        view.setWarningColor(QColor(7, 8, 9));
        view.setErrorColor(QColor(10, 11, 12));
        view.setFont(font);
    }
    {
        QSettings store(QSettings::UserScope, "Kelvor", KELVOR_ENGINE_KEY);
        store.beginGroup("Terminal");
        // One key for each of the seven setters called above: background, wrap mode, four colours
        // and font. A setter that stored nothing, or an extra key, changes the count.
        EXPECT_EQ(store.childKeys().size(), 7);
    }
    TextOutput view(nullptr, 100);
    // Attached after construction, so loading the stored font is not counted and the single
    // setFont below gives exactly one signal.
    QSignalSpy fonts(&view, &TextOutput::fontChanged);
    EXPECT_EQ(view.getBackground(), QColor(10, 20, 30));
    EXPECT_EQ(view.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(view.getColor(TextOutput::NormalLineType), QColor(1, 2, 3));
    EXPECT_EQ(view.getColor(TextOutput::NoticeLineType), QColor(4, 5, 6));
    EXPECT_EQ(view.getColor(TextOutput::WarningLineType), QColor(7, 8, 9));
    EXPECT_EQ(view.getColor(TextOutput::ErrorLineType), QColor(10, 11, 12));
    EXPECT_EQ(view.getFont(), font);
    EXPECT_EQ(view.document()->defaultFont(), font);
    // The background is on the viewport's palette, and a new font reaches the document.
    EXPECT_EQ(view.viewport()->palette().color(QPalette::Active, QPalette::Base),
              QColor(10, 20, 30));
    view.setFont(QFont("DejaVu Sans Mono", 8));
    EXPECT_EQ(fonts.count(), 1);
    EXPECT_EQ(view.document()->defaultFont().pointSize(), 8);
}

TEST_F(Output, CorruptStoredValues)
{
    // A font this small has a line spacing of 0.
    QFont tiny("DejaVu Sans Mono");
    tiny.setPointSizeF(0.01);
    // The font case and the exception check at the end depend on this. If the font had a positive
    // line spacing here, they would test nothing.
    ASSERT_EQ(QFontMetrics(tiny).lineSpacing(), 0);
    struct Case {
        const char* name;
        QString key;
        QVariant stored;
    };
    const Case cases[] = {
        {"a colour that is none", "noticeColor", QStringLiteral("no colour at all")},
        {"a font that is none", "font", 17},
        {"a font of line spacing 0", "font", tiny},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings_.reset(); // before the next one: a redirect ends by pointing elsewhere
        // Assigning alone would build the new redirect first and destroy the old one afterwards,
        // which is why the reset stands before it. Each case thus begins with an empty store.
        settings_ = std::make_unique<shared::test::SettingsRedirect>();
        {
            // The block ends the QSettings object, which writes its values out, before the view
            // below reads them.
            QSettings store(QSettings::UserScope, "Kelvor", KELVOR_ENGINE_KEY);
            store.beginGroup("Terminal");
            store.setValue(c.key, c.stored);
        }
        TextOutput view(nullptr, 100);
        // An unreadable colour is not replaced by its default: the notice colour stays invalid. In
        // the two font cases it was not stored and has its valid default.
        EXPECT_EQ(view.getColor(TextOutput::NoticeLineType).isValid(), c.key != "noticeColor");
        EXPECT_EQ(view.getColor(TextOutput::ErrorLineType), QColor(255, 0, 0));
        // Both bad fonts must have been replaced by one with a real line height, since
        // getLinesVisible throws when the spacing is 0.
        EXPECT_GT(QFontMetrics(view.getFont()).lineSpacing(), 0);
        EXPECT_NO_THROW(view.getLinesVisible());
        view.informationOutput("still written");
        view.flush();
        EXPECT_EQ(view.toPlainText(), "--- still written");
    }
    // The stored defaults replace such a font only at construction.
    TextOutput view(nullptr, 100);
    // setFont accepts the font as it is, so the error shows only when the visible rows are asked
    // for.
    view.setFont(tiny);
    EXPECT_EQ(kelvor::test::errorOf<Exception>([&] { view.getLinesVisible(); }),
              TextOutput::corruptDefaultsMessage().toStdString());
    EXPECT_EQ(TextOutput::corruptDefaultsMessage(),
              "It appears the stored defaults are corrupted. Clear the registry in Windows or "
              "~/.config/Kelvor in Linux.");
}

TEST_F(Output, VisibleRowsFollowTheHeight)
{
    TextOutput view(nullptr, 100);
    // Attached before the resize and the show, so that the signals they cause are recorded.
    QSignalSpy rows(&view, &TextOutput::visibleRows);
    view.resize(300, 400);
    view.show();
    // Stops the test if no signal came, because rows.last() below needs at least one entry.
    ASSERT_FALSE(rows.isEmpty());
    // Only whole rows count, as the integer division drops the rest: a viewport 390 high with a
    // spacing of 16 gives 24. The height is the viewport's, without the frame around it.
    const int expected = view.viewport()->height() / QFontMetrics(view.getFont()).lineSpacing();
    EXPECT_GT(expected, 1);
    // Showing and resizing may report more than once; only the last value has to match the final
    // height.
    EXPECT_EQ(rows.last().first().toInt(), expected);
    EXPECT_EQ(view.getLinesVisible(), expected);
}

} // namespace
