// System services on Linux: dladdr for the engine folder, QStorageInfo for disk space,
// /proc/self/statm and mallinfo2 for memory, QProcess for outside programs, fenv for traps.
#include "system/include/system.h"

#include "base/src/baseexception.h"
#include "shared/src/stream.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStorageInfo>

#include <dlfcn.h>
#include <fenv.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#ifndef KELVOR_REVISION
#define KELVOR_REVISION "0000000000"
#endif
#ifndef KELVOR_TARGET_PLATFORM
#define KELVOR_TARGET_PLATFORM "linux-x86_64"
#endif

namespace kelvor {

namespace version {
const char* const revision = KELVOR_REVISION;
const char* const targetPlatform = KELVOR_TARGET_PLATFORM;
} // namespace version

namespace system {

namespace {
std::mutex engineMutex;
QString engineDirectory;
// Kept per thread because the floating-point environment it describes also belongs to one thread.
thread_local FloatingPointCheck fpMode = FloatingPointCheckOff;
} // namespace

// Stores the folder of the loaded library or program that holds the address. A null address or a
// failed lookup stores an empty folder, which is how a caller clears the value.
void setEngineDirectory(const void* address)
{
    Dl_info info{};
    QString folder;
    if (address && dladdr(address, &info) != 0 && info.dli_fname && *info.dli_fname)
        folder = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    // The lookup is done before locking, so the mutex covers only the shared string.
    std::lock_guard<std::mutex> lock(engineMutex);
    engineDirectory = folder;
}

QString getEngineDirectory()
{
    std::lock_guard<std::mutex> lock(engineMutex);
    return engineDirectory;
}

// Anything that is not an existing folder, a plain file included, counts as protected. The second
// argument is ignored.
bool isDirectoryProtected(const QString& directory, const QString&)
{
    const QFileInfo info(directory);
    if (!info.exists() || !info.isDir())
        return true;
    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    // Creating an entry in a folder takes both write and search permission, so lacking either one
    // makes it protected.
    return ::access(path.constData(), W_OK | X_OK) != 0;
}

bool setCurrentDirectory(const QString& directory)
{
    return !directory.isEmpty() && QDir::setCurrent(directory);
}

QString getCurrentDirectory()
{
    return QDir::currentPath();
}

QDir getCurrentDirectoryObject()
{
    return QDir::current();
}

// The path may name a file or folders that do not exist yet. For /data/a/b.sav with only /data
// present, the search starts at /data/a, climbs to /data and asks for the space there. 0 also
// stands for a failure.
uint64_t getFreeDiskSpace(const std::string& path)
{
    QFileInfo info(QString::fromStdString(path));
    // The nearest folder that exists.
    QString folder = info.exists() && info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    while (!QFileInfo(folder).exists()) {
        const QString parent = QFileInfo(folder).absolutePath();
        // The root is its own parent, so the climb ends here instead of looping.
        if (parent == folder)
            return 0;
        folder = parent;
    }
    const QStorageInfo storage(folder);
    if (!storage.isValid() || storage.bytesAvailable() < 0)
        return 0;
    return uint64_t(storage.bytesAvailable());
}

// Tries the file's own name, then name-1, name-2 and so on up to 9999: for run.sav the second try
// is run-1.sav. On success the file is open and its fileName() is the name that was free; after a
// failure it keeps the last name tried.
bool openUniqueFile(QFile* file, QIODevice::OpenMode mode)
{
    if (!file || file->fileName().isEmpty())
        return false;
    const QFileInfo info(file->fileName());
    const QString folder = info.absolutePath();
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    for (int n = 0; n < 10000; ++n) {
        const QString name =
            n == 0 ? info.absoluteFilePath()
                   : QDir(folder).filePath(QStringLiteral("%1-%2%3").arg(base).arg(n).arg(suffix));
        file->setFileName(name);
        // NewOnly: the file must not exist, so two callers never share one.
        if (file->open(mode | QIODevice::NewOnly))
            return true;
        // The open failed although the name is free, so the cause is something like a missing
        // folder and further numbers would fail too.
        if (!QFileInfo::exists(name))
            return false; // it could not be created at all
    }
    return false;
}

uint64_t getProcessMemory()
{
    long pages = 0;
    long resident = 0;
    // The second number in statm is the resident set, counted in pages, hence the multiplication
    // by the page size below.
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return resident > 0 && pageSize > 0 ? uint64_t(resident) * uint64_t(pageSize) : 0;
}

uint64_t getSystemMemoryAllocated()
{
    const struct mallinfo2 m = ::mallinfo2();
    // Large blocks that malloc maps directly are counted in hblkhd and not in uordblks, so the sum
    // needs both.
    return uint64_t(m.uordblks) + uint64_t(m.hblkhd);
}

void sleep(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Runs a program to its end, copies its output to out as it arrives and returns its exit code.
// Error output is merged into the same stream. A limit of 0 means no limit, and an empty callback
// is allowed. A failed start, a crash or a passed limit throws; whatever the callback throws also
// ends the program and reaches the caller.
int accessOS(const QStringList& words, shared::Stream& out, uint32_t limitMs,
             const std::function<void()>& callback)
{
    if (words.isEmpty() || words.front().isEmpty())
        throw Exception("No program to run was given.");
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(words.front(), words.mid(1));
    if (!process.waitForStarted(-1))
        throw Exception(IString("Unable to run {}: {}."), words.front(), process.errorString());
    // The limit counts from here, so the time taken to start the program is not part of it.
    const auto start = std::chrono::steady_clock::now();
    auto drain = [&] {
        const QByteArray bytes = process.readAll();
        if (!bytes.isEmpty())
            out.write(bytes.constData(), uint64_t(bytes.size()));
    };
    try {
        while (process.state() != QProcess::NotRunning) {
            // Returns early when output arrives; otherwise the 50 ms bound keeps the callback and
            // the limit check going while the program is silent.
            process.waitForReadyRead(50);
            drain();
            if (callback)
                callback();
            const auto elapsed = std::chrono::steady_clock::now() - start;
            if (limitMs > 0 && elapsed >= std::chrono::milliseconds(limitMs)) {
                process.kill();
                process.waitForFinished(-1);
                throw Exception(IString("The program {} did not finish within {} seconds."),
                                words.front(), double(limitMs) / 1000.0);
            }
        }
    } catch (...) {
        // Reached when the callback, the stream or the limit throws. The child is killed and
        // waited for before the error travels on; after the limit's own kill it is no longer
        // running, so this is skipped.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(-1);
        }
        throw;
    }
    process.waitForFinished(-1);
    // Output that came in after the loop's last read is still buffered and would be lost without
    // this call.
    drain();
    if (process.exitStatus() == QProcess::CrashExit)
        throw Exception(IString("The program {} ended abnormally."), words.front());
    return process.exitCode();
}

namespace {

// A static inside the function is built at first use, so the list is ready even for a call made
// during static initialisation.
QStringList& cloneArguments()
{
    static QStringList words;
    return words;
}

} // namespace

void setCloneArguments(const QStringList& words)
{
    cloneArguments() = words;
}

// Starts another copy of the running program through accessOS, with the same limit, callback and
// errors. The stored clone arguments come before the given words.
int cloneModule(const QStringList& words, shared::Stream& out, uint32_t limitMs,
                const std::function<void()>& callback)
{
    QString program;
    // Qt knows the program path only once an application object exists; without one, the /proc
    // link to the executable is resolved below.
    if (QCoreApplication::instance())
        program = QCoreApplication::applicationFilePath();
    if (program.isEmpty())
        program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (program.isEmpty())
        throw Exception("The running program cannot be found.");
    return accessOS(QStringList(program) + cloneArguments() + words, out, limitMs, callback);
}

uint32_t getNumberOfProcessors()
{
    // hardware_concurrency() may return 0 when the number is unknown.
    return std::max(1u, std::thread::hardware_concurrency());
}

// Nanoseconds of a clock that never runs backwards. Its zero point is arbitrary, so only
// differences between two readings mean anything.
uint64_t getCounter()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

uint64_t currentTimeMilliseconds()
{
    return uint64_t(QDateTime::currentMSecsSinceEpoch());
}

QString getApplicationDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

void floatingPointCheckStatus(FloatingPointCheck mode)
{
    constexpr int traps = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;
    // Old flags are cleared before traps are enabled, since on x87 a flag already raised would
    // trap at a later instruction.
    feclearexcept(FE_ALL_EXCEPT);
    // Only the exception mode enables traps; the other modes disable them and are merely
    // remembered for the getter. The change affects the calling thread alone.
    if (mode == FloatingPointCheckException)
        feenableexcept(traps);
    else
        fedisableexcept(FE_ALL_EXCEPT);
    fpMode = mode;
}

FloatingPointCheck floatingPointCheckStatus()
{
    return fpMode;
}

} // namespace system

namespace memory {
uint64_t getMemory()
{
    return 0;
}
} // namespace memory

// Divides by 1024 until the value drops below 1024: 1536 becomes 1.5 after one step and prints as
// "1.50 KB". The largest uint64_t rounds to 2^64 as a double and gives "16.00 EB" after six steps.
QString toBytes(uint64_t bytes)
{
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    double value = double(bytes);
    // Values under 1024 have already returned, so the loop runs at least once and the index is 0
    // or more when it is used.
    int unit = -1;
    while (value >= 1024.0 && unit < 5) {
        value /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 2).arg(QLatin1String(units[unit]));
}

} // namespace kelvor

namespace shared {
uint32_t getNumberOfProcessors()
{
    return kelvor::system::getNumberOfProcessors();
}
} // namespace shared
