// Model save and restore throughput through the engine object: a model of script values of a
// few hundred MB (lists of numbers and texts, and lists nested 1,000 deep, which the archive
// continues on further threads), saved to and restored from a file, binary and text, against
// a plain write and read of the same bytes. Prints MB/s, the peak resident memory and the
// ratio of the text save's size to the binary one's.
//
//   modelsave_bench3d [MB] [ARRAYS] [binary [ROUNDS]]  (default 200 MB, no arrays, both modes)
//
// ARRAYS adds that many symbols, each holding an array of its own, as a script that keeps
// many arrays has them. "binary" leaves the text save out (for profiles of the binary one);
// ROUNDS repeats its save and restore and prints the median and range of each.
#include "support/benchengine.h"

#include "shared/tests/testsettings.h"

#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/symbol.h"
#include "zazevavir/src/ruvavuvar.h"

#include "shared/src/file.h"
#include "shared/src/stream.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long peakKilobytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// About `megabytes` of values: blocks of 10,000 doubles and 1,000 texts, and 20 chains of
// lists nested 1,000 deep.
void buildModel(double megabytes)
{
    tavi::GlobalRuntime* g = tavi::Main::global_->globalRuntime();
    const int blocks = int(megabytes * 1e6 / (10000 * 9.0 + 1000 * 40.0)) + 1;
    for (int b = 0; b < blocks; ++b) {
        tavi::List list(11000);
        for (int i = 0; i < 10000; ++i)
            list.getForSet(i).setDouble(b + i * 0.5);
        for (int i = 0; i < 1000; ++i)
            list.getForSet(10000 + i).setString(IString("text value number " + std::to_string(i)));
        g->createSymbol(IString("block" + std::to_string(b)), {})->value() = tavi::Parameter(list);
    }
    for (int c = 0; c < 20; ++c) {
        tavi::Parameter v(1.0);
        for (int d = 0; d < 1000; ++d) {
            tavi::List outer(1);
            outer.getForSet(0) = v;
            v = tavi::Parameter(outer);
        }
        g->createSymbol(IString("deep" + std::to_string(c)), {})->value() = v;
    }
}

void addArrays(int count)
{
    tavi::GlobalRuntime* g = tavi::Main::global_->globalRuntime();
    for (int a = 0; a < count; ++a) {
        tavi::Array array(tavi::ArrayIndex{4});
        for (std::uint64_t i = 0; i < 4; ++i)
            array.getForSet(tavi::ArrayIndex{i}).setDouble(a + 0.25 * double(i));
        g->createSymbol(IString("array" + std::to_string(a)), {})->value() =
            tavi::Parameter(array);
    }
}

void plainCopy(const QString& from, const QString& to, double* writeMBs, double* readMBs)
{
    QFile in(from);
    in.open(QIODevice::ReadOnly);
    const QByteArray bytes = in.readAll();
    const double mb = double(bytes.size()) / 1e6;
    auto t = std::chrono::steady_clock::now();
    {
        shared::FileWrite out{IString(to)};
        out.open(shared::File::Binary, shared::File::Truncate);
        for (qsizetype at = 0; at < bytes.size(); at += 1 << 20)
            out.write(bytes.constData() + at, uint64_t(std::min<qsizetype>(1 << 20, bytes.size() - at)));
        out.close();
    }
    *writeMBs = mb / seconds(t);
    std::string back(size_t(bytes.size()), '\0');
    t = std::chrono::steady_clock::now();
    {
        shared::FileRead again{IString(to)};
        again.open(shared::File::Binary);
        again.read(back.data(), back.size());
    }
    *readMBs = mb / seconds(t);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    shared::test::SettingsRedirect settings;
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 200.0;
    QTemporaryDir dir;
    benchengine::Input input;
    benchengine::Output output;
    auto* engine = new zazevavir::RuvavuVAR();
    if (engine->initialize(&input, &output)) {
        std::fprintf(stderr, "the engine did not start\n");
        return 1;
    }
    buildModel(megabytes);
    addArrays(argc > 2 ? std::atoi(argv[2]) : 0);
    std::printf("model built: peak resident %ld MB\n", peakKilobytes() / 1024);
    double binaryMB = 0.0;
    const bool binaryOnly = argc > 3 && std::string(argv[3]) == "binary";
    const int rounds = binaryOnly && argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
    if (rounds > 1) {
        const QString file = dir.filePath("model-binary.sav");
        std::vector<double> saves;
        std::vector<double> restores;
        double mb = 0.0;
        for (int r = 0; r < rounds; ++r) {
            auto t = std::chrono::steady_clock::now();
            engine->save(*engine->getTerminal(), file.toStdString(), kelvorxd::KernelBase::Quiet,
                         false, false, false);
            saves.push_back(seconds(t));
            mb = double(QFile(file).size()) / 1e6;
            t = std::chrono::steady_clock::now();
            engine->restore(*engine->getTerminal(), file.toStdString(),
                            kelvorxd::KernelBase::Quiet);
            restores.push_back(seconds(t));
        }
        std::sort(saves.begin(), saves.end());
        std::sort(restores.begin(), restores.end());
        double plainWrite = 0.0;
        double plainRead = 0.0;
        plainCopy(file, dir.filePath("plain.bin"), &plainWrite, &plainRead);
        std::printf("binary %8.1f MB, %d rounds: save %7.1f MB/s (%.1f-%.1f)  restore %7.1f MB/s "
                    "(%.1f-%.1f)  plain write %7.1f, read %7.1f MB/s\n",
                    mb, rounds, mb / saves[saves.size() / 2], mb / saves.back(), mb / saves.front(),
                    mb / restores[restores.size() / 2], mb / restores.back(),
                    mb / restores.front(), plainWrite, plainRead);
        engine->destroy();
        return 0;
    }
    for (bool text : {false, true}) {
        if (text && binaryOnly)
            break;
        const QString file = dir.filePath(text ? "model-text.sav" : "model-binary.sav");
        auto t = std::chrono::steady_clock::now();
        engine->save(*engine->getTerminal(), file.toStdString(), kelvorxd::KernelBase::Quiet,
                     false, text, false);
        const double saveTime = seconds(t);
        const double mb = double(QFile(file).size()) / 1e6;
        t = std::chrono::steady_clock::now();
        engine->restore(*engine->getTerminal(), file.toStdString(), kelvorxd::KernelBase::Quiet);
        const double restoreTime = seconds(t);
        double plainWrite = 0.0;
        double plainRead = 0.0;
        plainCopy(file, dir.filePath("plain.bin"), &plainWrite, &plainRead);
        std::printf("%-6s %8.1f MB  save %7.1f MB/s (plain write %7.1f)  restore %7.1f MB/s "
                    "(plain read %7.1f)  peak resident %ld MB\n",
                    text ? "text" : "binary", mb, mb / saveTime, plainWrite, mb / restoreTime,
                    plainRead, peakKilobytes() / 1024);
        if (text)
            std::printf("text save / binary save size: %.2f\n", mb / binaryMB);
        else
            binaryMB = mb;
    }
    engine->destroy();
    return 0;
}
