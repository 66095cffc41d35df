// The input stack and its items: file lines, labels and start lines, reading order, push and
// pop notices, unwinding after errors, echo with the mail password masked, refused files, the
// depth limit, state commands.
#include "module/src/inputstack.h"

#include "base/src/baseexception.h"
#include "module/src/inputitem.h"
#include "module/src/parse.h"
#include "utility/interface/itextinput.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <malloc.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using kelvor::InputContext;
using kelvor::InputLine;
using namespace kelvorxd;

// Gives each test a directory of its own, which goes away with the fixture together with the files
// written in it.
class InputTest : public ::testing::Test {
protected:
    // Returns the full path. The file is closed as f goes out of scope, so its bytes are on disk
    // before the caller opens it again.
    QString write(const QString& name, const QByteArray& text)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    // Reads the item to its end and pairs each text with its line number. The item is used up
    // afterwards, so a test makes a new one for each starting point.
    static std::vector<std::pair<QString, uint32_t>> drain(kelvor::IInputItem& item)
    {
        std::vector<std::pair<QString, uint32_t>> out;
        InputLine l;
        while (item.getLine(InputContext(), &l))
            out.emplace_back(l.text_, l.line_);
        return out;
    }
    QTemporaryDir dir_;
};

using Lines = std::vector<std::pair<QString, uint32_t>>;

TEST_F(InputTest, FileItemsNumberLinesAndStartAtLinesOrLabels)
{
    const QString path = write(QStringLiteral("run.dat"), "a\r\n:stage2 ; go\nb\n  :END\nc\n");
    InputItemFile whole(path);
    // Label lines are not handed out but still count. Of the five lines, 2 and 4 are labels, which
    // leaves 1, 3 and 5. The carriage return after "a" is gone too.
    EXPECT_EQ(drain(whole), (Lines{{"a", 1}, {"b", 3}, {"c", 5}}));
    EXPECT_EQ(whole.name(), QFileInfo(path).absoluteFilePath());
    EXPECT_STREQ(whole.type(), "file");
    // The label is found without regard to case, and the comment behind it in the file is not part
    // of it. Reading starts on the line after the label.
    InputItemFile fromLabel(path, 0, QStringLiteral("STAGE2"));
    EXPECT_EQ(drain(fromLabel), (Lines{{"b", 3}, {"c", 5}}));
    InputItemFile fromLine(path, 2);
    EXPECT_EQ(drain(fromLine), (Lines{{"b", 3}, {"c", 5}}));
    // Skipping all five lines is allowed and leaves nothing to read; skipping six is the error
    // tested below.
    InputItemFile atEnd(path, 5);
    EXPECT_TRUE(drain(atEnd).empty());

    // Gives the error text of whatever is run, or an empty string if nothing was thrown, so a
    // missing error fails the comparison like a wrong one.
    auto message = [](auto make) -> std::string {
        try {
            make();
        } catch (const Exception& e) {
            return e.what();
        }
        return {};
    };
    EXPECT_EQ(message([&] { InputItemFile item(path, 0, QStringLiteral("nope")); }),
              "Label \"nope\" not found in data file \"" + path.toStdString() + "\".");
    EXPECT_EQ(message([&] { InputItemFile item(path, 6); }),
              "Data file \"" + path.toStdString() +
                  "\" has 5 lines; it cannot be read from line 7.");
    const QString missing = dir_.filePath(QStringLiteral("missing.dat"));
    // The errors come from the constructor, so a bad file never gets as far as being pushed.
    EXPECT_EQ(message([&] { InputItemFile item(missing); }),
              "Unable to open data file \"" + missing.toStdString() + "\".");
}

