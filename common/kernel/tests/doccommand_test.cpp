// The "-doc" command on a small grammar: which lines it takes, the summary and the listings it
// picks, reading markup files, the line and file checks with their messages, emptying the
// grammar, reloading the manual index and reporting its load problems.
#include "kernel/tests/docfixture.h"

#include "base/tests/errorof.h"
#include "kernel/src/doccommand.h"
#include "kernel/src/docmanager.h"
#include "module/src/inputstack.h"
#include "module/src/parse.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <functional>

// The helpers have names of their own, apart from the other tests of this folder that a
// unit compiles with this source.
namespace doccommand_test {
namespace {

using doctest::DocFixture;
using kelvor::test::RecordingOutput;
using kelvorxd::Command;
using kelvorxd::DocCommand;
using kelvorxd::DocManager;
using kelvorxd::Parse;

const QStringList grammar = {
    "MOve /f3/",
    "[DEFINE] (thing) Aa /i/",
    "[DEFINE] (other) Bb",
    "USe (thing) (other) (missing)",
};

class DocCommandTest : public DocFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        read(grammar, QStringLiteral("src"), false);
        reset();
    }

    // Forgets the messages and the text written so far.
    void reset()
    {
        out_.clear();
        out_.textOutput.text.clear();
    }

    QString write(const QString& name, const QString& text)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        return path;
    }

    // A parser over the recording terminal holding `line`.
    std::unique_ptr<Parse> parser(const QString& line)
    {
        auto parse = std::make_unique<Parse>(new kelvorxd::InputStack(&term_));
        parse->setTarget(&term_);
        parse->addTokens(kelvor::InputLine(line, QStringLiteral("Keyboard"), 1, true, false));
        return parse;
    }

    // Runs the line as the kernel offers it: the error text it raised, empty when none; a word
    // the command left over is reported as such.
    std::string run(const QString& line, Command::ProcessCode* code = nullptr)
    {
        auto parse = parser(line);
        Command::ProcessCode result = Command::pcOK;
        std::string error = kelvor::test::errorOf([&] { result = command_.processCommand(*parse); });
        if (code)
            *code = result;
        if (error.empty() && result == Command::pcOK && parse->isToken())
            error = "left: " + std::string(parse->getToken());
        return error;
    }

    // What a line writes: the text output, then one line per message.
    QString transcript(const QString& line)
    {
        reset();
        const std::string error = run(line);
        QString text = listing();
        for (const auto& e : out_.events) {
            if (e.kind == RecordingOutput::Information)
                text += "--- " + e.text + "\n";
            else if (e.kind == RecordingOutput::Warning)
                text += QStringLiteral("+++ %1 [%2 %3 %4]\n")
                            .arg(e.text)
                            .arg(e.level)
                            .arg(e.line)
                            .arg(e.source);
        }
        if (!error.empty())
            text += "*** " + QString::fromStdString(error) + "\n";
        return text;
    }

    DocCommand command_;
    QTemporaryDir dir_;
};

TEST_F(DocCommandTest, TakesOnlyItsOwnLinesAndNeedsAnAction)
{
    const struct {
        const char* line;
        Command::ProcessCode code;
        const char* error;
    } cases[] = {
        {"list -doc", Command::pcBad, ""},
        {"model print", Command::pcBad, ""},
        // A hidden word is taken only in full (its dash may be left out).
        {"-do print", Command::pcBad, ""},
        {"do print", Command::pcBad, ""},
        {"doc print", Command::pcOK, ""},
        {"-doc", Command::pcOK, "Missing keyword after \"-doc\"."},
        // A word that names no action is left for the kernel's extra-word error.
        {"-doc nonsense", Command::pcOK, "left: nonsense"},
        {"-doc p", Command::pcOK, ""},
        {"-DOC print", Command::pcOK, ""},
        {"-doc validate", Command::pcOK, "Missing text after \"validate\"."},
        {"-doc validate file", Command::pcOK, "Missing text after \"file\"."},
        {"-doc import list", Command::pcOK, "Missing text after \"list\"."},
    };
    for (const auto& c : cases) {
        Command::ProcessCode code = Command::pcOK;
        EXPECT_EQ(run(c.line, &code), c.error) << c.line;
        EXPECT_EQ(code, c.code) << c.line;
    }
}

