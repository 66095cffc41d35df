// Trace export: ParticleTraceCommand::output of one trace with 10^6 records to a file (as
// "trace export ... file" writes it), beside the same vectors formatted with {fmt} into one
// buffer and written with one fwrite. Items are records; bytes are the file's.
#include "kernel/src/particletracecommand.h"
#include "pluglists/include/particletrace.h"
#include "shared/src/file.h"
#include "utility/src/textstream.h"

#include "base/src/basetostring.h"
#include "base/src/formatcore.h"

#include <benchmark/benchmark.h>
#include <fmt/compile.h>
#include <fmt/format.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using kelvorxd::ParticleTrace;

constexpr int exportRecords = 1000000;

// Depends on n alone, so the trace and the plain {fmt} loop can each produce the same rows: n = 4
// gives x = 0.25 and y = 4. n starts at 1, as it is a divisor.
DVect positionAt(std::uint64_t n)
{
    DVect p;
    p.rx() = 1.0 / double(n);
    p.ry() = double(n);
    return p;
}

// Only x is set, again from n alone: n = 4 gives -0.5.
DVect velocityAt(std::uint64_t n)
{
    DVect v;
    v.rx() = -2.0 / double(n);
    return v;
}

class ExportTrace : public ParticleTrace {
public:
    ParticleTrace* clone(const QString&) const override { return new ExportTrace(); }
    // Asking for the position moves on to the next sample, and getVelocity reads the count without
    // changing it. The two match only if each record asks for the position once and before the
    // velocity; a velocity asked for first would divide by zero.
    DVect getPosition() const override { return positionAt(++n_); }
    DVect getVelocity() const override { return velocityAt(n_); }
    ParticleTrace* parse(kelvorxd::Parse&, const QString&) const override { return nullptr; }
    QString generateLabel() const override { return QStringLiteral("Export"); }

private:
    mutable std::uint64_t n_ = 0;
};

struct Fixture {
    Fixture()
    {
        // Added before the loop so that it is there from step 1. The returned pointer is kept for
        // output and is not deleted by this struct.
        trace = list.addParticleTrace(new ExportTrace());
        for (int step = 1; step <= exportRecords; ++step)
            list.storeAll(step);
    }
    kelvorxd::ParticleTraceList list;
    const ParticleTrace* trace = nullptr;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

std::string path()
{
    return QDir::temp().filePath(QStringLiteral("kelvor_traceexport_bench.trace")).toStdString();
}

void BM_TraceExportFile(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        shared::FileWriteErr file{IString(path())};
        file.open(shared::File::Text, shared::File::Truncate);
        {
            kelvor::TextStream out(file);
            kelvorxd::ParticleTraceCommand::output(f.trace, out);
        }
        file.close();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(exportRecords));
    state.SetBytesProcessed(state.iterations() *
                            std::int64_t(QFileInfo(QString::fromStdString(path())).size()));
}
BENCHMARK(BM_TraceExportFile)->Unit(benchmark::kMillisecond);

// The same rows (step, position, velocity in the vector form of a listing at precision 6)
// written the plain {fmt} way: compiled format strings into one buffer, one fwrite.
void BM_FmtBufferFwrite(benchmark::State& state)
{
#if KELVOR_DIM == 2
    // Ties the literal 13 in the format string below to the listing's own widths: a vector of 2 *
    // 6 + 17 = 29 characters is two fields of 13, two brackets and a comma. If the listing's
    // widths change, the build stops here.
    static_assert(base::basehelper::vectWidths2(2 * 6 + 17) == IVect2(13, 13));
    const auto vector = [](fmt::memory_buffer& buffer, const DVect& v) {
        fmt::format_to(std::back_inserter(buffer), FMT_COMPILE("({:13.6e},{:13.6e})"), v.x(),
                       v.y());
    };
#else
    // The 3D sum is 3 * 6 + 25 = 43 characters: three fields of 13, two brackets and two commas.
    static_assert(base::basehelper::vectWidths3(3 * 6 + 25) == IVect3(13, 13, 13));
    const auto vector = [](fmt::memory_buffer& buffer, const DVect& v) {
        fmt::format_to(std::back_inserter(buffer), FMT_COMPILE("({:13.6e},{:13.6e},{:13.6e})"),
                       v.x(), v.y(), v.z());
    };
#endif
    std::int64_t bytes = 0;
    for (auto _ : state) {
        fmt::memory_buffer buffer;
        for (int step = 1; step <= exportRecords; ++step) {
            // The largest step, 1000000, has seven digits and fits the field of eight. A row is
            // thus of constant length: in 3D 9 + 43 + 1 + 43 + 1 + 1 = 98 bytes, in 2D 70.
            fmt::format_to(std::back_inserter(buffer), FMT_COMPILE("{:>8} "), step);
            vector(buffer, positionAt(std::uint64_t(step)));
            buffer.push_back(' ');
            vector(buffer, velocityAt(std::uint64_t(step)));
            buffer.push_back(' ');
            buffer.push_back('\n');
        }
        std::FILE* out = std::fopen(path().c_str(), "wb");
        std::fwrite(buffer.data(), 1, buffer.size(), out);
        std::fclose(out);
        // Taken from the buffer, while BM_TraceExportFile asks the file for its size.
        bytes = std::int64_t(buffer.size());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(exportRecords));
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_FmtBufferFwrite)->Unit(benchmark::kMillisecond);

} // namespace
