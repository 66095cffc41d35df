// The command prompt, offscreen: the history with its prefix search driven by keys, what
// leaves the row and when, the single-key mode, the keys handed elsewhere, the label, and a
// follower process of a multi-process run.
#include "guilib/src/prompt.h"

#include "guilib/tests/consoletestapp.h"

#include <QtCore/QFile>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <variant>
#include <vector>

// This executable answers the multi-process query itself, so that a test can play a follower
// process; the libraries' calls reach this definition.
namespace {
// The process number handed out by mpiProcess(), 0 for the leading process. Every test of this
// executable shares it, so a test that changes it must put 0 back before it builds a prompt of the
// leading kind.
int followerNumber = 0;
} // namespace
namespace shared {
int mpiProcess()
{
    return followerNumber;
}
} // namespace shared

namespace {

using kelvorxd::Prompt;
using kelvorxd::PromptLineEdit;

class PromptTest : public consoletest::Widgets {};

// setText() puts the line in without key events, and the Return then goes through the widget's own
// key handling, so recording in the history is exercised as for a user.
void submit(PromptLineEdit* edit, const QString& line)
{
    edit->setText(line);
    QTest::keyClick(edit, Qt::Key_Return);
}

// A typed text or a key pressed.
using Act = std::variant<QString, Qt::Key>;

TEST_F(PromptTest, HistoryAndPrefixSearch)
{
    const Qt::Key up = Qt::Key_Up;
    const Qt::Key down = Qt::Key_Down;
    struct Case {
        const char* name;
        QStringList submitted;
        std::vector<Act> acts;
        QString shown;
    };
    // Running out of lines has two outcomes. Without a prefix, Up stays on the oldest line: a, b
    // and four Ups end at a. With a typed prefix it returns to the prefix: mo gives MOdel gravity,
    // then model new, then mo, and a fourth Up stays at mo. Three Ups over a, b, a show a, b, b,
    // since the repeated a is held once, at the front.
    const Case cases[] = {
        {"Up shows the newest line", {"a", "b"}, {up}, "b"},
        {"Up stops at the oldest line", {"a", "b"}, {up, up, up, up}, "a"},
        {"a repeated line moves to the front", {"a", "b", "a"}, {up}, "a"},
        {"a repeated line is not kept twice", {"a", "b", "a"}, {up, up, up}, "b"},
        {"lines differing in case are distinct", {"Model", "model"}, {up, up}, "Model"},
        {"an empty line is stored at position 1", {"a", ""}, {up}, ""},
        {"and the line before it follows", {"a", ""}, {up, up}, "a"},
        {"an older empty entry is dropped", {"", "a", ""}, {up, up, up}, "a"},
        {"F3 is Up", {"a", "b"}, {Qt::Key_F3, Qt::Key_F3}, "a"},
        {"Down goes back to newer lines", {"a", "b", "c"}, {up, up, up, down}, "b"},
        {"Down on the edit slot empties the line", {"a"}, {QString("typed"), down}, ""},
        {"Up then Down to the slot empties the line", {"a"}, {up, down}, ""},
        {"a prefix finds the newest match in any case",
         {"model new", "plot", "MOdel gravity", "zone"},
         {QString("mo"), up},
         "MOdel gravity"},
        {"the next Up finds the next older match",
         {"model new", "plot", "MOdel gravity", "zone"},
         {QString("mo"), up, up},
         "model new"},
        {"no older match keeps the prefix",
         {"model new", "plot", "MOdel gravity", "zone"},
         {QString("mo"), up, up, up, up},
         "mo"},
        {"no match at all keeps the prefix", {"plot", "zone"}, {QString("mo"), up, up}, "mo"},
        {"Down from past the oldest finds the oldest match",
         {"model a", "plot", "model b"},
         {QString("mo"), up, up, up, down},
         "model a"},
        {"Down with a prefix skips lines that do not match",
         {"model a", "plot", "model b"},
         {QString("mo"), up, up, down},
         "model b"},
        {"Down with a prefix back to the slot shows the prefix",
         {"model a", "plot", "model b"},
         {QString("mo"), up, down},
         "mo"},
        {"Escape ends the search",
         {"model a", "plot"},
         {QString("mo"), up, Qt::Key_Escape, up},
         "plot"},
        {"Escape empties the line", {"a"}, {QString("typed"), Qt::Key_Escape}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new edit per case starts with an empty history and no search under way; a shared one
        // would let the lines of earlier cases turn up in later searches.
        PromptLineEdit edit(nullptr);
        for (const QString& line : c.submitted)
            submit(&edit, line);
        // keyClicks() sends key events for each character, unlike setText() in submit(), so the
        // edit sees the prefix being typed before an arrow key starts the search.
        for (const Act& act : c.acts) {
            if (const auto* typed = std::get_if<QString>(&act))
                QTest::keyClicks(&edit, *typed);
            else
                QTest::keyClick(&edit, std::get<Qt::Key>(act));
        }
        EXPECT_EQ(edit.text(), c.shown);
    }
}

TEST_F(PromptTest, HistoryKeepsTheNewest99Lines)
{
    PromptLineEdit edit(nullptr);
    for (int i = 0; i < 100; ++i)
        submit(&edit, QString("line %1").arg(i));
    QStringList seen;
    for (int i = 0; i < 100; ++i) {
        QTest::keyClick(&edit, Qt::Key_Up);
        seen << edit.text();
    }
    EXPECT_EQ(seen[0], "line 99");
    EXPECT_EQ(seen[98], "line 1");
    EXPECT_EQ(seen[99], "line 1");
    EXPECT_FALSE(seen.contains("line 0"));
    // A further line pushes the oldest out.
    submit(&edit, "line 100");
    for (int i = 0; i < 100; ++i)
        QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.text(), "line 2");
}

TEST_F(PromptTest, ReturnRecordsOnlyAfterTheLineWasTaken)
{
    Prompt prompt(nullptr);
    PromptLineEdit* edit = prompt.lineEdit();
    QStringList taken;
    QString lineWhileTaken;
    QString upWhileTaken;
    // The lambda runs inside the key press, since a connection without a receiver object is a
    // direct one. It can thus read the edit in the middle of the submission: the line must still
    // be there when the signal goes out and be emptied only afterwards.
    QObject::connect(&prompt, &Prompt::myReturnPressed, [&](const QString& line) {
        taken << line;
        lineWhileTaken = edit->text();
    });
    submit(edit, "first");
    EXPECT_EQ(taken, QStringList{"first"});
    EXPECT_EQ(lineWhileTaken, "first");
    EXPECT_EQ(edit->text(), "");

    // insertNewline submits like Return, history included.
    edit->setText("second");
    prompt.insertNewline();
    EXPECT_EQ(taken, (QStringList{"first", "second"}));
    EXPECT_EQ(edit->text(), "");
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "second");

