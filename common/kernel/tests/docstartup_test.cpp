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

[[maybe_unused]] ::testing::Environment* const settings =
    ::testing::AddGlobalTestEnvironment(new enginetest::SettingsEnvironment);

struct Destroy {
    void operator()(zazevavir::RuvavuVAR* p) const { p->destroy(); }
};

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
        EXPECT_EQ(sources, (QStringList{"module", "process", "kernel"}));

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

} // namespace
