// The State Record pane in the test main window (offscreen, shown at 1200 x 900) over a fake
// engine record of 50000 command lines and 500 input files, each file on disk in a temporary
// folder and every tenth one open in the editor (a project file list entry):
// - BM_Reload/<lines>/<files>: the record's dataReset, as after a model restore: the view
//   reloaded in one edit, the table rebuilt with each row's file state (project list and
//   disk), then the events the poll lets through (layout and paint). Lines 0 or files 0 time
//   the table or the view alone.
// - BM_LineAdded/<lines>/<tinted>: one lineAdded as the engine sends it while a command runs,
//   on a view already holding <lines> lines; every 100 lines the events are let through, as
//   the program's poll does. With tinted 1 the whole record was copied as a data file before,
//   so the tint reaches the end and is applied again with every line. After 10000 lines the
//   view is reset to its starting size (not timed).
// - BM_PlainTextAppend/<lines>: a bare QPlainTextEdit taking the same lines, for comparison.
// - BM_CheckFileState: the main window's beenModified(), which recomputes every row's state.
// "blocks" and "rows" are the view's lines and the table's rows afterwards.
#include "guilib/src/modelstatepage.h"

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"
#include "guilib/tests/fakeinputrecord.h"

#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/modelstatetext.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTableWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace kelvorxd;

constexpr int recordLines = 50000;
constexpr int inputFiles = 500;

QString commandLine(int i)
{
    return QStringLiteral("zone property bulk 1e8 shear 3e7 friction 30 range group 'layer%1'")
        .arg(i % 97);
}

struct World {
    World()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app.start("staterecord_bench");
        if (!dir.isValid())
            std::abort();
        program.registerInterface(QStringLiteral("N6kelvor12IInputRecordE"), &record, false);
        GuiProgram::global_->setProgram(&program);
        for (int i = 0; i < recordLines; ++i)
            record.lines_ << commandLine(i);
        window = new test::TestMainWindow;
        auto* module = new test::FileListModule;
        window->registerModule(module);
        const QDateTime time = QDateTime::currentDateTime().addDays(-1);
        for (int i = 0; i < inputFiles; ++i) {
            const QString path = dir.filePath(QStringLiteral("input%1.dat").arg(i));
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                std::abort();
            f.write("zone create brick\n");
            f.close();
            kelvor::IInputRecord::FileData file;
            file.name_ = path;
            file.time_ = time;
            file.size_ = 18 + i;
            file.role_ = QStringLiteral("Call");
            file.order_ = quint32(i + 1);
            record.files_ << file;
            if (i % 10 == 0) {
                kelvor::FileData entry;
                entry.name_ = path;
                entry.state_ = kelvor::FileData::Opened;
                module->list_.insert(path, entry);
            }
        }
        pane = new ModelStatePage(nullptr);
        window->addPage(pane);
        window->resize(1200, 900);
        window->show();
        QCoreApplication::processEvents();
    }
    ~World()
    {
        // The pane leaves the record's signals before the record goes.
        delete window;
        GuiProgram::global_->setProgram(nullptr);
    }
    void counters(benchmark::State& state) const
    {
        state.counters["blocks"] = pane->textEdit()->lineCount();
        state.counters["rows"] = pane->tableWidget()->rowCount();
    }
    guitest::SuiteApplication<KelvorApplication> app;
    QTemporaryDir dir;
    test::FakeProgram program;
    test::FakeInputRecord record;
    test::TestMainWindow* window = nullptr;
    ModelStatePage* pane = nullptr;
};

World& world()
{
    static World w;
    return w;
}

void BM_Reload(benchmark::State& state)
{
    World& w = world();
    const int lines = int(state.range(0));
    const bool files = state.range(1) != 0;
    const kelvor::IInputRecord::FileDataSet all = w.record.files_;
    if (!files)
        w.record.files_.clear();
    for (auto _ : state) {
        w.record.dataReset(lines);
        QCoreApplication::processEvents();
    }
    w.counters(state);
    w.record.files_ = all;
}
BENCHMARK(BM_Reload)
    ->Args({recordLines, 1})
    ->Args({recordLines, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond);

// The view back at `lines` lines, its copy progress either nothing or the whole record.
void startStream(World& w, int lines, bool tinted)
{
    w.record.dataReset(lines);
    ModelStateText* view = w.pane->textEdit();
    if (tinted) {
        view->selectAll();
        view->copyAsDataFile();
        view->moveCursor(QTextCursor::End);
    }
    QCoreApplication::processEvents();
}

void BM_LineAdded(benchmark::State& state)
{
    World& w = world();
    const int lines = int(state.range(0));
    const bool tinted = state.range(1) != 0;
    startStream(w, lines, tinted);
    const QString line = QStringLiteral("model solve ratio 1e-5");
    int added = 0;
    for (auto _ : state) {
        w.record.lineAdded(line);
        if (++added % 100 == 0)
            QCoreApplication::processEvents();
        if (added == 10000) {
            state.PauseTiming();
            startStream(w, lines, tinted);
            added = 0;
            state.ResumeTiming();
        }
    }
    w.counters(state);
    state.SetItemsProcessed(state.iterations());
    w.record.dataReset(recordLines);
}
BENCHMARK(BM_LineAdded)
    ->Args({0, 0})
    ->Args({recordLines, 0})
    ->Args({recordLines, 1})
    ->Unit(benchmark::kMicrosecond);

// For comparison: a plain QPlainTextEdit of the pane's view size holding as many lines, one
// appendPlainText per line and the events let through every 100 lines.
void BM_PlainTextAppend(benchmark::State& state)
{
    World& w = world();
    const int lines = int(state.range(0));
    QPlainTextEdit edit;
    edit.resize(w.pane->textEdit()->size());
    edit.show();
    const QString line = QStringLiteral("model solve ratio 1e-5");
    const auto start = [&] {
        edit.setPlainText(w.record.lines_.mid(0, lines).join(QLatin1Char('\n')));
        QCoreApplication::processEvents();
    };
    start();
    int added = 0;
    for (auto _ : state) {
        edit.appendPlainText(line);
        if (++added % 100 == 0)
            QCoreApplication::processEvents();
        if (added == 10000) {
            state.PauseTiming();
            start();
            added = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainTextAppend)->Arg(recordLines)->Unit(benchmark::kMicrosecond);

void BM_CheckFileState(benchmark::State& state)
{
    World& w = world();
    w.record.dataReset(recordLines);
    for (auto _ : state)
        Q_EMIT w.window->beenModified();
    w.counters(state);
}
BENCHMARK(BM_CheckFileState)->Unit(benchmark::kMillisecond);

} // namespace