    // An empty line leaves the row too.
    edit->clear();
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(taken.size(), 3);
    EXPECT_EQ(taken.last(), "");
}

TEST_F(PromptTest, GetKeyModeTakesExactlyOneKey)
{
    Prompt prompt(nullptr);
    PromptLineEdit* edit = prompt.lineEdit();
    std::vector<Qt::Key> keys;
    QStringList lines;
    QObject::connect(&prompt, &Prompt::keyPressed, [&](Qt::Key k) { keys.push_back(k); });
    QObject::connect(&prompt, &Prompt::myReturnPressed, [&](const QString& l) { lines << l; });

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Keys that would otherwise act on the line: Return would submit it, X would be typed, Escape
    // would empty it. Shift shows that a modifier pressed alone counts as the one key too.
    for (const Case c :
         {Case{Qt::Key_Return, Qt::NoModifier}, Case{Qt::Key_X, Qt::NoModifier},
          Case{Qt::Key_Escape, Qt::NoModifier}, Case{Qt::Key_Shift, Qt::ShiftModifier}}) {
        SCOPED_TRACE(c.key);
        keys.clear();
        edit->setText("pending");
        prompt.setGetKeyMode();
        QTest::keyClick(edit, c.key, c.modifiers);
        EXPECT_EQ(keys, std::vector<Qt::Key>{c.key});
        EXPECT_TRUE(lines.isEmpty());
        EXPECT_EQ(edit->text(), "pending");
    }
    // The mode is over: the next Return submits.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(lines, QStringList{"pending"});
    EXPECT_EQ(keys.size(), 1u);

    // A receiver that asks for a further key at once gets it.
    keys.clear();
    // The null receiver and slot drop every connection of this signal. With the first lambda left
    // in place, each key would be recorded twice.
    QObject::disconnect(&prompt, &Prompt::keyPressed, nullptr, nullptr);
    QObject::connect(&prompt, &Prompt::keyPressed, [&](Qt::Key k) {
        keys.push_back(k);
        // Asking again from inside the signal must not be undone when the signal returns. A rearms
        // the mode, B is taken by it, and C finds it over and is typed. The line then holds just
        // c, because pending went with the Return above.
        if (keys.size() == 1)
            prompt.setGetKeyMode();
    });
    prompt.setGetKeyMode();
    QTest::keyClick(edit, Qt::Key_A);
    QTest::keyClick(edit, Qt::Key_B);
    QTest::keyClick(edit, Qt::Key_C);
    EXPECT_EQ(keys, (std::vector<Qt::Key>{Qt::Key_A, Qt::Key_B}));
    EXPECT_EQ(edit->text(), "c");
}

// Records the key presses that reach the prompt row.
class KeyWatch : public QObject {
public:
    // Returning false lets each event go on to the row, so watching changes nothing. QTest sends
    // separate presses of Control and Shift for the modifiers; they are passed over, so that
    // Ctrl+Z gives one entry.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Control || k->key() == Qt::Key_Shift)
                return false;
            keys_ << QKeySequence(int(k->modifiers()) | k->key()).toString();
        }
        return false;
    }
    QStringList keys_;
};

