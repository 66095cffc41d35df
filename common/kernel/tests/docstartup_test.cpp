// The engine starts with the grammar of its command families: the texts are read in their
// order, with full checking, without a reader message, and every reference is linked.
#include "zazevavir/tests/fakeprogram.h"

#include "kernel/src/docmanager.h"
#include "module/src/terminal.h"
#include "zazevavir/src/ruvavuvar.h"

#include <gtest/gtest.h>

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

} // namespace
