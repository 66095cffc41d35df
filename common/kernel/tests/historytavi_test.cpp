// The script and global-model history kinds and the script trace kind on their own (no
// runtime): what each kind's parse accepts, what an empty one samples and how it labels itself.
#include "kernel/src/historytavi.h"
#include "kernel/src/particletracetavi.h"
#include "kernel/src/tavioutput.h"
#include "module/src/parse.h"
#include "module/src/process.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>

#include <memory>

namespace {

using kelvorxd::History;
using kelvorxd::HistoryGlobal;
using kelvorxd::HistoryProcess;
using kelvorxd::HistoryTavi;
using kelvorxd::ParticleTrace;
using kelvorxd::ParticleTraceTavi;

// Hands short command lines to prototype objects and checks which of them yield a history or a
// trace, then what the new object samples and how it labels itself. The helper here wraps a text
// as an input line for the parser; after a parse, isToken() tells whether a word was left.
// Prototypes stay unchanged, and what they return is a new object that the test owns. With no
// engine running, the process test builds its own process list before it makes a history. The last
// test covers the folder chosen for script command sections and needs no parser.
kelvor::InputLine kindLine(const char* text)
{
    return kelvor::InputLine(QString::fromUtf8(text), QStringLiteral("test.dat"), 1, false, false);
}

TEST(HistoryGlobalTest, OnlyTheTimeStepWordsMakeAHistory)
{
    struct Case {
        const char* line;
        bool made;
        bool consumed; // the parser moved past the word
    };
    const Case cases[] = {
        {"timestep", true, true},   {"dt", true, true}, {"TIMESTEP", true, true},
        {"velocity", false, false}, {"", false, false},
    };
    // One prototype serves all the cases, since parseRest() is const and hands back a separate
    // history.
    const HistoryGlobal prototype;
    for (const Case& c : cases) {
        kelvorxd::Parse p(kindLine(c.line));
        std::unique_ptr<History> h(prototype.parseRest(p));
        EXPECT_EQ(h != nullptr, c.made) << c.line;
        // An empty line has no word left even though nothing was consumed, so it is let through by
        // its own condition. For "velocity" the word must still be there, free for another kind to
        // try.
        EXPECT_EQ(!p.isToken(), c.consumed || !*c.line) << c.line;
        if (h) {
            EXPECT_EQ(static_cast<HistoryGlobal*>(h.get())->valueType(), HistoryGlobal::Timestep);
            EXPECT_EQ(h->getLabel(), QStringLiteral("Timestep"));
            EXPECT_EQ(h->getType(), HistoryGlobal::type_);
        }
    }
}

// A clone carries the name but not the quantity: it samples 0 and is labelled "Error" until
// something sets its value type.
TEST(HistoryGlobalTest, CloneIsUnsetUntilRestored)
{
    kelvorxd::Parse p(kindLine("timestep"));
    std::unique_ptr<History> made(HistoryGlobal().parseRest(p));
    ASSERT_TRUE(made);
    std::unique_ptr<History> copy(made->clone(QStringLiteral("c")));
    EXPECT_EQ(static_cast<HistoryGlobal*>(copy.get())->valueType(), HistoryGlobal::None);
    EXPECT_EQ(copy->getCurrentValue(), 0.0);
    EXPECT_EQ(copy->getLabel(), QStringLiteral("Error"));
    EXPECT_EQ(copy->givenName(), QStringLiteral("c"));
}

TEST(HistoryProcessTest, TheWordsAreTheQuantitiesAModuleSuppliesNow)
{
    // Must exist before the histories below, which find their process by name. The order of adding
    // gives the numbers checked later: mechanical is 0 and thermal is 1.
    kelvorxd::ProcessList processes;
    auto* mechanical = new kelvorxd::ProcessMechanical();
    processes.add(mechanical);
    processes.add(new kelvorxd::ProcessThermal());
    double ratio = 0.25;
    // Only the address matters: withdraw() must be given the same one as supply() to remove the
    // quantity.
    const int owner = 0;
    // The function captures the variable by reference, so changing it to 0.5 later shows in the
    // next sample without parsing again.
    mechanical->supply(QStringLiteral("ratio"), &owner, [&ratio] { return ratio; });

    const HistoryProcess prototype(QStringLiteral("mechanical"));
    EXPECT_EQ(prototype.getKeyword(), QStringLiteral("mechanical"));
    // Only a supplied quantity; a known word no module supplies makes none.
    for (const char* line : {"convergence", "bogus", ""}) {
        kelvorxd::Parse p(kindLine(line));
        EXPECT_EQ(std::unique_ptr<History>(prototype.parseRest(p)), nullptr) << line;
    }
    // A shortened word is enough to find "ratio", and the label shows the full word.
    kelvorxd::Parse p(kindLine("rat"));
    std::unique_ptr<History> h(prototype.parseRest(p));
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(p.isToken());
    EXPECT_EQ(h->getType(), HistoryProcess::type_);
    EXPECT_EQ(h->getLabel(), QStringLiteral("mechanical ratio"));
    EXPECT_EQ(h->getOwningProcess(), 0u);
    EXPECT_EQ(h->getCurrentValue(), 0.25);
    ratio = 0.5;
    // The history asks the supplier at each sample and keeps no copy of the value from when it was
    // made.
    EXPECT_EQ(h->getCurrentValue(), 0.5);
    // Once the module withdraws the quantity the history samples 0.
    mechanical->withdraw(&owner);
    EXPECT_EQ(h->getCurrentValue(), 0.0);
    // The clone keeps the process name and loses the quantity, hence "mechanical" followed by
    // "Error".
    std::unique_ptr<History> copy(h->clone(QStringLiteral("c")));
    EXPECT_EQ(copy->getLabel(), QStringLiteral("mechanical Error"));
    EXPECT_EQ(copy->getCurrentValue(), 0.0);

    // The thermal process supplies nothing here; a process that is gone makes nothing.
    kelvorxd::Parse q(kindLine("ratio"));
    EXPECT_EQ(std::unique_ptr<History>(HistoryProcess(QStringLiteral("thermal")).parseRest(q)),
              nullptr);
    // No process of this name was added to the list above, and parsing gives null instead of
    // failing.
    EXPECT_EQ(std::unique_ptr<History>(HistoryProcess(QStringLiteral("fluid")).parseRest(q)),
              nullptr);
    EXPECT_EQ(HistoryProcess(QStringLiteral("thermal")).getOwningProcess(), 1u);
}

TEST(ScriptKindsTest, WithoutFunctionTheyLabelAndSampleAsEmpty)
{
    const HistoryTavi history;
    // With no function set, only the suffix remains, including its leading blank.
    EXPECT_EQ(history.getLabel(), QStringLiteral(" (TAVI)"));
    EXPECT_EQ(history.getKeyword(), QStringLiteral("tavi"));
    EXPECT_EQ(history.getOwningProcess(), 0u);
    EXPECT_EQ(HistoryGlobal().getOwningProcess(), 0xFFFFFFFFu);
    EXPECT_TRUE(history.callback().global_);
    std::unique_ptr<History> copy(history.clone(QStringLiteral("h")));
    EXPECT_EQ(copy->getType(), HistoryTavi::type_);
    EXPECT_TRUE(static_cast<HistoryTavi*>(copy.get())->callback().global_);

    const ParticleTraceTavi trace;
    EXPECT_EQ(trace.getLabel(), QStringLiteral(" (TAVI)"));
    EXPECT_EQ(trace.getPosition(), DVect());
    EXPECT_EQ(trace.getVelocity(), DVect());
    // Asking for the trace's own type or for its base type gives the same object back, not a copy.
    EXPECT_EQ(trace.convertToType(ParticleTraceTavi::type_), &trace);
    EXPECT_EQ(trace.convertToType(ParticleTrace::type_), &trace);
}

TEST(ScriptKindsTest, TraceLinesOfOtherKindsAreLeftAlone)
{
    const ParticleTraceTavi prototype;
    // The first word decides: in "gridpoint tavi" the matching word comes second and does not
    // count.
    for (const char* line : {"zone 1", "", "gridpoint tavi"}) {
        kelvorxd::Parse p(kindLine(line));
        std::unique_ptr<ParticleTrace> t(prototype.parse(p, QStringLiteral("n")));
        EXPECT_EQ(t, nullptr) << line;
        // An empty line never had a word, so only the other lines can show that theirs was left in
        // place.
        if (*line) {
            EXPECT_TRUE(p.isToken()) << line;
        }
    }
}

TEST(TaviOutputTest, CommandSectionsRunInTheFolderOfAnAbsoluteSource)
{
    // Asked for at run time because it depends on where the test was started.
    const QString here = QDir::currentPath();
    struct Case {
        const char* source;
        QString folder;
    };
    // The folder is the text before the last slash, except that "/run.dat" gives the root and not
    // an empty text. "/a" is absolute too, but at two characters it falls under the length limit.
    const Case cases[] = {
        {"/work/models/run.dat", QStringLiteral("/work/models")},
        {"/run.dat", QStringLiteral("/")},
        // Relative, too short or empty: the process's folder.
        {"models/run.dat", here},
        {"/a", here},
        {"", here},
        {"Keyboard", here},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kelvorxd::TaviOutput::commandDirectory(QString::fromUtf8(c.source)), c.folder)
            << c.source;
    // No lines: nothing runs, not even without an engine.
    kelvorxd::TaviOutput output(nullptr);
    // The output was built with a null engine, so an empty list has to return before the engine is
    // used.
    EXPECT_EQ(output.sendCommand({}, false), "");
    EXPECT_EQ(output.currentInputDirectory(), "");
}

} // namespace
