// The engine's record of a project file read and written through the engine object, and the
// load command over a plug-in list that the test controls: what it records and warns.
#include "zazevavir/tests/fakeprogram.h"

#include "kernel/src/modulelist.h"
#include "module/src/globals.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "shared/src/pluginlistbase.h"
#include "shared/src/stream.h"
#include "zazevavir/src/ruvavuvar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <tuple>

namespace {

using kelvor::Archive2;
using kelvor::InputLine;
using zazevavir::RuvavuVAR;

ENGINETEST_SETTINGS_ENVIRONMENT();

using enginetest::Destroy;

// A plug-in list of the kind "fake" (with the build's dimension) whose loads are scripted:
// each name gives an object, "taken" answers already loaded with the file recorded, any other
// name fails with "cannot load NAME".
class FakeList : public kelvor::PluginListBase {
public:
    FakeList() : PluginListBase(9, IString(KELVOR_DIM == 3 ? "fake3d" : "fake2d"), true, false) {}
    void clear() override {}
    uint64_t size() const override { return 0; }
    QStringList allNames(bool) const override { return {}; }
    bool plugin(const IString&) const override { return false; }
    uint32_t version(const QString&) const override { return 0; }
    QString file(const QString&) const override { return {}; }
    std::tuple<void*, std::string, bool> loadObject(const IString& name, uint32_t, bool) override
    {
        const QString n(name);
        tried << n;
        last_.clear();
        if (n.startsWith("good")) {
            last_ = "/lib/" + n + ".so";
            return {this, "loaded " + n.toStdString(), false};
        }
        if (n == "taken") {
            last_ = "/lib/taken.so";
            return {nullptr, "already " + n.toStdString(), true};
        }
        return {nullptr, "cannot load " + n.toStdString(), false};
    }
    QStringList findAll(const QString&) const override { return {"good1", "bad", "good2"}; }
    QString getLastLoaded() const override { return last_; }

    QStringList tried;

private:
    QString last_;
};

class KernelProject : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine_.reset(new RuvavuVAR());
        ASSERT_FALSE(engine_->initialize(&input_, &output_))
            << output_.seen.join('\n').toStdString();
        output_.seen.clear();
    }
    void type(const QString& text)
    {
        engine_->processCommands(QList<InputLine>{InputLine(text, "Keyboard", 1, true, true)},
                                 QString(), false);
    }
    // The kernel record as the program writes it: one object "Kernel".
    QByteArray saveRecord() const
    {
        shared::StreamBuffer buffer;
        Archive2 a(buffer, Archive2::State::Save, Archive2::Text, Archive2::Project);
        a.init();
        RuvavuVAR* engine = engine_.get();
        a.saveObjFunc(
            "Kernel", [engine](Archive2& x) { engine->saveProject(x); }, typeid(RuvavuVAR));
        a.cleanup();
        return buffer.toByteArray();
    }
    void restoreRecord(const QByteArray& bytes)
    {
        shared::StreamBuffer buffer(bytes);
        Archive2 a(buffer, Archive2::State::Restore, Archive2::Text, Archive2::Project);
        a.init();
        ASSERT_EQ(a.restoreLabel(), kelvor::Label("Kernel").encode_);
        RuvavuVAR* engine = engine_.get();
        a.restoreObjFunc(
            [engine](Archive2& x, uint64_t label) { return engine->restoreProject(x, label); });
        a.cleanup();
        a.setState(Archive2::State::Remap);
        a.setTarget(nullptr);
        a.init();
        engine_->remapProject(a);
        a.cleanup();
    }
    // The labels of a record, and the lines of its "LoadCommands".
    static std::pair<QStringList, QStringList> contents(const QByteArray& bytes)
    {
        QStringList labels, lines;
        shared::StreamBuffer buffer(bytes);
        Archive2 a(buffer, Archive2::State::Restore, Archive2::Text, Archive2::Project);
        a.init();
        a.restoreLabel();
        a.restoreObjFunc([&](Archive2& x, uint64_t label) {
            if (label == Archive2::start_ || label == Archive2::finish_)
                return false;
            for (const char* known : {"LoadCommands", "ModuleList", "Settings", "ProjectRanges"}) {
                if (kelvor::runtime_encode(known) == label)
                    labels << known;
            }
            if (label == kelvor::Label("LoadCommands").encode_) {
                x.restore(lines);
                return true;
            }
            return false;
        });
        a.cleanup();
        return {labels, lines};
    }

    enginetest::FakeInput input_;
    enginetest::FakeOutput output_;
    std::unique_ptr<RuvavuVAR, Destroy> engine_;
};

