// Find and replace on an editor page, offscreen, through the find and replace window as a user
// drives it: Replace all of 10000 occurrences in a 30000-line file (one on every third line;
// the text is set back between rounds, untimed) and Count over the same file.
#include "guilib/src/datatextedit.h"
#include "guilib/src/editormodule.h"
#include "guilib/src/editorpage.h"
#include "guilib/src/findreplacedialog.h"
#include "guilib/src/kelvorapplication.h"

#include "shared/tests/testsettings.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>

#include <memory>

namespace {

struct Program {
    Program()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "find_bench";
        static char* argv[] = {name, nullptr};
        settings = std::make_unique<shared::test::SettingsRedirect>();
        app = std::make_unique<kelvorxd::KelvorApplication>(argc, argv);
        app->setPeriodicInterval(0);
        module = std::make_unique<kelvorxd::EditorModule>();
    }
    std::unique_ptr<shared::test::SettingsRedirect> settings;
    std::unique_ptr<kelvorxd::KelvorApplication> app;
    std::unique_ptr<kelvorxd::EditorModule> module;
    QTemporaryDir dir;
};

Program& program()
{
    static Program p;
    return p;
}

// Lines of a data file; every third holds "bulk" once.
QString dataFile(int lines)
{
    const char* block[] = {"zone property bulk 1.5e8 shear 1e8 range group 'soil'",
                           "model solve ratio-local 1e-5", "zone face apply velocity-x 0"};
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QLatin1String(block[i % 3]) + QLatin1Char('\n');
    return text;
}

std::unique_ptr<kelvorxd::EditorPage> makePage(const QString& text)
{
    Program& p = program();
    auto page = std::make_unique<kelvorxd::EditorPage>(p.module->info_,
                                                       p.dir.filePath(QStringLiteral("find.dat")));
    page->setText(text);
    page->resize(800, 600);
    page->show();
    page->setActive(true);
    return page;
}

void BM_ReplaceAll10k(benchmark::State& state)
{
    const QString text = dataFile(30000);
    auto page = makePage(text);
    kelvorxd::FindReplaceDialog* dialog = page->getFindReplaceDialog();
    dialog->findComboBox()->setEditText(QStringLiteral("bulk"));
    dialog->replaceComboBox()->setEditText(QStringLiteral("bulk-modulus"));
    for (auto _ : state) {
        state.PauseTiming();
        page->setText(text);
        state.ResumeTiming();
        page->replaceAll();
    }
    state.SetLabel(dialog->status().toStdString());
    state.counters["occurrences/s"] =
        benchmark::Counter(10000, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReplaceAll10k)->Unit(benchmark::kMillisecond);

void BM_Count30kLines(benchmark::State& state)
{
    auto page = makePage(dataFile(30000));
    kelvorxd::FindReplaceDialog* dialog = page->getFindReplaceDialog();
    dialog->findComboBox()->setEditText(QStringLiteral("bulk"));
    for (auto _ : state)
        page->count();
    state.SetLabel(dialog->status().toStdString());
}
BENCHMARK(BM_Count30kLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
