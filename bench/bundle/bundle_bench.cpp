// Packing a project bundle through the real engine (offscreen). The project folder holds a
// project file, the data file that built the model and KELVOR_BUNDLE_SAVES save files (20 when
// unset) of about KELVOR_BUNDLE_MB MB each (50 when unset): the engine saves one model of
// user-defined scalars, and the copies stand for the other stages.
// - BM_ReadSaveFileInfo: for every save file, IKernel::readSaveFileInfo (header, recorded
//   commands and files) and its command file written, as packing does before its report.
// - BM_WriteBundle: the bundle writer (BundleReportDialog::packBundle) copying every file into
//   the bundle with its SHA-256, through a temporary file renamed into place.
// - BM_Pack: the two in a row, the time packing takes once the report is accepted.
// The files sit in the page cache after they are made, so the copy is bound by hashing and
// writing; drop the cache (echo 3 > /proc/sys/vm/drop_caches) for a cold read.
#include "shared/tests/testsettings.h"
#include "support/benchengine.h"

#include "kernel/interface/ikernel.h"
#include "module/src/inputitem.h"
#include "module/src/kernelsettings.h"
#include "shared/src/file.h"
#include "viewgrund/src/bundlereportdialog.h"
#include "zazevavir/src/ruvavuvar.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using benchengine::Destroy;
using kelvor::BundleReportDialog;

int setting(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

struct World {
    World()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bundle_bench";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        engine.reset(new zazevavir::RuvavuVAR());
        if (engine->initialize(&input, &output)) {
            error = "the engine did not start";
            return;
        }
        kelvorxd::Settings::instance()->setEcho(false);
        const QDir root(dir.path());
        root.mkpath(QStringLiteral("data"));
        root.mkpath(QStringLiteral("saves"));

        // About 65 bytes of save file per scalar.
        const int scalars = int(qint64(setting("KELVOR_BUNDLE_MB", 50)) * 1000000 / 65);
        data = root.filePath(QStringLiteral("data/scalars.dat"));
        {
            QFile file(data);
            if (!file.open(QIODevice::WriteOnly)) {
                error = "the data file cannot be written";
                return;
            }
            QByteArray text;
            for (int i = 0; i < scalars; ++i)
                text += "data scalar create (" + QByteArray::number(i) + ",1,2) value " +
                        QByteArray::number(i) + "\n";
            file.write(text);
        }
        run(data);
        const int count = setting("KELVOR_BUNDLE_SAVES", 20);
        for (int i = 1; i <= count; ++i)
            saves << root.filePath(QStringLiteral("saves/stage%1.sav").arg(i, 2, 10, QChar('0')));
        const QString save = root.filePath(QStringLiteral("save.dat"));
        {
            QFile file(save);
            if (!file.open(QIODevice::WriteOnly)) {
                error = "the save command cannot be written";
                return;
            }
            file.write("model save \"" + saves.first().toUtf8() + "\"\n");
        }
        run(save);
        for (int i = 1; i < count; ++i) {
            if (!QFile::copy(saves.first(), saves[i])) {
                error = "the save files cannot be copied";
                return;
            }
        }
        saveBytes = QFileInfo(saves.first()).size();
        if (saveBytes == 0) {
            error = "the engine wrote no save file";
            return;
        }
        project = root.filePath(QStringLiteral("bench.prj"));
        QFile file(project);
        if (!file.open(QIODevice::WriteOnly)) {
            error = "the project file cannot be written";
            return;
        }
        file.write(QByteArray(4096, 'p'));
    }

    void run(const QString& path)
    {
        engine->processCommands(new kelvorxd::InputItemFile(path), path, false, false);
    }

    // Every save file's recorded commands into its command file; false when one fails.
    bool readInfo()
    {
        kelvor::IKernel* kernel = engine->getIKernel();
        commands = 0;
        for (const QString& save : saves) {
            shared::FileRead in(IString(save.toStdString()));
            if (!in.open())
                return false;
            kelvor::IInputRecord::FileDataSet files;
            StringList lines;
            kernel->readSaveFileInfo(in, &files, &lines);
            QFile out(BundleReportDialog::getCommandFilePath(save));
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return false;
            for (const std::string& line : lines) {
                out.write(line.data(), qint64(line.size()));
                out.write("\n", 1);
            }
            commands += lines.size();
            recorded += files.size();
        }
        return true;
    }

    // The bundle of the project file, the data file, the save files and their command files
    // (stored under "external", as they lie outside the project folder).
    BundleReportDialog::PackingError writeBundle(qint64* bytes)
    {
        std::vector<std::string> files, relatives;
        std::vector<uchar> flags;
        const QDir root(dir.path());
        auto add = [&](const QString& path, const QString& relative, uchar flag) {
            files.push_back(path.toStdString());
            relatives.push_back(relative.toStdString());
            flags.push_back(flag);
            *bytes += QFileInfo(path).size();
        };
        *bytes = 0;
        add(project, QStringLiteral("bench.prj"), 0x13);
        add(data, root.relativeFilePath(data), 0x03);
        for (const QString& save : saves) {
            add(save, root.relativeFilePath(save), 0x0B);
            const QString commandFile = BundleReportDialog::getCommandFilePath(save);
            add(commandFile, QStringLiteral("external/") + QFileInfo(commandFile).fileName(), 0x02);
        }
        BundleReportDialog dialog(QStringLiteral("bundle_bench"), QString(), project,
                                  QMap<QString, uchar>(), nullptr);
        QString errorText, written;
        return dialog.packBundle(root.filePath(QStringLiteral("bench.bdl")), project, files,
                                 relatives, flags, &errorText, &written);
    }

    shared::test::SettingsRedirect settings;
    std::unique_ptr<QApplication> app;
    benchengine::Input input;
    benchengine::Output output;
    std::unique_ptr<zazevavir::RuvavuVAR, Destroy> engine;
    QTemporaryDir dir;
    QString data, project;
    QStringList saves;
    qint64 saveBytes = 0;
    size_t commands = 0, recorded = 0;
    const char* error = nullptr;
};

World& world()
{
    static World w;
    return w;
}

void label(benchmark::State& state, const World& w)
{
    state.SetLabel(std::to_string(w.saves.size()) + " saves of " +
                   std::to_string(w.saveBytes / 1000000) + " MB");
}

void BM_ReadSaveFileInfo(benchmark::State& state)
{
    World& w = world();
    if (w.error) {
        state.SkipWithError(w.error);
        return;
    }
    for (auto _ : state) {
        if (!w.readInfo()) {
            state.SkipWithError("a save file could not be read");
            return;
        }
    }
    state.counters["commands/save"] = double(w.commands) / double(w.saves.size());
    label(state, w);
}
BENCHMARK(BM_ReadSaveFileInfo)->Unit(benchmark::kMillisecond);

void BM_WriteBundle(benchmark::State& state)
{
    World& w = world();
    if (w.error || !w.readInfo()) {
        state.SkipWithError(w.error ? w.error : "a save file could not be read");
        return;
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        if (w.writeBundle(&bytes) != BundleReportDialog::NoError) {
            state.SkipWithError("the bundle was not written");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    label(state, w);
}
BENCHMARK(BM_WriteBundle)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Pack(benchmark::State& state)
{
    World& w = world();
    if (w.error) {
        state.SkipWithError(w.error);
        return;
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        if (!w.readInfo() || w.writeBundle(&bytes) != BundleReportDialog::NoError) {
            state.SkipWithError("packing failed");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    label(state, w);
}
BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