TEST_F(InputTest, StackReadsTheTopItemFirstAndAnnouncesEachItemOnce)
{
    std::vector<std::string> notices;
    // The receiver and the notices are declared outside the block because the stack still sends
    // pop notices while it is destroyed, and both must exist then.
    struct Receiver : shared::Connector {
    } receiver;
    {
        InputStack stack;
        stack.pushSignal_.connect(
            &receiver, [&](const char* type, const QString& name, bool start) {
                notices.push_back(std::string("push ") + type + " " + name.toStdString() +
                                  (start ? " start" : ""));
            });
        stack.popSignal_.connect(&receiver, [&](const char* type, const QString& name) {
            notices.push_back(std::string("pop ") + type + " " + name.toStdString());
        });
        stack.push(new InputItemStringList(
            QStringList{QStringLiteral("one"), QStringLiteral("two")}, QStringLiteral("Outer")));
        // The 5 is the line number of the list's first line, as the check of line_ below shows.
        stack.push(new InputItemStringList(QStringList{QStringLiteral("inner")},
                                           QStringLiteral("Inner"), 5));
        InputContext c;
        InputLine l = stack.getInput(c);
        EXPECT_EQ(l.text_, QStringLiteral("inner"));
        EXPECT_EQ(l.line_, 5u);
        EXPECT_EQ(l.source_, QStringLiteral("Inner"));
        // "Inner" has run out, but it is popped only by this read, which then goes on to the item
        // beneath. That is why its pop notice comes before the push of "Left".
        EXPECT_EQ(stack.getInput(c).text_, QStringLiteral("one"));
        EXPECT_EQ(stack.size(), 1);
        EXPECT_EQ(stack.getInput(c).text_, QStringLiteral("two"));
        // "Outer" has given its last line but stays on the stack until a read finds it empty, so
        // "Left" is pushed on top of it.
        stack.push(
            new InputItemStringList(QStringList{QStringLiteral("left")}, QStringLiteral("Left")));
        EXPECT_EQ(stack.getInput(c).text_, QStringLiteral("left"));
        // The rest goes with the stack.
    }
    // An item is announced with "start" once, at its push. Returning to "Outer" after "Inner"
    // gives no further notice. The last two pops come from the end of the block, top item first.
    EXPECT_EQ(notices, (std::vector<std::string>{"push list Outer start", "push list Inner start",
                                                 "pop list Inner", "push list Left start",
                                                 "pop list Left", "pop list Outer"}));
    InputStack empty;
    // Reading an empty stack gives an empty line and no error, so a caller tells the end by asking
    // for current().
    const InputLine none = empty.getInput(InputContext());
    EXPECT_TRUE(none.text_.isEmpty());
    EXPECT_EQ(empty.current(), nullptr);
}

