// Checking lines and texts against small grammars: the column and the expectation text of a
// single line, the messages and per-line list of a text with definition bodies and titles, and
// the manual-index switch.
#include "kernel/tests/docfixture.h"

#include "kernel/src/docmanager.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

using doctest::DocFixture;
using kelvorxd::DocItem;
using kelvorxd::DocPhrase;

const QStringList grammar = {
    "MOve /f3/",
    "SEt [ANY]",
    "[+] VErbose /b/",
    "[+] COunt /i/",
    "[.]",
    "CHoose [ONE]",
    "[1] Alpha /i/ Beta",
    "[2] Alpha /i/ Gamma",
    "[3] Delta",
    "[.]",
    "REf /@/ /a2/",
    "LIst /i/ [...]",
    "PAir <Key /i/> [...]",
    "RPt [...] x",
    "REPeat (pair) [...]",
    "USe (thing)",
    "[DEFINE] (thing) Aa /i/",
    "[DEFINE] (thing) Bb /f/ <Cc /s/>",
    "[DEFINE] (pair) X^ /i/",
    "NAme /s/",
    "PRog Quit",
    "PRog Call /s/",
};

QString repeated(const QString& head, const QString& part, int n)
{
    QString out = head;
    for (int i = 0; i < n; ++i)
        out += part;
    return out;
}

class Validate : public DocFixture {
protected:
    void SetUp() override
    {
        // Read without full checking: the [ONE] list clashes on purpose.
        read(grammar, QStringLiteral("src"), false);
        ASSERT_EQ(warnings(), QStringList());
    }
};

TEST_F(Validate, LinesGiveTheColumnAndWhatWasExpected)
{
    struct Case {
        QString line;
        int column;
        QString message;
    } cases[] = {
        {"", -1, "a command"},
        {"   ", -1, "a command"},
        {"@x = nonsense here", -1, "tavi call"},
        {"[x + 1]", -1, "tavi call"},
        {"[f(1, 'a b')]  ; a comment", -1, "tavi call"},
        {"[x + 1] nonsense here", 8, " Expected <end-of-line> (Found nonsense)"},
        {"nosuch 1", 0, "a command (Found nosuch)"},
        {"move 1 2 3", -1, ""},
        {"MOV 1 2.5 -3e2", -1, ""},
        {"move 1 2 3 4", 11, " Expected <end-of-line> (Found 4)"},
        {"move 1 x 3", 7, "float (2 of 3) (Found x)"},
        {"move 1 2", 0, "float (3 of 3) (Found <EOL>)"},
        {"move @a @b @c", -1, ""},
        // A script reference for every kind; only references for kind '@'.
        {"ref @s @t @u", -1, ""},
        {"ref s on 1", 4, "Tavi (1 of 1) (Found s)"},
        {"ref @s on words", -1, ""},
        {"ref @s 1", 0, "Generic data (2 of 2) (Found <EOL>)"},
        {"name @v", -1, ""},
        // [ANY] in any order and repeatedly; nothing at all accepted at the line's end.
        {"set count 1 verbose on count 2", -1, ""},
        {"set", -1, ""},
        {"set bogus", 4, "Keyword (Found bogus)"},
        // A pass that fails after taking "count" fails the list with its value's text.
        {"set count x", 10, "int (1 of 1) (Found x)"},
        {"set count", 0, "int (1 of 1) (Found <EOL>)"},
        {"set verbose on count", 0, "int (1 of 1) (Found <EOL>)"},
        {repeated("set", " verbose on", 50), -1, ""},
        {repeated("set", " verbose on", 51), 0, "bool (1 of 1) (Found <EOL>)"},
        // [ONE]: a failed alternative's tokens stay taken.
        {"choose alpha 1 beta", -1, ""},
        {"choose alpha 1 gamma", 15, "Keyword (Found gamma)"},
        {"choose delta", -1, ""},
        {"choose alpha 1", -1, ""},
        // A line that stops before a required value: in a list, in a command's first
        // definition (the second would take the line's end for a place to stop).
        {"choose alpha", 0, "int (1 of 1) (Found <EOL>)"},
        {"prog call", 0, "QString (1 of 1) (Found <EOL>)"},
        {"prog call file", -1, ""},
        {"prog quit", -1, ""},
        // A repeat ends where its item no longer matches: at the line's end, before a word
        // it does not take; one that starts with a keyword accepts the line at its end; an
        // attempt that took a token and failed fails it.
        {"list 1 2 3", -1, ""},
        {"list 1", -1, ""},
        {"list 1 2 x", 9, " Expected <end-of-line> (Found x)"},
        {"repeat x 1 x 2", -1, ""},
        {"repeat x 1 y", 11, " Expected <end-of-line> (Found y)"},
        {"repeat x 1 x", 0, "int (1 of 1) (Found <EOL>)"},
        {"repeat x 1 x y", 13, "int (1 of 1) (Found y)"},
        {"pair key 1 key 2", -1, ""},
        {"pair key 1 other", 11, " Expected <end-of-line> (Found other)"},
        // A repeat at a phrase's start never matches.
        {"rpt x", 4, "a command (Found x)"},
        // A definition chain: the second definition, its optional group.
        {"use aa 3", -1, ""},
        {"use bb 1.5", -1, ""},
        {"use bb 1.5 cc text", -1, ""},
        {"use bb 1.5 dd", 11, " Expected <end-of-line> (Found dd)"},
        {"use zz", 4, "Keyword (Found zz)"},
    };
    for (const Case& c : cases) {
        QString message = QStringLiteral("untouched");
        EXPECT_EQ(docs_->validateLine(c.line, &message), c.column) << c.line.toStdString();
        EXPECT_EQ(message, c.message) << c.line.toStdString();
    }
}

