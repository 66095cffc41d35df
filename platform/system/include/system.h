// System services of the engine: folders (the engine library's, the current one, protection),
// disk space, unique files, memory figures, sleeping, running an outside program with a time
// limit, processors and clocks, the floating-point trap mode, and the build's revision.
//
// They live in kelvor::system (and kelvor::memory, kelvor::version): a namespace named
// `system` at global scope would clash with the C library's system().
#pragma once

#include "base/src/istring.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QIODevice>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <string>

namespace shared {
class Stream;
}

namespace kelvor {

namespace system {

// The folder of the shared library (or program) that holds `address`, for instance the
// address of a function of the engine library; getEngineDirectory answers it (empty before).
void setEngineDirectory(const void* address);
QString getEngineDirectory();

// Whether files cannot be created in the folder (missing, not a folder, or not writable).
// `registry` (the build's settings key) is accepted for the callers; it does not change the
// answer.
bool isDirectoryProtected(const QString& directory, const QString& registry = QString());

// The process's current folder. setCurrentDirectory answers false when it cannot change to it.
bool setCurrentDirectory(const QString& directory);
QString getCurrentDirectory();
QDir getCurrentDirectoryObject();

// Free bytes for the user on the file system holding `path` (its nearest existing folder when
// it does not exist); 0 when nothing is known.
uint64_t getFreeDiskSpace(const std::string& path);

// Creates a file that did not exist and opens it with `mode`: under the file's own name when
// that is free, else under the name with "-1", "-2", ... before the extension. The QFile then
// carries the name used. False when no file could be created.
bool openUniqueFile(QFile* file, QIODevice::OpenMode mode);

// The memory the process holds in RAM (resident set), in bytes.
uint64_t getProcessMemory();
// The bytes the C allocator has handed out and not taken back.
uint64_t getSystemMemoryAllocated();

// Sleeps the calling thread.
void sleep(uint32_t milliseconds);

// Runs words[0] with the other words as its arguments, writes what it prints (output and
// errors, merged) to `out` as it comes, and calls `callback` (for an interrupt check, which may
// throw) about every 50 ms while it runs. Answers the program's exit code. Throws Exception when
// it cannot be started or does not finish within `limitMs` (0 = no limit); a throwing callback
// kills the program before the exception goes on.
int accessOS(const QStringList& words, shared::Stream& out, uint32_t limitMs,
             const std::function<void()>& callback = {});

// Runs the running program once more, with `words` as its arguments, as accessOS runs a
// program (output, time limit, callback and answer alike). The words of setCloneArguments
// come first: a program that needs options of its own to be the same program again (a host
// that loads the engine) sets them once at start.
int cloneModule(const QStringList& words, shared::Stream& out, uint32_t limitMs,
                const std::function<void()>& callback = {});
void setCloneArguments(const QStringList& words);

// Logical processors of the machine, at least 1.
uint32_t getNumberOfProcessors();
// A monotonic counter in nanoseconds, and the wall clock in milliseconds since 1970.
uint64_t getCounter();
uint64_t currentTimeMilliseconds();
// The folder of the running program.
QString getApplicationDir();

// Floating-point traps of the calling thread: Off (none), Warning (none: the mode is only
// recorded), Exception (division by zero, invalid operations and overflow raise SIGFPE).
enum FloatingPointCheck {
    FloatingPointCheckOff = 0,
    FloatingPointCheckWarning = 1,
    FloatingPointCheckException = 2,
};
void floatingPointCheckStatus(FloatingPointCheck mode);
FloatingPointCheck floatingPointCheckStatus();

} // namespace system

namespace memory {
// Bytes counted by the engine's own allocation counter; the engine uses the C allocator
// directly, so this is 0 (getSystemMemoryAllocated has the figure).
uint64_t getMemory();
} // namespace memory

// A byte count as text: "512 bytes", "1.50 KB", "2.25 MB", "1.00 GB", "3.10 TB" (1 KB = 1024).
QString toBytes(uint64_t bytes);

namespace version {
// The source revision the library was configured from (10 hexadecimal characters;
// "0000000000" when it is not known) and the platform it was built for ("linux-x86_64").
extern const char* const revision;
extern const char* const targetPlatform;
} // namespace version

} // namespace kelvor

namespace shared {
// The same as kelvor::system::getNumberOfProcessors.
uint32_t getNumberOfProcessors();
} // namespace shared