// The owner's signals hear every notice first, the stack's own listeners after them, each
// whether or not the other side listens; the pops of the items left go out with the stack.
TEST_F(InputTest, StackForwardsItsNoticesToItsOwnersSignalsFirst)
{
    const struct {
        bool owner; // the owner's signals have a listener
        bool own;   // the stack's own signals have one
        std::vector<std::string> heard;
    } cases[] = {
        {true, true,
         {"owner push list A start", "push list A start", "owner push list B start",
          "push list B start", "owner pop list B", "pop list B", "owner pop list A",
          "pop list A"}},
        {true, false,
         {"owner push list A start", "owner push list B start", "owner pop list B",
          "owner pop list A"}},
        {false, true, {"push list A start", "push list B start", "pop list B", "pop list A"}},
        {false, false, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> heard;
        struct Receiver : shared::Connector {
        } receiver;
        // Connects one listener to each of a push and a pop signal, and writes who in front of
        // each notice so that the two sides can be told apart in one list.
        auto listen = [&](const InputStack::PushSignal& push, const InputStack::PopSignal& pop,
                          const std::string& who) {
            // heard is shared by reference so that both sides write into one sequence. who is
            // copied, because the string passed to listen is gone by the time a notice arrives.
            push.connect(&receiver, [&heard, who](const char* type, const QString& name,
                                                  bool start) {
                heard.push_back(who + "push " + type + " " + name.toStdString() +
                                (start ? " start" : ""));
            });
            pop.connect(&receiver, [&heard, who](const char* type, const QString& name) {
                heard.push_back(who + "pop " + type + " " + name.toStdString());
            });
        };
        // The stack gets the addresses of these signals and uses them while it is destroyed, so
        // they are declared outside the block that holds it.
        InputStack::PushSignal ownerPush;
        InputStack::PopSignal ownerPop;
        if (c.owner)
            listen(ownerPush, ownerPop, "owner ");
        {
            InputStack stack;
            // Done before the first push, so that the owner's signals hear that push too. They are
            // handed over even when they have no listener.
            stack.forwardNotices(&ownerPush, &ownerPop);
            if (c.own)
                listen(stack.pushSignal_, stack.popSignal_, "");
            stack.push(new InputItemStringList(QStringList{QStringLiteral("a")},
                                               QStringLiteral("A")));
            stack.push(new InputItemStringList(QStringList{QStringLiteral("b")},
                                               QStringLiteral("B")));
            EXPECT_EQ(stack.getInput(InputContext()).text_, QStringLiteral("b"));
            // This read finds B empty and pops it. A is popped when the block ends, which is still
            // before the comparison below.
            EXPECT_EQ(stack.getInput(InputContext()).text_, QStringLiteral("a"));
        }
        EXPECT_EQ(heard, c.heard) << c.owner << c.own;
    }
}

TEST_F(InputTest, ErrorsUnwindToAnItemThatKeepsReading)
{
    InputStack stack;
    // Made with true, this keyboard item goes on reading after an error. Being at the bottom, it
    // makes the unwinding go through the list and the file first.
    stack.push(new InputItemKeyboard(true, InputItemKeyboard::pausedPrompt));
    stack.push(new InputItemFile(write(QStringLiteral("a.dat"), "x\n")));
    stack.push(new InputItemStringList(QStringList{QStringLiteral("y")}, QStringLiteral("L")));
    // False means that the unwinding stopped at an item that keeps reading; that item stays on the
    // stack as the current one.
    EXPECT_FALSE(stack.popToExpectedErrorItem());
    ASSERT_NE(stack.current(), nullptr);
    EXPECT_STREQ(stack.current()->type(), "keyboard");
    InputStack plain;
    plain.push(new InputItemKeyboard());
    plain.push(new InputItemStringList(QStringList{QStringLiteral("y")}, QStringLiteral("L")));
    // A keyboard item made without arguments does not stop the unwinding, so the whole stack is
    // emptied and the answer is true.
    EXPECT_TRUE(plain.popToExpectedErrorItem());
    EXPECT_EQ(plain.current(), nullptr);
}

// Reads the stack's lines as the command loop does: each line split once by the parser, and
// echoed as the parser masks it.
std::vector<QString> readEchoed(InputStack& stack, const QString& prompt)
{
    std::vector<QString> echoed;
    // The callback writes into a local of this function, so the stack may echo through it only
    // while this function runs.
    stack.setEcho(
        [&](const QString& p, const QString& text) { echoed.push_back(p + text); });
    Parse parse;
    InputContext c;
    c.prompt_ = prompt;
    while (stack.current()) {
        const InputLine line = stack.getInput(c);
        // The last item is popped by the read that finds it empty, and that read gives an empty
        // line. Without this check the empty line would be echoed as if it had been in a file.
        if (!stack.current() && line.text_.isEmpty())
            break;
        // Parsing comes before the echo because the mask depends on the words found. True means
        // the command goes on in the next line.
        const bool continued = parse.addTokens(line);
        // The parser keeps the lines of an unfinished command, and the newest is the last of them.
        // For "program &", "mail &", "password secret3" the third line is asked for with index 2.
        if (stack.echoDue())
            stack.echo(c.prompt_, parse.maskedLine(int(parse.getOriginalInput().size()) - 1));
        // Clearing while a command is still open would lose the words "program mail" from earlier
        // lines, and the password in a later line would go unmasked.
        if (!continued)
            parse.clear();
    }
    return echoed;
}

TEST_F(InputTest, EchoShowsFileLinesWithTheMailPasswordMasked)
{
    // The lines cover a password on the same line, in quotes, after one or more continued lines,
    // and after a continued line that holds nothing but a comment. The last two leave the program
    // command, and one has the intrinsic's call inside a title.
    const QString path = write(QStringLiteral("m.dat"), "program mail password secret ; c\n"
                                                        "mail pass 'two words'\n"
                                                        "prog mail &\n"
                                                        "  password hidden\n"
                                                        "program &\n"
                                                        "mail &\n"
                                                        "password secret3 ; three lines\n"
                                                        "program mail password &\n"
                                                        "  & ; still open\n"
                                                        "  last\n"
                                                        "model title 'mail.password(abc)'\n"
                                                        "model new\n");
    InputStack stack;
    stack.push(new InputItemFile(path));
    // The mask replaces the password word with its quotes, while indents, continuation signs and
    // comments stay as written. "mail pass" is masked without "program" in front because the
    // command of the line before carries over.
    EXPECT_EQ(readEchoed(stack, QStringLiteral("zorv3d>")),
              (std::vector<QString>{
                  QStringLiteral("zorv3d>program mail password ******** ; c"),
                  QStringLiteral("zorv3d>mail pass ********"),
                  QStringLiteral("zorv3d>prog mail &"),
                  QStringLiteral("zorv3d>  password ********"),
                  QStringLiteral("zorv3d>program &"),
                  QStringLiteral("zorv3d>mail &"),
                  QStringLiteral("zorv3d>password ******** ; three lines"),
                  QStringLiteral("zorv3d>program mail password &"),
                  QStringLiteral("zorv3d>  & ; still open"),
                  QStringLiteral("zorv3d>  ********"),
                  QStringLiteral("zorv3d>model title 'mail.password(********)'"),
                  QStringLiteral("zorv3d>model new"),
              }));
    // Suppressed items and typed lines are not echoed; "model" is not "program".
    InputStack quiet;
    quiet.push(new InputItemFile(path));
    // Applies to the item on top at this moment, the file. The items pushed afterwards are still
    // echoed, so the order of these calls matters.
    quiet.suppressEcho();
    InputItemStringList* typed =
        new InputItemStringList(QStringList{QStringLiteral("x")}, QStringLiteral("K"));
    // Marks the list's lines as typed by the user, which is what keeps "x" out of the echo.
    typed->interactive(true);
    quiet.push(typed);
    quiet.push(new InputItemStringList(QStringList{QStringLiteral("model mail password x")},
                                       QStringLiteral("L")));
    // Of the three items, the topmost list alone is echoed. The empty prompt leaves just the text.
    EXPECT_EQ(readEchoed(quiet, QString()),
              std::vector<QString>{QStringLiteral("model mail password x")});
}

TEST_F(InputTest, TheRecordMaskerFollowsCommandsLineByLine)
{
    // One masker takes all the lines in turn and remembers the open command between them, so a
    // row's result depends on the rows above it.
    SecretMasker masker;
    // Shortened words count: "p m &" followed by "pa" masks like the full words. The "&" in that
    // row keeps the command open, so the next line still belongs to it, and its password has been
    // given already. The line after starts a model command, under which "mail password" and "x"
    // hold nothing to mask.
    const std::pair<const char*, const char*> lines[] = {
        {"program mail password hunter2", "program mail password ********"},
        {"program &", "program &"},
        {"mail &", "mail &"},
        {"password secret3", "password ********"},
        {"p m &", "p m &"},
        {"pa 'two words' & ; goes on", "pa ******** & ; goes on"},
        {"model mail password x", "model mail password x"}, // the same command
        {"model mail password x", "model mail password x"},
        {"mail password", "mail password"},
        {"x", "x"},
    };
    for (const auto& [line, masked] : lines)
        EXPECT_EQ(masker.mask(QString::fromUtf8(line)), QString::fromUtf8(masked)) << line;
}

// The password given to the mail intrinsic, wherever a line holds the call: an inline
// statement, a bracketed expression, a definition's line; quotes and brackets inside it.
TEST_F(InputTest, TheMailIntrinsicsPasswordIsMaskedInEveryLine)
{
    // The argument ends at the bracket that matches the opening one: a bracket inside quotes does
    // not close it, and the one of f(2) closes only f. A call left open is masked to the end of
    // the line. Empty brackets stay as they are, and so does a longer name such as "passwords" or
    // a mention without a bracket.
    const std::pair<const char*, const char*> lines[] = {
        {"@mail.password('secret')", "@mail.password(********)"},
        {"[mail.password(\"se)cret\")] ; set", "[mail.password(********)] ; set"},
        {"    ok = MAIL.Password ( 'a' + f(2) )", "    ok = MAIL.Password (********)"},
        {"@mail.password('x') @mail.password('y')",
         "@mail.password(********) @mail.password(********)"},
        {"@mail.password('not closed", "@mail.password(********"},
        {"@mail.password()", "@mail.password()"},
        {"@mail.passwords = 1", "@mail.passwords = 1"},
        {"program echo-line mail.password", "program echo-line mail.password"},
    };
    // Shared by all rows, which works because no row ends in a continuation sign.
    SecretMasker masker;
    for (const auto& [line, masked] : lines) {
        // The plain function, the masker and the parser must give the same text, or a password
        // hidden in one place would be readable in another.
        EXPECT_EQ(secrets::maskedCalls(QString::fromUtf8(line)), QString::fromUtf8(masked)) << line;
        EXPECT_EQ(masker.mask(QString::fromUtf8(line)), QString::fromUtf8(masked)) << line;
        Parse parse;
        parse.addTokens(kelvor::InputLine(QString::fromUtf8(line), "K", 1, false, false));
        EXPECT_EQ(parse.maskedLine(0), QString::fromUtf8(masked)) << line;
    }
}

// Line ends, a final line without one, empty lines and a carriage return before a line end,
// the same whether the file is plain ASCII or holds characters beyond it.
TEST_F(InputTest, LinesSplitAlikeInAsciiAndOtherFiles)
{
    struct Case {
        const char* bytes;
        std::vector<const char*> lines;
    };
    // Just one carriage return is dropped, directly before a line end or at the end of the file:
    // "a\r\r\n" keeps one, and "a\rb" keeps its own. A final line end opens no further line. The
    // byte order mark is written as a separate literal because the "a" after it would be read as
    // another hex digit.
    const Case cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\n\nb\n\n", {"a", "", "", "b", ""}},
        {"a\r\r\n\r\n\r", {"a\r", "", ""}},
        {"a\rb\n", {"a\rb"}},
        {"\xEF\xBB\xBF" "a\n", {"a"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case runs twice, first with its bytes unchanged and then with two more bytes that
        // form one character beyond ASCII.
        for (const QByteArray& tail : {QByteArray(), QByteArray("\xC3\xA9")}) {
            // The same content with a character beyond ASCII at its start.
            QByteArray bytes(c.bytes);
            // A byte order mark counts only at the very start of a file, so the extra character
            // goes behind its three bytes.
            const bool bom = bytes.startsWith("\xEF\xBB\xBF");
            bytes.insert(bom ? 3 : 0, tail);
            QStringList expected;
            for (const char* l : c.lines)
                expected << QString::fromUtf8(l);
            if (!tail.isEmpty()) {
                // The empty file has no line to put the character into; with the character added
                // it has one.
                if (expected.isEmpty())
                    expected << QString();
                expected.front().prepend(QString::fromUtf8(tail));
            }
            // The counter gives each run a file of its own, so none reads what an earlier one
            // wrote.
            const QString path = write(QStringLiteral("lines%1.dat").arg(n++), bytes);
            EXPECT_EQ(InputItemFile::readLines(path, "Data file"), expected) << bytes.toStdString();
            // The item that "call" pushes hands out the same lines, numbered from 1.
            InputItemFile item(path);
            Lines numbered;
            // expected is counted from 0 and lines from 1, hence the i + 1.
            for (int i = 0; i < expected.size(); ++i)
                numbered.emplace_back(expected[i], uint32_t(i + 1));
            EXPECT_EQ(drain(item), numbered) << bytes.toStdString();
        }
    }
}

// A data file's item holds about the file's bytes, not a string per line: a million lines of
// two bytes once took 56 bytes a line.
TEST_F(InputTest, AFileItemHoldsASmallMultipleOfTheFile)
{
    constexpr int lines = 1000000;
    const QString path = write(QStringLiteral("many.dat"), QByteArray(";\n").repeated(lines));
    const auto inUse = [] {
        // glibc counts blocks from its heap and large blocks that it maps separately in two
        // fields. A buffer for a whole file is likely to be of the second kind, so both are added.
        const struct mallinfo2 m = mallinfo2();
        return double(m.uordblks) + double(m.hblkhd);
    };
    // Taken after the file is written, so the two million bytes built for it are freed and not
    // part of the difference.
    const double before = inUse();
    InputItemFile item(path);
    // Nothing else may be allocated between the two measurements, or it would be charged to the
    // item.
    const double held = inUse() - before;
    // The file has 2 bytes a line, 2,000,000 in all, so the limit is 6,000,000 bytes, or 6 bytes a
    // line. One string object per line would go far over it.
    EXPECT_LT(held, 3.0 * 2 * lines) << held / lines << " bytes a line";
    InputLine last;
    uint32_t count = 0;
    // Checks that the compact form still hands out the full number of lines with the right text. A
    // line with nothing but ";" is handed out like any other.
    for (InputLine l; item.getLine(InputContext(), &l); ++count)
        last = l;
    EXPECT_EQ(count, uint32_t(lines));
    EXPECT_EQ(last.text_, QStringLiteral(";"));
    EXPECT_EQ(last.line_, uint32_t(lines));
}

TEST_F(InputTest, FilesThatCannotBeReadWholeAreRefusedBeforeReading)
{
    // An empty result means the constructor accepted the file, which no comparison below expects.
    auto message = [](const QString& path) -> std::string {
        try {
            InputItemFile item(path);
        } catch (const Exception& e) {
            return e.what();
        }
        return {};
    };
    // A NUL byte is named by its line, also inside a quoted word; nothing is cut off.
    const QString nul = write(QStringLiteral("nul.dat"), QByteArray("a\nb '\0c'\nd\n", 11));
    // The length 11 is given when the bytes are made, since a plain C string would end at the NUL
    // and the file would hold nothing to refuse.
    EXPECT_EQ(message(nul), "Data file \"" + nul.toStdString() + "\" holds a NUL byte in line 2.");
    const QString fifo = dir_.filePath(QStringLiteral("fifo.dat"));
    // Opening a FIFO for reading waits until somebody writes to it, so the kind of file has to be
    // checked before it is opened. Otherwise this test would hang.
    ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
    EXPECT_EQ(message(fifo), "Data file \"" + fifo.toStdString() + "\" is not a regular file.");
    // This device gives bytes without end, so an attempt to read it whole would not finish.
    EXPECT_EQ(message(QStringLiteral("/dev/zero")),
              "Data file \"/dev/zero\" is not a regular file.");
    const QString big = dir_.filePath(QStringLiteral("big.dat"));
    {
        // The inner block closes the file before the item looks at its size.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over the limit is enough to be refused. Growing the file leaves a hole, so
        // hardly any disk space is used.
        ASSERT_TRUE(f.resize(InputItemFile::maxFileSize + 1)); // sparse
    }
    EXPECT_EQ(message(big), "Data file \"" + big.toStdString() + "\" is larger than 256 MiB.");
    // A directory is reported as impossible to open, not as something other than a regular file.
    EXPECT_EQ(message(dir_.path()), "Unable to open data file \"" + dir_.path().toStdString() + "\".");
}

TEST_F(InputTest, ItemsNestAtMostTheDepthLimit)
{
    InputStack stack;
    // Fills the stack exactly to the limit, so the push that follows is the first one too many.
    for (int i = 0; i < InputStack::maxDepth; ++i)
        stack.push(new InputItemStringList(QStringList{QStringLiteral("x")}, QStringLiteral("L")));
    try {
        stack.push(
            new InputItemStringList(QStringList{QStringLiteral("x")}, QStringLiteral("deep")));
        // Reached only if the push succeeds, which would otherwise let the test pass without an
        // error having been seen.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        // The text spells out 1000, so a change of maxDepth has to be made here as well.
        EXPECT_STREQ(e.what(), "Input items are nested more than 1000 deep: \"deep\" is not read.");
    }
    // The refused item was not added, and those below it are untouched.
    EXPECT_EQ(stack.size(), InputStack::maxDepth);
}

TEST_F(InputTest, KeyboardItemsReadThroughTheTextInput)
{
    // Answers each request with the same line and keeps the prompt it was given. Source, line
    // number and the interactive flag are left empty, zero and false on purpose for the item to
    // fill in.
    struct Typed : kelvor::ITextInput {
        QStringList prompts;
        kelvor::InputLine getInput(const InputContext& c) override
        {
            prompts << c.prompt_;
            return kelvor::InputLine(QStringLiteral("continue"), QString(), 0, false, false);
        }
    } typed;
    InputStack stack;
    // The keyboard item has no input of its own and reads through the one set here, so this must
    // come before the first read. typed is declared before the stack and so outlives it.
    stack.setTextInput(&typed);
    stack.push(new InputItemKeyboard(true, InputItemKeyboard::pausedPrompt));
    InputContext c;
    // The item's own prompt takes the place of this one: the text input is asked with the paused
    // prompt.
    c.prompt_ = QStringLiteral("zorv3d>");
    const InputLine l = stack.getInput(c);
    EXPECT_EQ(l.text_, QStringLiteral("continue"));
    EXPECT_TRUE(l.interactive_);
    EXPECT_EQ(l.source_, QStringLiteral("Keyboard"));
    EXPECT_EQ(l.line_, 1u);
    EXPECT_EQ(typed.prompts, QStringList{QStringLiteral("** PAUSED **>")});
}

TEST_F(InputTest, StateCommandRecreatesTheFilesBeingRead)
{
    // The blank in the file name makes the command quote it, or the parser would read two words.
    const QString a = write(QStringLiteral("a b.dat"), "1\n2\n3\n");
    const QString b = write(QStringLiteral("b.dat"), "x\ny\n");
    InputStack stack;
    stack.push(new InputItemFile(a));
    // One line of the first file is taken, and none of the second, so that the two calls in the
    // command have different line numbers.
    stack.getInput(InputContext());
    stack.push(new InputItemFile(b));
    // Called while b is on top, so just the second call in the command ends with "suppress".
    stack.suppressEcho();
    // A list cannot be read again from a command, so it appears in neither the command nor the
    // file names, although it is on top.
    stack.push(new InputItemStringList(QStringList{QStringLiteral("z")}, QStringLiteral("L")));
    QStringList files;
    const QString command = stack.getCurrentStateCommand(&files);
    EXPECT_EQ(files, (QStringList{a, b}));
    EXPECT_EQ(stack.allFiles(), (QStringList{a, b}));
    // The command reads back as two calls, the second on top.
    Parse p(InputLine(command, QStringLiteral("x"), 1, false, false));
    EXPECT_EQ(p.toKeyword("call"), 1u);
    EXPECT_EQ(p.toFilename("dat"), a);
    EXPECT_EQ(p.toKeyword("line"), 1u);
    // The number after "line" is the next line to read, counted from 1: one line of the first file
    // was read, so 2, and none of the second, so 1. The file item's constructor takes the lines to
    // skip instead, one less.
    EXPECT_EQ(p.toInt(), 2);
    EXPECT_EQ(p.toKeyword("call"), 1u);
    EXPECT_EQ(p.toFilename("dat"), b);
    EXPECT_EQ(p.toKeyword("line"), 1u);
    EXPECT_EQ(p.toInt(), 1);
    EXPECT_EQ(p.toKeyword("suppress"), 1u);
    EXPECT_FALSE(p.isToken());
    // The directory comes from the topmost file, passing over the list above it. With no file on
    // the stack it is the current directory of the process.
    EXPECT_EQ(stack.currentInputDirectory(), QFileInfo(b).absolutePath());
    InputStack none;
    EXPECT_EQ(none.currentInputDirectory(), QDir::currentPath());
}

TEST_F(InputTest, PlaybackItemsReadUntilTheirSourceEnds)
{
    int n = 0;
    InputStack stack;
    stack.push(new InputItemPlayback([&n](InputLine* l) {
        // Returning false is how the source reports its end; the line is then left as it was.
        if (n == 2)
            return false;
        // Raised before the line is made, so the first line is number 1.
        ++n;
        *l = InputLine(QStringLiteral("line %1").arg(n), QStringLiteral("record"), uint32_t(n),
                       false, false);
        return true;
    }));
    EXPECT_STREQ(stack.current()->type(), "playback");
    EXPECT_EQ(stack.getInput(InputContext()).text_, QStringLiteral("line 1"));
    EXPECT_EQ(stack.getInput(InputContext()).text_, QStringLiteral("line 2"));
    // The third read gets false from the source and pops the item. With nothing beneath it, the
    // result is an empty line and an empty stack.
    EXPECT_TRUE(stack.getInput(InputContext()).text_.isEmpty());
    EXPECT_EQ(stack.current(), nullptr);
}

} // namespace
