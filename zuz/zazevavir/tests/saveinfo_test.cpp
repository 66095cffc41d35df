// A save file written by the engine carries the state lines of its header ("StateInfo"), and
// the program's save-file information reads them into its model-state and program-settings
// entries: what was set before the save, not what holds when the file is read.
#include "zazevavir/tests/fakeprogram.h"

#include "guilib/src/projectsaveheader.h"
#include "kernel/interface/ikernel.h"
#include "shared/src/archive.h"
#include "shared/src/file.h"
#include "zazevavir/src/ruvavuvar.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

ENGINETEST_SETTINGS_ENVIRONMENT();

using enginetest::Destroy;

TEST(SaveInfo, TheSaveFileCarriesTheStateAtTheSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("state.sav"));
    enginetest::FakeInput input;
    enginetest::FakeOutput output;
    std::unique_ptr<zazevavir::RuvavuVAR, Destroy> engine(new zazevavir::RuvavuVAR());
    ASSERT_FALSE(engine->initialize(&input, &output)) << output.seen.join('\n').toStdString();
    auto* kernel = static_cast<kelvor::IKernel*>(engine.get());
    auto run = [&](const QStringList& texts) {
        QList<kelvor::InputLine> lines;
        for (int i = 0; i < texts.size(); ++i)
            lines << kelvor::InputLine(texts[i], QStringLiteral("test.dat"), uint32_t(i + 1), false,
                                       false);
        return kernel->processCommands(lines, QString(), false);
    };
    ASSERT_EQ(run({"model large-strain on", "program echo off",
                   QStringLiteral("model save '%1' nocompress").arg(file)}),
              QString());
    // Changed after the save: the file keeps what held at the save.
    ASSERT_EQ(run({"model large-strain off", "program echo on"}), QString());

    kelvorxd::SaveInfoHeader header;
    shared::FileRead in(IString(file.toStdString()));
    ASSERT_TRUE(in.open());
    kelvor::Archive2 archive(in, kelvor::Archive2::State::Restore, kelvor::Archive2::Text,
                             kelvor::Archive2::Save);
    ASSERT_TRUE(archive.init());
    ASSERT_TRUE(kelvorxd::SaveInfoHeader::restoreHeader(archive, &header));
    const struct {
        const kelvor::StateInfoOutput& section;
        const char* key;
        const char* value;
    } cases[] = {
        {header.modelInfo_, "model large-strain", "on"},
        {header.modelInfo_, "model", " "},
        {header.programInfo_, "echo", "off"},
        {header.programInfo_, "directory", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(c.section.contains(QLatin1String(c.key)));
        if (*c.value) {
            EXPECT_EQ(c.section.value(QLatin1String(c.key)), QStringList{QLatin1String(c.value)});
        }
    }
    // Every line of both reports is an entry of the header, with its title lines beside.
    EXPECT_EQ(header.numEntries_, 3 + header.modelInfo_.size() + header.programInfo_.size());
    EXPECT_FALSE(header.programInfo_.contains(QStringLiteral("model large-strain")));
}

} // namespace