// A record that a program wrote with load commands and a block this engine does not know:
// the commands replace the engine's own (and are not run), the unknown block is passed over,
// and the next save writes the commands back as they were read.
TEST_F(KernelProject, RestoredLoadCommandsTravelToTheNextSave)
{
    type("project save-plugins true");
    shared::StreamBuffer buffer;
    {
        Archive2 a(buffer, Archive2::State::Save, Archive2::Text, Archive2::Project);
        a.init();
        a.saveObjFunc(
            "Kernel",
            [](Archive2& x) {
                x.save("Unknown", 1.5);
                x.save("LoadCommands",
                       QStringList{" program load module \"/x/a.so\"", " program load b"});
                x.save("Another", QString("text"));
            },
            typeid(RuvavuVAR));
        a.cleanup();
    }
    restoreRecord(buffer.toByteArray());
    EXPECT_EQ(engine_->loadCommands(),
              (QStringList{" program load module \"/x/a.so\"", " program load b"}));
    EXPECT_FALSE(engine_->projectChanged());
    const auto [labels, lines] = contents(saveRecord());
    EXPECT_EQ(labels, (QStringList{"LoadCommands", "ModuleList", "Settings", "ProjectRanges"}));
    EXPECT_EQ(lines, engine_->loadCommands());
    // Nothing the restored lines name was tried.
    EXPECT_FALSE(output_.seen.join('\n').contains("load"));

    // A record without the block leaves the commands alone; with save-plugins off none is
    // written.
    type("project save-plugins false");
    restoreRecord(saveRecord());
    EXPECT_EQ(engine_->loadCommands().size(), 2);
    EXPECT_EQ(contents(saveRecord()).first,
              (QStringList{"ModuleList", "Settings", "ProjectRanges"}));
}

// Loads through a registered list: the line is recorded once with the loaded file in its last
// word's place; failures are warnings and record nothing; "automatic" stops at the first
// failure.
TEST_F(KernelProject, LoadLinesAreRecordedOnceAndFailuresWarn)
{
    FakeList list;
    struct Case {
        const char* line;
        QStringList seen;
        QStringList recorded;
    } cases[] = {
        {"program load fake good", {"--- loaded good"}, {" program load fake \"/lib/good.so\""}},
        {"program load fake good", {"--- loaded good"}, {" program load fake \"/lib/good.so\""}},
        {"program load fake taken",
         {"--- already taken"},
         {" program load fake \"/lib/good.so\"", " program load fake \"/lib/taken.so\""}},
        {"program load fake nothing", {"+++ cannot load nothing"}, {}},
        {"program load fake automatic directory d",
         {"--- loaded good1", "+++ cannot load bad"},
         {}},
    };
    QStringList expected;
    for (const Case& c : cases) {
        output_.seen.clear();
        type(c.line);
        EXPECT_EQ(output_.seen, c.seen) << c.line;
        if (!c.recorded.isEmpty())
            expected = c.recorded;
        EXPECT_EQ(engine_->loadCommands(), expected) << c.line;
    }
    EXPECT_EQ(list.tried.filter("good2").size(), 0);
}

// The plug-in table: by default the plug-ins loaded by command, with "-all" also those loaded
// otherwise; each column as wide as its longest text.
TEST_F(KernelProject, PluginTableShowsCommandLoadsUnlessAll)
{
    kelvorxd::ModuleList* modules = kelvorxd::ModuleList::global_;
    ASSERT_NE(modules, nullptr);
    auto [startUp, message, already] = modules->load(IString("TestB"), 0, false);
    ASSERT_NE(startUp, nullptr) << message;
    type("program load module testa");
    const QString kind = KELVOR_DIM == 3 ? "module3d" : "module2d";
    const QString testa = modules->file("testa");
    const QString testb = modules->file("TestB");
    // The geometry module, built beside the engine, is loaded at start-up.
    const QString geometry = modules->file("geometry");
    ASSERT_FALSE(geometry.isEmpty());
    // A table with the given name and file column widths.
    auto table = [&](int names, const QStringList& rows) {
        const int files = int(std::max({testa.size(), testb.size(),
                                        rows.size() > 1 ? geometry.size() : 0}));
        auto row = [&](const QString& a, const QString& b, const QString& c, const QString& d) {
            return " " + a.rightJustified(8) + " " + b.rightJustified(names) + " " +
                   c.rightJustified(7) + " " + d.rightJustified(files) + "\n";
        };
        QString text = row("Type", "Name", "Version", "File") +
                       row("--------", QString(names, '-'), "-------", QString(files, '-'));
        for (const QString& name : rows)
            text += row(kind, name, "1", modules->file(name));
        return text;
    };
    output_.seen.clear();
    type("program list plugins");
    EXPECT_EQ(output_.seen.join(""), table(5, {"testa"}));
    output_.seen.clear();
    type("list plugins -all");
    EXPECT_EQ(output_.seen.join(""), table(8, {"geometry", "testa", "TestB"}));
}

// "model configure": the flags and their lines, the bad word after "cluster", nothing at all.
TEST_F(KernelProject, ConfigureSetsTheFlagsItNames)
{
    kelvorxd::Globals* g = kelvorxd::Globals::instance();
    type("model configure");
    EXPECT_TRUE(output_.seen.isEmpty());
    EXPECT_FALSE(g->getConfiguredForPlugins());
    type("model configure plugins cluster");
    EXPECT_EQ(output_.seen, (QStringList{"--- Configured for use with plugins.",
                                         "--- Configured for use with cluster (distributed) "
                                         "computing."}));
    EXPECT_TRUE(g->getConfiguredForPlugins());
    EXPECT_TRUE(g->getCluster());
    output_.seen.clear();
    type("model configure -secure-input");
    EXPECT_EQ(output_.seen, QStringList{"--- Configured for use with secure input."});
    EXPECT_TRUE(g->getConfiguredForSecureInput());
}

} // namespace
