// The engine starts with the grammar of its command families: the texts are read in their
// order, with full checking, without a reader message, and every reference is linked.
#include "zazevavir/tests/fakeprogram.h"

#include "kernel/interface/ikernel.h"
#include "kernel/src/docmanager.h"
#include "module/src/terminal.h"
#include "zazevavir/src/ruvavuvar.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace {

ENGINETEST_SETTINGS_ENVIRONMENT();

using enginetest::Destroy;

TEST(DocStartup, TheEngineReadsItsGrammarAtStartUp)
{
    enginetest::FakeInput input;
    enginetest::FakeOutput output;
    {
        std::unique_ptr<zazevavir::RuvavuVAR, Destroy> engine(new zazevavir::RuvavuVAR());
        EXPECT_EQ(kelvorxd::DocManager::global_, nullptr);
        ASSERT_FALSE(engine->initialize(&input, &output)) << output.seen.join('\n').toStdString();
        kelvorxd::DocManager* docs = kelvorxd::DocManager::global_;
        ASSERT_NE(docs, nullptr);
        for (const QString& line : output.seen) {
            EXPECT_FALSE(line.contains(QLatin1String("CommandDoc"))) << line.toStdString();
            EXPECT_FALSE(line.contains(QLatin1String("Error(s) in"))) << line.toStdString();
        }
        // The command words of every family are there, "model" with one definition per family
        // that has model keywords (the last read first).
        QStringList names;
        for (const kelvorxd::DocDef* d : docs->getCommandList())
            names << d->name();
        for (const char* word : {"d^ata", "m^odel", "pr^ogram", "p^lot", "def^ine", "tavi^",
                                 "-cycle^", "-new^", "quit^"})
            EXPECT_TRUE(names.contains(QString::fromLatin1(word))) << word;
        const int model = docs->findCommandIndexByName(QStringLiteral("m^odel"));
        ASSERT_GE(model, 0);
        QStringList sources;
        for (const kelvorxd::DocDef* d = docs->getCommandList().at(model); d; d = d->getNextDef())
            sources << d->getSourceName();
        EXPECT_EQ(sources,
                  (QStringList{"random", "range", "range", "fos", "module", "process", "kernel"}));

        output.seen.clear();
        docs->showUndefinedPhraseRefs();
        EXPECT_EQ(output.seen.join(QString()),
                  QStringLiteral("Show unlinked names\nOK: No unlinked named objects\n"));
    }
    EXPECT_EQ(kelvorxd::DocManager::global_, nullptr);
}

// The manual index is read at start-up from the folder the program reports; the database is in
// manual mode exactly when one of the two files gives a line.
class FolderInput : public enginetest::FakeInput {
public:
    std::string getDocDirectory() const override { return folder; }
    std::string folder;
};