TEST_F(DocCommandTest, PrintAndListPrintTheSameSummary)
{
    const QString summary = transcript("-doc print");
    EXPECT_EQ(summary, "Command Document summary\nCommand count = 2\nDefine count = 2\n"
                       "Phrase count = 4\n");
    reset();
    auto parse = parser("-doc");
    ASSERT_TRUE(command_.listCommand(*parse));
    EXPECT_EQ(listing(), summary);
    reset();
    EXPECT_FALSE(command_.listCommand(*parser("docs")));
    EXPECT_EQ(listing(), QString());

    EXPECT_EQ(transcript("-doc clear"), QString());
    EXPECT_EQ(transcript("-doc print"),
              "Command Document summary\nCommand count = 0\nDefine count = 0\nPhrase count = 0\n");
    // The sources read are forgotten too, so a text of the same name is read again.
    EXPECT_EQ(transcript("-doc print source"), QString());
    read(grammar, QStringLiteral("src"), false);
    EXPECT_EQ(docs_->getCommandList().size(), 2);
}

TEST_F(DocCommandTest, EachTopicPicksItsListing)
{
    using Show = std::function<void(DocManager&)>;
    const struct {
        const char* line;
        Show show;
    } cases[] = {
        {"-doc print undefined", [](DocManager& d) { d.showUndefinedPhraseRefs(); }},
        {"-doc print define", [](DocManager& d) { d.showDefines(); }},
        {"-doc print define 1", [](DocManager& d) { d.showDefineByIndex(1); }},
        {"-doc print define other", [](DocManager& d) { d.showDefine("other"); }},
        {"-doc print command", [](DocManager& d) { d.showCommands(); }},
        {"-doc print command 1", [](DocManager& d) { d.showCommandByIndex(1); }},
        {"-doc print command mo^ve", [](DocManager& d) { d.showCommand("mo^ve"); }},
        {"-doc print phrase", [](DocManager& d) { d.showPhrases(); }},
        {"-doc print phrase 2", [](DocManager& d) { d.showPhraseByIndex(2); }},
        {"-doc print source", [](DocManager& d) { d.showSource(); }},
        {"list -doc c 0", [](DocManager& d) { d.showCommandByIndex(0); }},
    };
    for (const auto& c : cases) {
        reset();
        c.show(*docs_);
        const QString expected = listing();
        ASSERT_FALSE(expected.isEmpty()) << c.line;
        const QString line = QString::fromLatin1(c.line);
        if (line.startsWith("list ")) {
            reset();
            auto parse = parser(line.mid(5));
            ASSERT_TRUE(command_.listCommand(*parse));
            EXPECT_EQ(listing(), expected) << c.line;
        } else {
            EXPECT_EQ(transcript(line), expected) << c.line;
        }
    }
    // A position outside its list is refused, not read.
    const struct {
        const char* line;
        const char* error;
    } outside[] = {
        {"-doc print command 2", "Index 2 is out of range: there are 2 commands."},
        {"-doc print command -1", "Index -1 is out of range: there are 2 commands."},
        {"-doc print define 2147483647", "Index 2147483647 is out of range: there are 2 defines."},
        {"-doc print phrase 4", "Index 4 is out of range: there are 4 phrases."},
    };
    for (const auto& c : outside)
        EXPECT_EQ(run(c.line), c.error) << c.line;
    EXPECT_EQ(run("-doc clear"), "");
    EXPECT_EQ(run("-doc print command 0"), "Index 0 is out of range: there are 0 commands.");
    // A word after a topic that takes none is left over.
    EXPECT_EQ(run("-doc print source 3"), "left: 3");
    EXPECT_EQ(run("-doc print phrase x"), "left: x");
}