TEST_F(PromptTest, KeysHandedElsewhere)
{
    Prompt prompt(nullptr);
    PromptLineEdit* edit = prompt.lineEdit();
    KeyWatch watch;
    // The filter sits on the row, not on the edit, so it sees a key only when the edit hands it
    // on. The letters abc are used up by the edit and do not appear in keys_.
    prompt.installEventFilter(&watch);
    QStringList help;
    int copies = 0;
    QObject::connect(&prompt, &Prompt::showHelp, [&](const QString& l) { help << l; });
    QObject::connect(&prompt, &Prompt::copyLinked, [&] { ++copies; });

    // Ctrl+Z goes to the row, never to the line's own undo.
    QTest::keyClicks(edit, "abc");
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), "abc");
    EXPECT_EQ(watch.keys_, (QStringList{"Ctrl+Z", "Ctrl+Shift+Z"}));

    // F1 hands over the whole line, wherever the cursor is.
    edit->setCursorPosition(1);
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(help, QStringList{"abc"});
    prompt.showF1Help();
    EXPECT_EQ(help, (QStringList{"abc", "abc"}));

    // Ctrl+C copies the console's selection only when the line has none.
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copies, 1);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(edit->text(), "abc");
}

TEST_F(PromptTest, LabelShowsThePromptUnlessBusy)
{
    Prompt prompt(nullptr);
    // A new prompt counts as busy until the first prompt text arrives; no setBusy() call is needed
    // to end that state.
    EXPECT_EQ(prompt.labelText(), "BUSY>");
    struct Step {
        const char* name;
        std::variant<bool, QString> act; // busy state or prompt text
        QString label;
    };
    // The steps act on one prompt in turn, so their order matters. Continue> comes while busy: it
    // is kept, the label stays BUSY>, and setBusy(false) brings up the kept text instead of the
    // older zorv3d>.
    const Step steps[] = {
        {"first prompt", QString("zorv3d>"), "zorv3d>"},
        {"busy", true, "BUSY>"},
        {"a prompt while busy waits", QString("Continue>"), "BUSY>"},
        {"and shows when busy ends", false, "Continue>"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (const auto* busy = std::get_if<bool>(&s.act))
            prompt.setBusy(*busy);
        else
            prompt.setPrompt(std::get<QString>(s.act), QString());
        EXPECT_EQ(prompt.labelText(), s.label);
    }
    // A start text replaces the line; an empty one leaves it.
    prompt.lineEdit()->setText("typed");
    prompt.setPrompt("zorv3d>", QString());
    EXPECT_EQ(prompt.lineEdit()->text(), "typed");
    prompt.setPrompt("zorv3d>", "model ");
    EXPECT_EQ(prompt.lineEdit()->text(), "model ");
}

TEST_F(PromptTest, InlineHelpButtonIsSquareAtTheLineHeight)
{
    Prompt prompt(nullptr);
    prompt.resize(400, 40);
    prompt.show();
    // Rendering the row into a pixmap forces the layout to be settled, and the event loop then
    // delivers what is still queued; the sizes below are read only after both.
    prompt.grab();
    QCoreApplication::processEvents();
    QPushButton* button = prompt.inlineHelpButton();
    EXPECT_EQ(button->toolTip(), "Activate inline help (CTRL+Space).");
    EXPECT_TRUE(QFile::exists(":/Icons/inline_help.png"));
    EXPECT_FALSE(button->icon().availableSizes().isEmpty());
    const int side = prompt.lineEdit()->height() + 2;
    EXPECT_EQ(button->maximumHeight(), side);
    EXPECT_EQ(button->maximumWidth(), side);
    EXPECT_LE(button->width(), side);
    EXPECT_LE(button->height(), side);
}

TEST_F(PromptTest, FollowerProcessKeepsLinesInTheRow)
{
    // The number is 1 only while the prompt is built, and the line is submitted with it back at 0.
    // The test thus rests on the prompt settling its role in its constructor.
    followerNumber = 1;
    Prompt prompt(nullptr);
    followerNumber = 0;
    QStringList lines;
    QObject::connect(&prompt, &Prompt::myReturnPressed, [&](const QString& l) { lines << l; });
    submit(prompt.lineEdit(), "model new");
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(prompt.lineEdit()->text(), "");
    QTest::keyClick(prompt.lineEdit(), Qt::Key_Up);
    EXPECT_EQ(prompt.lineEdit()->text(), "model new");

    // The leading process passes them on.
    Prompt leader(nullptr);
    QObject::connect(&leader, &Prompt::myReturnPressed, [&](const QString& l) { lines << l; });
    submit(leader.lineEdit(), "model new");
    EXPECT_EQ(lines, QStringList{"model new"});
}

} // namespace
