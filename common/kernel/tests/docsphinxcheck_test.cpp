// The manual cross-check over a small command index: words walked through the tree and the
// signatures of the entries matched, values tried at the placeholders, every message of the
// walk, and the example filter with its log lines.
#include "kernel/tests/docfixture.h"

#include "module/src/parse.h"

#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

#include <memory>

namespace {

using doctest::DocFixture;

#if KELVOR_DIM == 3
const QString vector = QStringLiteral("(1,2,3)");
#else
const QString vector = QStringLiteral("(1,2)");
#endif

class CrossCheck : public DocFixture {
protected:
    void SetUp() override
    {
        tavi::Main::global_ = main_.get();
        main_->globalRuntime()->createSymbol("x", {});
        docs_->setDoSphinx(true);
        docs_->addSphinxCommands({
            "range r/range.html RANGE",
            "range.group r/range.html#group GROup varstring",
            "model.cycle m/cycle.html MODel CYCle varint",
            "model.solve m/solve.html MODel SOLve RATio varfloat CYCles varint",
            "model.gravity m/gravity.html MODel GRAVity varfloat ...",
            "model.call m/call.html MODel CAll vartavisym",
            "zone.apply z/apply.html ZONE APPly VELocity varvec &lt;RANge&gt;",
        });
    }
    void TearDown() override { tavi::Main::global_ = nullptr; }

    std::unique_ptr<tavi::Main> main_ = std::make_unique<tavi::Main>();
};

TEST_F(CrossCheck, TheWalkAndItsMessages)
{
    const struct {
        QStringList words;
        QString message;
    } cases[] = {
        {{}, ""},
        {{"-anything", "at", "all"}, ""},
        {{"model", "cycle", "10"}, ""},
        // The address of the page with ".rst", and the words from the one that found no place.
        {{"model", "cycle", "1.5"}, "m/cycle.rst failed at: 1.5"},
        {{"model", "cycle", "10", "x", "y"}, "m/cycle.rst failed at: x y"},
        // A value is consumed: the placeholder takes no second one, unless it repeats.
        {{"model", "cycle", "10", "20"}, "m/cycle.rst failed at: 20"},
        {{"model", "gravity", "1", "2", "3"}, ""},
        // Keywords of the signature in any order, each with its value.
        {{"model", "solve", "ratio", "1e-5", "cycles", "100"}, ""},
        {{"model", "solve", "cycles", "100", "ratio", "1e-5"}, ""},
        {{"model", "solve", "rat", "1e-5", "cyc", "100"}, ""},
        {{"model", "solve", "ratio", "100", "cycles", "1e-5"}, "m/solve.rst failed at: 1e-5"},
        // A value whose keyword was not typed has no place.
        {{"model", "solve", "1e-5"}, "m/solve.rst failed at: 1e-5"},
        // Words before the page wait and are walked again right after it.
        {{"10", "model", "cycle"}, ""},
        {{"xyz", "model", "cycle", "10"}, "m/cycle.rst failed at: xyz 10"},
        // Words that reach no page.
        {{"nosuch"}, "Incorrect command without url identified"},
        {{"model", "nosuch"}, "Incorrect command without url identified"},
        // The walk ends at an empty word: before a page, and with words left after one.
        {{"model", ""}, "Terminal URL not found."},
        {{"model", "cycle", "", "10"}, "Caught exception."},
        // Scripting symbols; a bracketed name is dropped and the rest walked on.
        {{"model", "call", "@x"}, ""},
        {{"model", "call", "x"}, ""},
        {{"model", "call", "@nosuch"}, "m/call.rst failed at: @nosuch"},
        {{"model", "call", "[x]"}, ""},
        {{"model", "call", "[x]", "7"}, "m/call.rst failed at: 7"},
        // The range level: after the word "range", and at once for a signature that names it.
        {{"zone", "apply", "velocity", vector, "range", "group", "a"}, ""},
        {{"zone", "apply", "velocity", vector, "group", "a"}, ""},
        {{"zone", "apply", "range", "nosuch"}, "z/apply.rst failed at: nosuch"},
        {{"zone", "apply", "velocity", "a"}, "z/apply.rst failed at: a"},
    };
    for (const auto& c : cases) {
        QStringList words = c.words;
        EXPECT_EQ(docs_->goThroughCommand(words), c.message) << c.words.join(' ').toStdString();
    }
}

TEST_F(CrossCheck, UnrollSymbolNamesScriptingSymbols)
{
    kelvorxd::ParseTavi parse(kelvor::InputLine("@x nosuch x", "t", 1, false, false));
    std::unique_ptr<kelvor::IParse::IMark> mark(parse.createMark(0));
    EXPECT_TRUE(docs_->unrollSymbol(parse, mark.get()));
    EXPECT_FALSE(docs_->unrollSymbol(parse, mark.get()));
    parse.increment(mark.get());
    EXPECT_TRUE(docs_->unrollSymbol(parse, mark.get()));
    EXPECT_FALSE(docs_->unrollSymbol(parse, mark.get()));
}

// Example lines: filtered, cleaned, walked; failures appended to the log in the application
// folder with their source and line, or "keyboard".
TEST_F(CrossCheck, ExamplesThatFailAreLogged)
{
    int argc = 1;
    char name[] = "docsphinxcheck";
    char* argv[] = {name};
    QCoreApplication app(argc, argv);
    QFile log(QCoreApplication::applicationDirPath() + "/testSphinxLog.txt");
    const qint64 before = log.exists() ? log.size() : 0;

    const struct {
        QString line;
        QString source;
        int lineNumber;
    } lines[] = {
        {"model cycle 10", "a.dat", 1},
        {"  model cycle 1.5  ", "a.dat", 7},
        {"model ... cycle 2.5 &", "", 0},
        {"tavi list", "b.dat", 3},
        // Lines that are no plain command are never walked.
        {"-model cycle 1.5", "c.dat", 1},
        {"[model cycle 1.5]", "c.dat", 2},
        {"@model cycle 1.5", "c.dat", 3},
        {"model cycle ? 1.5", "c.dat", 4},
        {"model cycle 1.5 ; PYTHON", "c.dat", 5},
        {"model Plot cycle Item 1.5 Create", "c.dat", 6},
        {"tavi define model cycle 1.5", "c.dat", 7},
        {"tavi operator x", "c.dat", 8},
        {"tavi structure s", "c.dat", 9},
        {"model cycle valtest", "c.dat", 10},
    };
    for (const auto& l : lines)
        docs_->testSphinx(l.line, l.source, l.lineNumber);

    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    ASSERT_TRUE(log.seek(before));
    EXPECT_EQ(QString::fromUtf8(log.readAll()),
              QStringLiteral("model cycle 1.5 : m/cycle.rst failed at: 1.5 : a.dat:7\n"
                             "model  cycle 2.5  : m/cycle.rst failed at: 2.5 : keyboard\n"
                             "tavi list : Incorrect command without url identified : b.dat:3\n"));
    log.close();

    // A later run appends.
    docs_->testSphinx(QStringLiteral("model cycle 1.5"), QStringLiteral("d.dat"), 2);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll())
                    .endsWith("tavi list : Incorrect command without url identified : b.dat:3\n"
                              "model cycle 1.5 : m/cycle.rst failed at: 1.5 : d.dat:2\n"));
}

} // namespace
