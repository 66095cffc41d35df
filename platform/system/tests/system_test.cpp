// System services: folders, unique files, disk and memory figures, byte texts, outside
// programs with output, exit code, time limit and interrupts, floating-point traps.
#include "system/include/system.h"

#include "base/src/baseexception.h"
#include "shared/src/stream.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <fenv.h>

#include <cstring>
#include <stdexcept>

namespace kelvor::system {
namespace {

// Expects an empty folder at the start, so nothing in the process may have set one earlier. The
// null address at the end restores that state.
TEST(System, TheEngineFolderIsTheFolderOfTheLibraryHoldingAnAddress)
{
    EXPECT_TRUE(getEngineDirectory().isEmpty());
    setEngineDirectory(reinterpret_cast<const void*>(&getCounter));
    const QString folder = getEngineDirectory();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_FALSE(QDir(folder).entryList({"libmitte*"}, QDir::Files).isEmpty())
        << folder.toStdString();
    setEngineDirectory(nullptr);
    EXPECT_TRUE(getEngineDirectory().isEmpty());
}

TEST(System, FoldersCanBeEnteredAndMissingOnesAreProtected)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString before = getCurrentDirectory();
    EXPECT_FALSE(isDirectoryProtected(dir.path(), "axkh7b379"));
    EXPECT_TRUE(isDirectoryProtected(dir.filePath("missing")));
    // An existing path that is not a folder must count as protected, just like a missing one.
    QFile file(dir.filePath("plain.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(isDirectoryProtected(file.fileName()));
    ASSERT_TRUE(setCurrentDirectory(dir.path()));
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link, which the current directory shows resolved.
    EXPECT_EQ(QDir(getCurrentDirectory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(getCurrentDirectoryObject().canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_FALSE(setCurrentDirectory(dir.filePath("missing")));
    EXPECT_FALSE(setCurrentDirectory(QString()));
    // Leaves the temporary folder before it is deleted, so later tests do not run in a folder that
    // is gone.
    ASSERT_TRUE(setCurrentDirectory(before));
    EXPECT_GT(getFreeDiskSpace(dir.path().toStdString()), 0u);
    // None of the three parts below the temporary folder exists, so the answer comes from climbing
    // up to it.
    EXPECT_GT(getFreeDiskSpace(dir.filePath("not/yet/there.sav").toStdString()), 0u);
}

// Each file object asks for the same name, and the number added grows with the files already
// present: none, then 1, then 2.
TEST(System, UniqueFilesNeverReuseAName)
{
    QTemporaryDir dir;
    QFile first(dir.filePath("FOS-Init.sav"));
    ASSERT_TRUE(openUniqueFile(&first, QIODevice::WriteOnly));
    EXPECT_EQ(QFileInfo(first.fileName()).fileName(), "FOS-Init.sav");
    QFile second(dir.filePath("FOS-Init.sav"));
    ASSERT_TRUE(openUniqueFile(&second, QIODevice::WriteOnly));
    EXPECT_EQ(QFileInfo(second.fileName()).fileName(), "FOS-Init-1.sav");
    QFile third(dir.filePath("FOS-Init.sav"));
    ASSERT_TRUE(openUniqueFile(&third, QIODevice::WriteOnly));
    EXPECT_EQ(QFileInfo(third.fileName()).fileName(), "FOS-Init-2.sav");
    // With its folder missing, the first open fails while the name is free, which ends the search
    // at once.
    QFile nowhere(dir.filePath("missing/FOS.sav"));
    EXPECT_FALSE(openUniqueFile(&nowhere, QIODevice::WriteOnly));
    QFile unnamed;
    EXPECT_FALSE(openUniqueFile(&unnamed, QIODevice::WriteOnly));
}

TEST(System, MemoryFiguresAndByteTexts)
{
    EXPECT_GT(getProcessMemory(), 0u);
    EXPECT_GT(getSystemMemoryAllocated(), 0u);
    EXPECT_EQ(memory::getMemory(), 0u);
    EXPECT_EQ(toBytes(0), "0 bytes");
    EXPECT_EQ(toBytes(1023), "1023 bytes");
    EXPECT_EQ(toBytes(1536), "1.50 KB");
    EXPECT_EQ(toBytes(uint64_t(9) << 20), "9.00 MB");
    EXPECT_EQ(toBytes(uint64_t(3) << 40), "3.00 TB");
    // Covers the last unit in the table and the rounding of the largest integer to 2^64.
    EXPECT_EQ(toBytes(UINT64_MAX), "16.00 EB");
    EXPECT_GE(getNumberOfProcessors(), 1u);
    EXPECT_EQ(shared::getNumberOfProcessors(), getNumberOfProcessors());
    const uint64_t before = getCounter();
    // Two readings may fall on the same tick, so equality is accepted.
    EXPECT_LE(before, getCounter());
    // A bound this large fails if the time is given in seconds instead of milliseconds.
    EXPECT_GT(currentTimeMilliseconds(), 1600000000000u);
    EXPECT_FALSE(getApplicationDir().isEmpty());
    EXPECT_EQ(std::strlen(version::revision), 10u);
}

TEST(System, AnOutsideProgramsOutputAndExitCodeComeBack)
{
    shared::StreamBuffer out;
    int calls = 0;
    // The shell writes to both channels, so the expected text proves that they are merged in
    // writing order and that a non-zero exit code is returned, not thrown.
    const int code = accessOS({"/bin/sh", "-c", "echo hi; echo oops 1>&2; exit 3"}, out, 10000,
                              [&] { ++calls; });
    EXPECT_EQ(code, 3);
    EXPECT_EQ(out.data(), "hi\noops\n");
    EXPECT_GE(calls, 1);
}

TEST(System, AnOutsideProgramIsStoppedByItsLimitOrAnInterrupt)
{
    shared::StreamBuffer out;
    EXPECT_THROW(accessOS({"/bin/sleep", "5"}, out, 200), Exception);
    // A type of its own shows that the callback's exception passes through accessOS unchanged and
    // is not turned into an Exception.
    struct Interrupted : std::runtime_error {
        Interrupted() : std::runtime_error("interrupt") {}
    };
    int calls = 0;
    // With a limit of 0, only the throw at the third callback can end the program before its five
    // seconds are over.
    EXPECT_THROW(accessOS({"/bin/sleep", "5"}, out, 0,
                          [&] {
                              if (++calls == 3)
                                  throw Interrupted();
                          }),
                 Interrupted);
    // A program that cannot start and an empty word list are both reported by exception, not by an
    // exit code.
    EXPECT_THROW(accessOS({"/nonexistent/program"}, out, 0), Exception);
    EXPECT_THROW(accessOS({}, out, 0), Exception);
}

// Assumes that no earlier test on this thread changed the mode, and ends with traps off so that
// later tests compute normally.
TEST(System, FloatingPointTrapsFollowTheMode)
{
    EXPECT_EQ(floatingPointCheckStatus(), FloatingPointCheckOff);
    floatingPointCheckStatus(FloatingPointCheckException);
    EXPECT_EQ(floatingPointCheckStatus(), FloatingPointCheckException);
    EXPECT_NE(fegetexcept() & FE_DIVBYZERO, 0);
    // The warning mode must switch off the traps that the exception mode enabled.
    floatingPointCheckStatus(FloatingPointCheckWarning);
    EXPECT_EQ(fegetexcept() & FE_DIVBYZERO, 0);
    floatingPointCheckStatus(FloatingPointCheckOff);
    EXPECT_EQ(fegetexcept(), 0);
}

} // namespace
} // namespace kelvor::system