TEST(DocStartup, TheManualIndexDecidesTheMode)
{
    const struct {
        const char* commands; // null: no file
        const char* tavi;
        bool manual;
        QStringList commandKeys;
        bool range;
    } cases[] = {
        {nullptr, nullptr, false, {}, false},
        {"", "", false, {}, false},
        {nullptr, "zone.get tavi/zone.html f(z)\n", true, {}, false},
        {"model model/model.html MODEL\nrange range/r.html RANGE\nrange.group r.html#g G\n",
         nullptr, true, {"model", "range"}, true},
        {"model model/model.html MODEL\n", "zone.get tavi/zone.html f(z)\n", true, {"model"},
         false},
        // An empty last line is handed on (and skipped as no index line).
        {"model model/model.html MODEL\n\n", nullptr, true, {"model"}, false},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        auto write = [&](const char* name, const char* text) {
            if (!text)
                return;
            QFile file(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        write("out_commands.txt", c.commands);
        write("out_tavi.txt", c.tavi);
        FolderInput input;
        // The folder is taken relative to the application folder, which is "" without an
        // application object: "/" and the folder reported.
        ASSERT_TRUE(dir.path().startsWith('/'));
        input.folder = dir.path().mid(1).toStdString();
        enginetest::FakeOutput output;
        std::unique_ptr<zazevavir::RuvavuVAR, Destroy> engine(new zazevavir::RuvavuVAR());
        ASSERT_FALSE(engine->initialize(&input, &output)) << output.seen.join('\n').toStdString();
        kelvorxd::DocManager* docs = kelvorxd::DocManager::global_;
        ASSERT_NE(docs, nullptr);
        const std::string what = std::string(c.commands ? c.commands : "-") + "|" +
                                 (c.tavi ? c.tavi : "-");
        EXPECT_EQ(docs->getDoSphinx(), c.manual) << what;
        EXPECT_EQ(docs->sphinxCommands().keys(), c.commandKeys) << what;
        EXPECT_EQ(docs->getRangeEntry() != nullptr, c.range) << what;
        // The grammar is read only in grammar mode.
        EXPECT_EQ(docs->getCommandList().isEmpty(), c.manual) << what;
        QString message;
        EXPECT_EQ(static_cast<kelvor::IKernel*>(engine.get())->testValidCommand(QStringLiteral("nosuch"), &message),
                  c.manual ? -1 : 0)
            << what;
    }
}

// Inline help through the kernel interface over a manual index read at start-up: a typed
// keyword brings its children (and theirs along the path), an entry without signature whose
// children have no address raises the url error to the caller.
TEST(DocStartup, InlineHelpThroughTheKernel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("out_commands.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("zone z.html ZONE\n"
               "zone.apply z.html#key-zone.apply ZONE APPLY\n"
               "zone.apply.velocity z.html#key-zone.apply.velocity VELocity\n"
               "zone.apply.velocity.x z.html#key-zone.apply.velocity.x X\n"
               "zone.apply.stress z.html#key-zone.apply.stress STRess\n"
               "zone.face z.html#key-zone.face ZONE FACE\n"
               "block.create b.html#key-block.create BLOCK CREATE &lt;RANge&gt;\n"
               "range r.html RANGE\n"
               "range.group r.html#key-range.group GROUP\n"
               "range.odd.a.b r.html#key-range.odd.a.b B\n");
    file.close();
    FolderInput input;
    input.folder = dir.path().mid(1).toStdString();
    enginetest::FakeOutput output;
    std::unique_ptr<zazevavir::RuvavuVAR, Destroy> engine(new zazevavir::RuvavuVAR());
    ASSERT_FALSE(engine->initialize(&input, &output)) << output.seen.join('\n').toStdString();
    auto* kernel = static_cast<kelvor::IKernel*>(engine.get());

    const QString u = "&nbsp;&nbsp;&nbsp;&nbsp;";
    const struct {
        QString line;
        QStringList list;
    } cases[] = {
        {"zone", {"command", "zone z.html", u + "zone apply z.html#key-zone.apply",
                  u + "zone face z.html#key-zone.face"}},
        // The children of the keyword typed, one unit deeper, below its line.
        {"zone apply", {"command", "zone z.html", u + "zone apply z.html#key-zone.apply",
                        u + u + "stress z.html#key-zone.apply.stress",
                        u + u + "velocity z.html#key-zone.apply.velocity",
                        u + "zone face z.html#key-zone.face"}},
        // Along the path: the keyword's siblings, then its own children deeper still.
        {"zone apply velocity", {"command", "zone z.html", u + "zone apply z.html#key-zone.apply",
                            u + u + "stress z.html#key-zone.apply.stress",
                            u + u + "velocity z.html#key-zone.apply.velocity",
                            u + u + u + "x z.html#key-zone.apply.velocity.x",
                            u + "zone face z.html#key-zone.face"}},
        // A keyword page (an address with an anchor) and no command page: nothing.
        {"block create", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kernel->getCommandInformation(c.line, int(c.line.size()), false), c.list)
            << c.line.toStdString();
    // "odd" has no signature and no child with an address.
    try {
        kernel->getCommandInformation("block create range", 18, false);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "There was a problem in the inline help getting a url.");
    }
    EXPECT_FALSE(kernel->outputCommandsForModel().isEmpty());
    EXPECT_TRUE(kernel->outputTaviForModel().isEmpty());
}

// The manual index written from the grammar the engine reads: every address it gives names a
// page written with it, and an engine started over it is in manual mode, where inline help,
// keyword expansion (abbreviations too, from the grammar's carets) and the help-tree texts
// answer from it.
TEST(DocStartup, TheIndexWrittenFromTheGrammarServesManualMode)
{
    kelvorxd::DocManager::ManualIndex index;
    {
        enginetest::FakeInput input;
        enginetest::FakeOutput output;
        std::unique_ptr<zazevavir::RuvavuVAR, Destroy> engine(new zazevavir::RuvavuVAR());
        ASSERT_FALSE(engine->initialize(&input, &output)) << output.seen.join('\n').toStdString();
        ASSERT_FALSE(kelvorxd::DocManager::global_->getDoSphinx());
        index = kelvorxd::DocManager::global_->manualIndexFromGrammar({});
    }
    QStringList lines = index.commands.split('\n', Qt::SkipEmptyParts);
    lines += index.tavi.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(index.tavi.isEmpty());
    for (const QString& line : lines) {
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        ASSERT_GE(words.size(), 3) << line.toStdString();
        EXPECT_TRUE(index.pages.contains(words.at(1).section('#', 0, 0))) << line.toStdString();
        // No hidden word is documented.
        EXPECT_FALSE(words.at(0).startsWith('-') || words.at(0).contains(".-"))
            << line.toStdString();
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& [name, text] : {std::pair{"out_commands.txt", index.commands},
                                     std::pair{"out_tavi.txt", index.tavi}}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    FolderInput input;
    input.folder = dir.path().mid(1).toStdString();
    enginetest::FakeOutput output;
    std::unique_ptr<zazevavir::RuvavuVAR, Destroy> engine(new zazevavir::RuvavuVAR());
    ASSERT_FALSE(engine->initialize(&input, &output)) << output.seen.join('\n').toStdString();
    ASSERT_TRUE(kelvorxd::DocManager::global_->getDoSphinx());
    auto* kernel = static_cast<kelvor::IKernel*>(engine.get());
    // Keyword expansion walks the index by the grammar's abbreviations.
    const struct {
        QString line;
        QString address;
    } expansions[] = {
        {"model cycle", "model.html#key-m^odel.c^ycle"},
        {"mod cyc", "model.html#key-m^odel.c^ycle"},
        {"model cycle 10 calm 5", "model.html#key-m^odel.c^ycle.ca^lm"},
        {"program call", "program.html#key-pr^ogram.c^all"},
        // The range phrase's words are the entry "range"'s keywords.
        {"model range create a cyl", "range.html#key-range.cy^linder"},
        {"x = table.get", "tavi/table.html#table.get"},
    };
    for (const auto& c : expansions) {
        QString expanded;
        const QPair<QString, QString> e =
            kernel->expandCommandKeyword(c.line, expanded, int(c.line.size()));
        EXPECT_EQ(e.second, c.address) << c.line.toStdString();
    }
    // Ctrl+Space: the keywords that may follow, the typed one's own below it.
    const QString u = "&nbsp;&nbsp;&nbsp;&nbsp;";
    const QStringList help = kernel->getCommandInformation("mod cyc", 7, false);
    ASSERT_GE(help.size(), 3);
    EXPECT_EQ(help.mid(0, 2), (QStringList{"command", "m^odel model.html"}));
    const int cycle =
        int(help.indexOf(u + "m^odel c^ycle &lt;cycles&gt; model.html#key-m^odel.c^ycle"));
    ASSERT_GT(cycle, 1);
    EXPECT_EQ(help.value(cycle + 1),
              u + u + "ca^lm &lt;interval&gt; model.html#key-m^odel.c^ycle.ca^lm");
    EXPECT_EQ(kernel->getCommandInformation("x = table.get", 13, false).mid(0, 3),
              (QStringList{"tavi table.get.", "table.get",
                           "table.get(str/int) tavi/table.html#table.get"}));
    // The help trees' texts keep the carets, so that the trees match abbreviations too.
    EXPECT_TRUE(kernel->outputCommandsForModel().contains(
        "    c^ycle <cycles>\tmodel.html#key-m^odel.c^ycle\n"
        "        ca^lm <interval>\tmodel.html#key-m^odel.c^ycle.ca^lm\n"));
    EXPECT_TRUE(kernel->outputTaviForModel().contains(
        "table.get(str/int)\ttavi/table.html#table.get\n"));
}

} // namespace
