// The plot exports: PlotData::exportToCSV of a table of 10^6 rows in two groups (time, x, y and
// time, f), and RenderTargetDXF recording 10^6 triangles in 10 labels and finishing the file
// through the real geometry module, each against a plain std::fprintf loop that writes the
// same numbers. Counters: MB written (and the DXF file's size).
#include "guilib/src/plotdata.h"
#include "guilib/src/rendertargetdxf.h"

#include "guihost/src/fakeprogram.h"

#include "guiengine/src/guiprogram.h"
#include "loader/include/dynamic.h"
#include "module/src/module.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using namespace kelvorxd;

constexpr int rows = 1000000;
constexpr int triangles = 1000000;
// The labels must divide the triangles evenly: 1000000 / 10 gives 100000 triangles a label. With a
// remainder, BM_DxfExport would leave the last triangles out, while BM_DxfPrintf would write them
// under an eleventh label.
constexpr int labels = 10;

// QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
// members here and not locals of the constructor. The application and the GuiProgram are never
// deleted; the temporary directory goes with the static World at exit.
struct World {
    World()
    {
        // Qt reads the platform name while the QApplication is constructed, so it has to be set
        // before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
        control = new GuiProgram;
        control->setProgram(&program);
#if KELVOR_DIM == 3
        const char* kind = "module3d";
#else
        const char* kind = "module2d";
#endif
        const QString file = dynamic::expandPattern(QStringLiteral("geometry"),
                                                    QString::fromLatin1(kind), 9);
        auto info = dynamic::createInstance(QFileInfo(file), QString::fromLatin1(kind), 9, 0, {});
        // The module gets the same fake program as the GuiProgram above, so both sides work on one
        // program object.
        static_cast<Module*>(info.object_)->setProgram(&program);
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    int argc = 1;
    char name[13] = "export_bench";
    char* argv[2] = {name, nullptr};
    QApplication* app = nullptr;
    test::FakeProgram program;
    GuiProgram* control = nullptr;
    QTemporaryDir dir;
};

// Built at the first call, which a benchmark makes before its timed loop, so the setup is not
// measured.
World& world()
{
    static World w;
    return w;
}

// Decimal megabytes, 10^6 bytes each. The QFileInfo is made anew for each call, so it sees the
// size after the last write; a missing file gives 0.
double megabytes(const QString& file)
{
    return double(QFileInfo(file).size()) / 1e6;
}

void BM_CsvExport(benchmark::State& state)
{
    World& w = world();
    PlotData table;
    table.addColumnHeadings({QStringLiteral("time"), QStringLiteral("x"), QStringLiteral("y")});
    for (int r = 0; r < rows; ++r)
        table.addRecord({r * 1e-3, std::sin(r * 1e-3), -r * 0.5});
    // The second headings open the second group, whose records hold two values. It has half the
    // rows at twice the time step, so both groups span the same time: 500000 * 2e-3 = 1000000 *
    // 1e-3 = 1000.
    table.addColumnHeadings({QStringLiteral("time"), QStringLiteral("f")});
    for (int r = 0; r < rows / 2; ++r)
        table.addRecord({r * 2e-3, r * 0.25});
    const QString file = w.path("bench.csv");
    for (auto _ : state)
        table.exportToCSV(file);
    state.counters["MB"] = megabytes(file);
}

// The same fields written by a plain loop: five values a row, the shorter group as zeros.
void BM_CsvPrintf(benchmark::State& state)
{
    World& w = world();
    const QByteArray file = w.path("plain.csv").toLocal8Bit();
    for (auto _ : state) {
        // Opening with "w" truncates the file, so its size is that of one round however many are
        // run.
        std::FILE* f = std::fopen(file.constData(), "w");
        std::fprintf(f, "%-21s,%-21s,%-21s,%-21s,%-21s\n", "time", "x", "y", "time", "f");
        for (int r = 0; r < rows; ++r) {
            const bool second = r < rows / 2;
            // A negative value fills the 21 characters exactly: sign, digit, point, 14 decimals
            // and a four-character exponent. A row is thus 5 * 21 characters, 4 commas and a
            // newline, 110 bytes.
            std::fprintf(f, "%-21.14e,%-21.14e,%-21.14e,%-21.14e,%-21.14e\n", r * 1e-3,
                         std::sin(r * 1e-3), -r * 0.5, second ? r * 2e-3 : 0.0,
                         second ? r * 0.25 : 0.0);
        }
        std::fclose(f);
    }
    state.counters["MB"] = megabytes(w.path("plain.csv"));
}

std::vector<float> triangleVertices()
{
    std::vector<float> v;
    v.reserve(size_t(triangles) * 9);
    for (int t = 0; t < triangles; ++t) {
        // The triangles lie on a grid of 1000 columns: t = 2345 gives x = 345 and y = 2. Each adds
        // three corners of three floats.
        const float x = float(t % 1000), y = float(t / 1000);
        v.insert(v.end(), {x, y, 0.0f, x + 1, y, 0.5f, x, y + 1, 1.0f});
    }
    return v;
}

void BM_DxfExport(benchmark::State& state)
{
    World& w = world();
    const std::vector<float> v = triangleVertices();
    const QString file = w.path("bench.dxf");
    // Counted in vertices, not triangles: 100000 * 3 = 300000. The pointer offset below counts
    // floats, hence its further factor 3; label 1 starts at float 900000, the first of triangle
    // 100000.
    const uint64_t perLabel = uint64_t(triangles / labels) * 3;
    double recording = 0.0;
    for (auto _ : state) {
        RenderTargetDXF target(file, nullptr, DExtent::nothing());
        const auto start = std::chrono::steady_clock::now();
        for (int l = 0; l < labels; ++l) {
            target.setLabel(QStringLiteral("label %1").arg(l));
            target.setVertexPointer(3, v.data() + l * perLabel * 3, perLabel, 0);
            target.drawArray(RenderTarget::TrianglesObject, perLabel, nullptr);
        }
        // Only the label, pointer and draw calls are summed here. Making the target and finish()
        // count in the benchmark's own time but not in this figure.
        recording += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        target.finish();
    }
    // kAvgIterations divides the sum by the iterations, so the counter is seconds per round.
    state.counters["recording s"] = benchmark::Counter(recording, benchmark::Counter::kAvgIterations);
    state.counters["MB"] = megabytes(file);
}

// The 3DFACE entities of the same triangles by a plain loop.
void BM_DxfPrintf(benchmark::State& state)
{
    World& w = world();
    const std::vector<float> v = triangleVertices();
    const QByteArray file = w.path("plain.dxf").toLocal8Bit();
    for (auto _ : state) {
        std::FILE* f = std::fopen(file.constData(), "w");
        for (int t = 0; t < triangles; ++t) {
            const float* p = v.data() + size_t(t) * 9;
            // The integer division gives the label's index: triangle 250000 goes to label_2.
            std::fprintf(f, "0\n3DFACE\n8\nlabel_%d\n", t / (triangles / labels));
            for (int c = 0; c < 4; ++c) {
                // A 3DFACE has four corners, so a triangle repeats its third: c = 3 reads corner 2
                // again and writes it under the codes 13, 23 and 33.
                const float* q = p + 3 * std::min(c, 2);
                std::fprintf(f, "%d\n%.17g\n%d\n%.17g\n%d\n%.17g\n", 10 + c, double(q[0]), 20 + c,
                             double(q[1]), 30 + c, double(q[2]));
            }
        }
        std::fclose(f);
    }
    state.counters["MB"] = megabytes(w.path("plain.dxf"));
}

BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CsvPrintf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DxfExport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DxfPrintf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
