// The examples browser's full-text search over 500 examples with 5 data files each (offscreen):
// one search for two words, one found in the last data file of every tenth example and one in
// each documentation page, so every example reads its page, its project file and its data
// files. Items are examples searched. The anchor, BM_GrepAnchor, is GNU grep listing the files
// that hold either word (case ignored) over the same folders, in one process.
#include "guilib/src/examplewidget.h"

#include "shared/tests/testsettings.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Writes a temporary tree of example projects and documentation pages on first use, then times the
// widget's search and a grep process over it. Both benchmarks share one World, so they read the
// same files, and building the tree stays outside the timed loops. The index and files must exist,
// and the application folder must be set, before the widget is constructed.
constexpr int examples = 500;
constexpr int dataFiles = 5;

// Makes the parent folders first, because QFile creates a file but not the directories above it.
void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text);
}

struct World {
    World()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Never deleted, so the application outlives the widget, which goes with the static World.
        app = new QApplication(argc, argv);
        QByteArray index;
        // One line is 4 times 41 characters and a newline, 165 bytes; 200 lines make 33,000 bytes.
        // The text holds neither search word, so only the words added on purpose can match.
        const QByteArray filler = QByteArray("model zone cycle property density 2000 ; ")
                                      .repeated(4)
                                      .append('\n')
                                      .repeated(200);
        for (int e = 0; e < examples; ++e) {
            const QByteArray name = "Example " + QByteArray::number(e) + " (BROM3D)";
            const QString folder = dir.filePath("examples/" + name);
            index +=
                "project|pages/" + QByteArray::number(e) + ".html|/examples/" + name + "|p.prj\n";
            write(dir.filePath("doc/pages/" + QString::number(e) + ".html"),
                  "<h1>title</h1>\n" + filler + "<p>alpha</p>\n");
            QByteArray project = "[Project]\nDataFiles\n[\n";
            for (int d = 0; d < dataFiles; ++d) {
                project += "  \"d" + QByteArray::number(d) + ".dat\",\n";
                // The word stands after the filler in the last data file of examples 0, 10, 20 and
                // so on, 50 of the 500, so finding it means reading past everything before it.
                write(folder + "/d" + QString::number(d) + ".dat",
                      filler + (d == dataFiles - 1 && e % 10 == 0 ? "beta\n" : "\n"));
            }
            write(folder + "/p.prj", project + "]\n");
        }
        write(dir.filePath("doc/out_examples.txt"), index);
        kelvorxd::ExampleWidget::setApplicationFolder(dir.path());
        widget = std::make_unique<kelvorxd::ExampleWidget>(nullptr);
        QStandardItemModel* codes = widget->checkList()->checkModel();
        for (int row = 1; row < codes->rowCount(); ++row)
            codes->item(row)->setCheckState(Qt::Checked);
        widget->searchEdit()->setText(QStringLiteral("alpha beta"));
    }
    shared::test::SettingsRedirect settings;
    int argc = 1;
    char name[20] = "examplesearch_bench";
    char* argv[2] = {name, nullptr};
    QApplication* app = nullptr;
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed first, while its folder still exists.
    std::unique_ptr<kelvorxd::ExampleWidget> widget;
};

World& world()
{
    static World w;
    return w;
}

void BM_ExampleSearch(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        w.widget->doFilterAndSearch();
        benchmark::DoNotOptimize(w.widget->results()->count());
    }
    // Read after the loop, so it is the result count of the last search.
    state.counters["matches"] = double(w.widget->results()->count());
    state.SetItemsProcessed(state.iterations() * examples);
}
BENCHMARK(BM_ExampleSearch)->Unit(benchmark::kMillisecond);

void BM_GrepAnchor(benchmark::State& state)
{
    World& w = world();
    // The options search folders recursively, ignore case and print only the names of matching
    // files. The tree gives 550 of them: 500 pages with the first word and 50 data files with the
    // second.
    const QStringList arguments{QStringLiteral("-ril"),       QStringLiteral("-e"),
                                QStringLiteral("alpha"),      QStringLiteral("-e"),
                                QStringLiteral("beta"),       w.dir.filePath(QStringLiteral("doc")),
                                w.dir.filePath(QStringLiteral("examples"))};
    qint64 listed = 0;
    for (auto _ : state) {
        QProcess grep;
        grep.start(QStringLiteral("grep"), arguments);
        // Waits without a time limit, and starting the process is part of the measured time. Only
        // a failed start or a crash ends the benchmark; grep's exit code is not looked at.
        if (!grep.waitForFinished(-1) || grep.exitStatus() != QProcess::NormalExit) {
            state.SkipWithError("grep did not run");
            return;
        }
        // grep prints one name per line, so the newlines count the files.
        listed = grep.readAllStandardOutput().count('\n');
    }
    state.counters["files"] = double(listed);
    state.SetItemsProcessed(state.iterations() * examples);
}
BENCHMARK(BM_GrepAnchor)->Unit(benchmark::kMillisecond);

} // namespace