TEST_F(DocCommandTest, ValidateALineOrAFile)
{
    const QString good = write("good.dat", "move 1 2 3\n; a comment\n\nmove 4 5 6 ; and one more\n");
    const QString bad = write("bad.dat", "move 1 2 3\nmove 1 2\n  move 1 x 3\n");
    const struct {
        QString line;
        QString text;
    } cases[] = {
        {"-doc validate \"mo 1 2 3\"", "--- Good!\n--- Expand: Command=move, Keyword=.\n"},
        {"-doc validate \"use aa x\"",
         "+++ CommandDoc: Fail at token starting at column 7: Expected int (1 of 1) (Found x) "
         "[8 1 CommandDoc]\n--- Expand: Command=use, Keyword=aa.\n"},
        {"-doc validate nosuch", "+++ CommandDoc: Fail at token starting at column 0: Expected "
                                 "a command (Found nosuch) [8 1 CommandDoc]\n"
                                 "--- Expand: Command=, Keyword=.\n"},
        {"-doc validate file \"" + good + "\"", "--- CommandDoc: No errors\n"},
        {"-doc validate file \"" + bad + "\"",
         "Line: 2 (1): Expected float (3 of 3) (Found <EOL>)\n"
         "Line: 3 (10): Expected float (2 of 3) (Found x)\n"
         "+++ CommandDoc: Error count=2 [8 1 CommandDoc]\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(transcript(c.line), c.text) << c.line.toStdString();
    // A file that cannot be read is the file layer's error.
    EXPECT_NE(run("-doc validate file \"" + dir_.filePath("none.dat") + "\""), "");
}

TEST_F(DocCommandTest, ImportReadsFilesOrAListOfThem)
{
    write("a.txt", "ALpha /i/\n");
    write("b.txt", "BEta\n");
    const QString list = write("list.txt", "a.txt\nb.txt\n");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    EXPECT_EQ(run("-doc clear"), "");
    reset();
    EXPECT_EQ(run("-doc import -test a.txt b.txt"), "");
    EXPECT_EQ(commands(), (QStringList{"al^pha", "be^ta"}));
    const QStringList info = texts(RecordingOutput::Information);
    EXPECT_EQ(info.count(" -test : Perform extra syntax checks for warnings"), 1) << info.join('|').toStdString();
    EXPECT_EQ(info.count(), 3) << info.join('|').toStdString();

    EXPECT_EQ(run("-doc clear"), "");
    reset();
    EXPECT_EQ(run("-doc import list \"" + list + "\""), "");
    EXPECT_EQ(commands(), (QStringList{"al^pha", "be^ta"}));
    EXPECT_FALSE(texts(RecordingOutput::Information).contains(" -test : Perform extra syntax checks for warnings"));
    // Nothing to read is no error.
    EXPECT_EQ(run("-doc import"), "");
    QDir::setCurrent(previous);
}

TEST_F(DocCommandTest, SphinxReplacesTheIndexAndClearKeepsIt)
{
    const QString commandsA = write("ca.txt", "model.cycle model/model.html#cycle MODEL CYCLE\n"
                                              "lone lone.html\n");
    const QString taviA = write("ta.txt", "zone.get tavi/zone.html z = zone.get(a)\n");
    const QString commandsB = write("cb.txt", "zone.create zone/create.html ZONE CREATE\n");
    const QString taviB = write("tb.txt", "gp.pos tavi/gp.html v = gp.pos(p)\n");
    docs_->setDoSphinx(true);
    EXPECT_EQ(run("-doc sphinx \"" + commandsA + "\" \"" + taviA + "\""), "");
    EXPECT_TRUE(docs_->sphinxCommands().contains("model"));
    EXPECT_TRUE(docs_->sphinxTavi().contains("zone.get"));
    EXPECT_EQ(docs_->getDocErrors(), QStringList{"lone.html"});

    // A file that cannot be read leaves the index as it was.
    EXPECT_NE(run("-doc sphinx \"" + commandsB + "\" \"" + dir_.filePath("none.txt") + "\""), "");
    EXPECT_TRUE(docs_->sphinxCommands().contains("model"));

    EXPECT_EQ(run("-doc sphinx \"" + commandsB + "\" \"" + taviB + "\""), "");
    EXPECT_EQ(docs_->sphinxCommands().keys(), QStringList{"zone"});
    EXPECT_EQ(docs_->sphinxTavi().keys(), QStringList{"gp.pos"});
    // The intrinsic tree keeps names the new file no longer holds; the mode stays.
    EXPECT_EQ(docs_->sphinxTaviSeparated().keys(), (QStringList{"gp", "zone"}));
    EXPECT_TRUE(docs_->getDoSphinx());

    EXPECT_EQ(run("-doc clear"), "");
    EXPECT_TRUE(docs_->getDoSphinx());
    EXPECT_EQ(docs_->sphinxCommands().keys(), QStringList{"zone"});
    EXPECT_EQ(docs_->getDocErrors(), QStringList{"lone.html"});
}

TEST_F(DocCommandTest, ReportErrorsWarnsEachProblemThenFails)
{
    EXPECT_EQ(transcript("-doc report-errors"), QString());
    docs_->addSphinxCommands({"one one.html", "two two.html x", "one one.html"});
    EXPECT_EQ(transcript("-doc report-errors"),
              "+++ one.html [5 1 Keyboard]\n+++ two.html [5 1 Keyboard]\n"
              "*** Error in documentation of commands/TAVI\n");
}

} // namespace
} // namespace doccommand_test