TEST_F(DocFixture, WithoutCommandsEveryLineFails)
{
    struct Case {
        QString line;
        QString message;
    } cases[] = {
        {"", "a command (Found <EOL>)"},
        {"word more", "a command (Found word)"},
        {"@x = 1", "tavi call"},
    };
    for (const Case& c : cases) {
        QString message;
        const int expected = c.line.startsWith('@') ? -1 : 0;
        EXPECT_EQ(docs_->validateLine(c.line, &message), expected) << c.line.toStdString();
        EXPECT_EQ(message, c.message) << c.line.toStdString();
    }
}

// An item of a kind the matcher does not know.
class OddItem : public DocItem {
public:
    int getTokenType() const override { return 9; }
    QString getInfo() const override { return QStringLiteral(" ?"); }
};

TEST_F(DocFixture, AnUnknownItemMismatches)
{
    DocPhrase phrase(QStringLiteral("t"), 1, 0);
    phrase.setTokenIndex(0, new OddItem);
    QString message;
    docs_->validateLine(QStringLiteral("x"), &message);
    EXPECT_EQ(docs_->validatePhraseIndex(&phrase, 0), -1);
    EXPECT_EQ(docs_->getExpect(), QStringLiteral("Mystery!"));
    EXPECT_EQ(docs_->validatePhrase(&phrase), -1);
}

TEST_F(Validate, TextsReportFailingCommandsByLineAndColumn)
{
    struct Case {
        const char* name;
        QString text;
        QString messages;
        QList<int> lines;
    } cases[] = {
        {"third line, column 4",
         "move 1 2 3\nset count 1\nset bogus",
         "Line: 3 (5): Expected Keyword (Found bogus)\n",
         {0, 0, 5}},
        {"ends with a newline", "move 1 2 3\n", "", {0, 0}},
        {"two failures",
         "nosuch\n\n  move 1 2\n",
         "Line: 1 (1): Expected a command (Found nosuch)\n"
         "Line: 3 (1): Expected float (3 of 3) (Found <EOL>)\n",
         {1, 0, 1, 0}},
        {"define body skipped, its command section checked",
         "define f\n  nosuch\n  command\n    bogus line\n  endcommand\n  nosuch2\nend\nbad",
         "Line: 4 (5): Expected a command (Found bogus)\n"
         "Line: 8 (1): Expected a command (Found bad)\n",
         {0, 0, 0, 5, 0, 0, 0, 1}},
        {"end_command and an abbreviated define",
         "def g\ncommand\nmove 1 2 3\nend_command\nnosuch\nend\nmove 1 2 3",
         "",
         {0, 0, 0, 0, 0, 0, 0}},
        {"title without text takes the next line",
         "title\nnot a command\nmove 1",
         "Line: 3 (1): Expected float (2 of 3) (Found <EOL>)\n",
         {0, 0, 1}},
        {"title with text", "heading My text\nnot a command",
         "Line: 2 (1): Expected a command (Found not)\n", {0, 1}},
        {"title on the last line reads one more line", "move 1 2 3\ntitle", "", {0, 0, 0}},
        {"script lines", "@x = 1\n@f(1, 2)\n[x * 2]", "", {0, 0, 0}},
        {"a required value missing", "move 1 2 3\nprog call\n",
         "Line: 2 (1): Expected QString (1 of 1) (Found <EOL>)\n", {0, 1, 0}},
    };
    for (const Case& c : cases) {
        QString messages = QStringLiteral("old");
        QList<int> lines = {7, 7};
        const int count = docs_->validateText(c.text, &messages, &lines);
        EXPECT_EQ(messages, c.messages) << c.name;
        EXPECT_EQ(count, c.messages.count('\n')) << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
        // Without a list the same messages come.
        QString again;
        EXPECT_EQ(docs_->validateText(c.text, &again, nullptr), count) << c.name;
        EXPECT_EQ(again, c.messages) << c.name;
    }
}

TEST_F(Validate, AFileIsCheckedLikeAText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("data.dat"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("move 1 2 3\ndefine f\nnosuch\nend\nset count x\n");
    }
    QString messages;
    EXPECT_EQ(docs_->validateTextFile(path, &messages), 1);
    EXPECT_EQ(messages, QStringLiteral("Line: 5 (11): Expected int (1 of 1) (Found x)\n"));

    // An empty name is a warning; the messages stay.
    messages = QStringLiteral("kept");
    EXPECT_EQ(docs_->validateTextFile(QString(), &messages), 0);
    EXPECT_EQ(warnings(), QStringList{"CommandDoc: Empty file name."});
    EXPECT_EQ(messages, QStringLiteral("kept"));

    // A file that cannot be opened raises, and a text check afterwards reads its own text.
    EXPECT_ANY_THROW(docs_->validateTextFile(dir.filePath(QStringLiteral("none.dat")), &messages));
    EXPECT_EQ(docs_->validateText(QStringLiteral("nosuch"), &messages, nullptr), 1);
}

TEST_F(Validate, TheManualIndexSwitchesTheLineAndTextChecksOff)
{
    docs_->setDoSphinx(true);
    QString message = QStringLiteral("kept");
    QList<int> lines = {3};
    EXPECT_EQ(docs_->validateLine(QStringLiteral("nosuch"), &message), -1);
    EXPECT_EQ(docs_->validateText(QStringLiteral("nosuch"), &message, &lines), 0);
    EXPECT_EQ(message, QStringLiteral("kept"));
    EXPECT_EQ(lines, QList<int>{3});

    // The file check still runs.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("d.dat"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("nosuch\n");
    }
    EXPECT_EQ(docs_->validateTextFile(path, &message), 1);
}

} // namespace
