// Keyword expansion: full words from the grammar, cutting a line at the cursor, reducing
// script expressions to intrinsic names, and walks over a hand-built manual index.
#include "kernel/tests/docfixture.h"

#include "kernel/src/docmanager.h"

namespace {

using doctest::DocFixture;
using kelvorxd::DocManager;
using Entry = DocManager::Entry;
using Pair = QPair<QString, QString>;

TEST_F(DocFixture, GrammarModeGivesTheFullCommandAndFirstKeyword)
{
    read({"MOdel CYcle /i/", "MOdel SOlve <RAtio /f/>", "PLot"});
    struct Case {
        QString line;
        Pair expected;
    } cases[] = {
        {"mo so ra 1", {"model", "solve"}},
        {"  MODEL CY 3  ", {"model", "cycle"}},
        {"mo", {"model", ""}},
        {"pl", {"plot", ""}},
        {"zz so", {"", ""}},
        {"@x = 1", {"", ""}},
        {"", {"", ""}},
    };
    for (const Case& c : cases) {
        QString dir = QStringLiteral("kept");
        EXPECT_EQ(docs_->validateLineExpand(c.line, dir, 3), c.expected) << c.line.toStdString();
        EXPECT_EQ(dir, QStringLiteral("kept"));
    }
}

TEST(DocExpand, TextHelpers)
{
    struct Chop {
        QString line;
        int cursor;
        QString kept;
    } chops[] = {
        {"model solve ratio", 8, "model solve"},  // inside a word: the whole word
        {"model solve ratio", 6, "model "},       // right after a blank
        {"model solve ratio", 11, "model solve"}, // on the blank after a word
        {"model solve ratio", 17, "model solve ratio"},
        {"model solve ratio", 99, "model solve ratio"},
        {"model solve ratio", -1, "model"},
        {"model solve ratio", 0, "model"},
        {" x y", 1, " x"},
    };
    for (const Chop& c : chops) {
        QString line = c.line;
        DocManager::chopToCursor(line, c.cursor);
        EXPECT_EQ(line, c.kept) << c.cursor;
    }

    struct Reduce {
        QString in;
        QString out;
    } reduces[] = {
        {"zone.get(1,2)", "zone.get"},
        {"x=zone.get(a(1))", "zone.get"},
        {"@v=zone.get(3)", "zone.get"},
        {"a.b=3", "a.b"},
        {"[math.sqrt(2)]", "math.sqrt"},
        {"math.f(x", "math.f"},
        {"-a.b*c/d+e", "a.bcde"},
        {"plain", "plain"},
    };
    for (const Reduce& r : reduces) {
        QString tok = r.in;
        DocManager::removeExtraneousTavi(tok);
        EXPECT_EQ(tok, r.out) << r.in.toStdString();
    }

    EXPECT_EQ(kelvorxd::cleanCarat(QStringLiteral("mo^del")), QStringLiteral("model"));
    EXPECT_EQ(kelvorxd::cleanCarat(QStringLiteral("a^b^")), QStringLiteral("ab^"));
    EXPECT_EQ(kelvorxd::cleanCarat(QStringLiteral("abc")), QStringLiteral("abc"));
}

// A manual index: "model" (takes the range phrase) with the keywords "cycle" and "solve",
// "solve" with its own keyword "ratio"; "range" with the range keywords; a "program" group
// holding "echo"; one intrinsic.
class ManualIndex : public DocFixture {
protected:
    void SetUp() override
    {
        // Manual mode first: switching it on empties the index.
        docs_->setDoSphinx(true);
        Entry model(QStringLiteral("model/model.html"), {}, QStringLiteral("dirM"), true);
        model.children_.insert("cycle", Entry(QStringLiteral("model/model.html#key-model.cycle"),
                                              {}, QStringLiteral("dirM"), false));
        Entry solve(QStringLiteral("model/model.html#key-model.solve"), {},
                    QStringLiteral("dirM"), false);
        solve.children_.insert("ratio", Entry(QStringLiteral("model/model.html#key-solve.ratio"),
                                              {}, QStringLiteral("dirM"), false));
        model.children_.insert("solve", solve);
        Entry range(QStringLiteral("range/range.html"), {}, QStringLiteral("dirR"), false);
        range.children_.insert("group", Entry(QStringLiteral("range/range.html#key-range.group"),
                                              {}, QStringLiteral("dirR"), false));
        range.children_.insert(
            "position", Entry(QStringLiteral("range/range.html#key-range.position"), {},
                              QStringLiteral("dirR"), false));
        Entry program;
        program.children_.insert("echo", Entry(QStringLiteral("program/echo.html"), {},
                                               QStringLiteral("dirP"), false));
        DocManager::DocMap& index = docs_->sphinxCommands();
        index.insert("model", model);
        index.insert("range", range);
        index.insert("program", program);
        docs_->setRangeEntry(&index["range"].children_);
        docs_->sphinxTavi().insert("zone.get", {"tavi/zone.html#zone.get dirT x", "sig"});
    }
};

TEST_F(ManualIndex, TheAddressOfWhatIsAtTheCursor)
{
    const QString tag = QStringLiteral("xyzsphinx");
    struct Case {
        QString line;
        int cursor; // -2: the line's end
        Pair expected;
        QString dir;
    } cases[] = {
        {"", -2, {}, "kept"},
        {"model", -2, {tag, "model/model.html"}, "dirM"},
        {"model solve", -2, {tag, "model/model.html#key-model.solve"}, "dirM"},
        // Keywords in any order: a word not found below one keyword is tried among its
        // siblings.
        {"model solve cycle", -2, {tag, "model/model.html#key-model.cycle"}, "dirM"},
        {"model solve ratio", -2, {tag, "model/model.html#key-solve.ratio"}, "dirM"},
        {"model solve cycle", 8, {tag, "model/model.html#key-model.solve"}, "dirM"},
        // A trailing number is not an intrinsic.
        {"model solve 1.5", -2, {tag, "model/model.html#key-model.solve"}, "dirM"},
        // Found only under "program".
        {"echo hello", -2, {tag, "program/echo.html"}, "dirP"},
        {"program echo", -2, {tag, "program/echo.html"}, "dirP"},
        // After "range" the range keyword's own address wins.
        {"model cycle range position", -2, {tag, "range/range.html#key-range.position"}, "dirR"},
        // The intrinsic at the cursor, called or assigned from.
        {"x = zone.get(1,2)", -2, {tag, "tavi/zone.html#zone.get"}, "dirT x"},
        {"@v=zone.get(3)", -2, {tag, "tavi/zone.html#zone.get"}, "dirT x"},
        {"x = zone.nosuch", -2, {}, "kept"},
        // Nothing found as a command: the words from the last are tried as intrinsics.
        {"zz zone.get(1) q", -2, {tag, "tavi/zone.html#zone.get"}, "dirT"},
        {"zz qq", -2, {}, "kept"},
    };
    for (const Case& c : cases) {
        QString dir = QStringLiteral("kept");
        const int cursor = c.cursor == -2 ? int(c.line.size()) : c.cursor;
        EXPECT_EQ(docs_->validateLineExpand(c.line, dir, cursor), c.expected)
            << c.line.toStdString();
        EXPECT_EQ(dir, c.dir) << c.line.toStdString();
    }
}

TEST_F(ManualIndex, TheWalkBuildsThePathsItMatched)
{
    struct Case {
        QStringList words;
        QString totalCommand, terminalUrl, fileName, totalTotal, totalTerminalUrl, theTotal;
        bool result;
    } cases[] = {
        {{"program", "echo"}, "program.echo", "program/echo.html", "dirP", "", "", "program echo",
         true},
        {{"model", "cycle", "range", "position"},
         ".model",
         "range/range.html#key-range.position",
         "dirR",
         ".model.cycle.range.position",
         "range/range.html#key-range.group",
         "model range position",
         true},
        {{"zz"}, "", "", "", "", "", "", false},
        {{""}, "", "", "", "", "", "", false},
    };
    for (const Case& c : cases) {
        QStringList words = c.words;
        QString tc, url, file, tt, turl, the;
        QPair<bool, bool> range(true, true);
        const DocManager::DocMap* r =
            docs_->findFirstTerminalCommand(words, tc, url, file, tt, turl, the, range);
        const std::string name = c.words.join(' ').toStdString();
        EXPECT_EQ(r != nullptr, c.result) << name;
        EXPECT_EQ(tc, c.totalCommand) << name;
        EXPECT_EQ(url, c.terminalUrl) << name;
        EXPECT_EQ(file, c.fileName) << name;
        EXPECT_EQ(tt, c.totalTotal) << name;
        EXPECT_EQ(turl, c.totalTerminalUrl) << name;
        EXPECT_EQ(the, c.theTotal) << name;
    }

    // Without a range entry the range step takes nothing more, and the walk ends.
    docs_->setRangeEntry(nullptr);
    QStringList words = {"model", "range", "group"};
    QString tc, url, file, tt, turl, the;
    QPair<bool, bool> range;
    EXPECT_EQ(docs_->findFirstTerminalCommand(words, tc, url, file, tt, turl, the, range),
              nullptr);
    EXPECT_EQ(url, QStringLiteral("model/model.html"));
    EXPECT_EQ(turl, QString());
}

} // namespace
