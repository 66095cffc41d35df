/*
 * Runs an archiver as a child process to shrink a file under its own name, or to expand it into a
 * temporary folder or in place. Compression and expansion first compare free space with the
 * uncompressed size, then hand an argument list to run_7zip, which waits in short steps, emits
 * progress and polls for interrupts. Results are checked before a rename or removal gives up the
 * old form. Failures travel as exceptions, and the catch blocks undo partial work before passing
 * them on. expandForReading adds a second run of the program, to tell a damaged archive from other
 * failures.
 */
#include "kernel/src/filecompressor.h"

#include "system/include/system.h"
#include "utility/src/interruptexception.h"
#include "utility/src/poll.h"

#include "base/src/baseexception.h"
#include "shared/src/file.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace kelvorxd {

QString FileCompressor::sevenza_path = QStringLiteral("/usr/bin/7zr");

namespace {

// Held with the first file byte as the highest, so isCompressed assembles its four bytes by shifts
// and the result doesn't depend on the byte order of the machine.
constexpr uint32_t signature = 0x377ABCAF;
// Milliseconds, as QProcess takes them: 30 seconds for the program to start, and also the longest
// wait for it to end after a kill.
constexpr int startTimeout = 30000;
// Milliseconds per wait; it sets how soon run_7zip and passesTest notice an interrupt.
constexpr int waitStep = 30;

QString absolute(const std::string& path)
{
    // An absolute path begins with a slash, so a file whose name starts with a dash can't be taken
    // for a switch by the program.
    return QFileInfo(QString::fromStdString(path)).absoluteFilePath();
}

void processPendingEvents()
{
    // Without an application object there are no events to serve. User input stays queued, so a
    // click or key press can't start other work in the middle of a file operation.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Replaces `to` by `from` in one step (POSIX rename replaces an existing target).
bool renameOver(const QString& from, const QString& to)
{
    // rename works only within one file system, which is why archives and temporary folders are
    // made beside the file they belong to.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) ==
           0;
}

} // namespace

bool FileCompressor::isCompressed(const std::string& path)
{
    return isCompressed(QString::fromStdString(path));
}

bool FileCompressor::isCompressed(const QString& path)
{
    // Opening a FIFO would wait for a writer; its reader refuses it.
    if (shared::isSpecialFile(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    unsigned char b[4];
    // A file shorter than four bytes, the empty one included, counts as uncompressed.
    if (file.read(reinterpret_cast<char*>(b), 4) != 4)
        return false;
    const uint32_t value = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) |
                           (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    return value == signature;
}

uint64_t FileCompressor::sizeFromListing(const QString& listing)
{
    // Lazy, so that the capture is the whole first number and not only its last digit.
    static const QRegularExpression pattern(
        QStringLiteral("^.+?(\\d+)\\s+\\d+\\s+1 files\\s*$"),
        QRegularExpression::DotMatchesEverythingOption);
    // A listing that ends in "1000 400 1 files" yields 1000. The dot has to match line breaks too,
    // because the summary comes after other lines.
    const QRegularExpressionMatch m = pattern.match(listing);
    bool ok = false;
    // No match leaves ok false, and a number too large for 64 bits sets it false, so both end in
    // the same error. A size of 0 is a valid answer.
    const uint64_t size = m.hasMatch() ? m.captured(1).toULongLong(&ok) : 0;
    if (!ok)
        throw Exception("Error reading archive size during file decompression");
    return size;
}

int FileCompressor::lastPercentage(const QString& text)
{
    // The percent sign must have arrived for a number to count: "12% 4" gives 12, not 4.
    static const QRegularExpression pattern(QStringLiteral("(\\d+)%"));
    int last = -1;
    auto it = pattern.globalMatch(text);
    while (it.hasNext())
        last = it.next().captured(1).toInt();
    return last;
}

uint64_t FileCompressor::decompressedSize(const std::string& path)
{
    QProcess process;
    process.start(sevenza_path, {QStringLiteral("l"), absolute(path)}, QIODevice::ReadWrite);
    if (!process.waitForStarted(startTimeout))
        throw Exception("Error starting 7za\n");
    // waitForFinished returns false on a timeout but also when the process has already ended; the
    // state test tells these apart and keeps the loop from running forever.
    while (!process.waitForFinished(waitStep) && process.state() == QProcess::Running) {
    }
    if (process.exitStatus() == QProcess::CrashExit || process.exitCode() != 0)
        throw Exception("Compression program exited with error code");
    return sizeFromListing(QString::fromLocal8Bit(process.readAllStandardOutput()));
}

bool FileCompressor::passesTest(const QString& path)
{
    QProcess process;
    process.start(sevenza_path, {QStringLiteral("t"), absolute(path.toStdString())},
                  QIODevice::ReadOnly);
    if (!process.waitForStarted(startTimeout))
        throw Exception("Error starting 7za\n");
    kelvor::Poll poll;
    while (!process.waitForFinished(waitStep) && process.state() == QProcess::Running) {
        if (poll.raised()) {
            // interruptCheck may raise; the child is then killed and waited for before the
            // exception leaves, so the test doesn't go on reading the file.
            try {
                poll.interruptCheck();
            } catch (...) {
                process.kill();
                process.waitForFinished(startTimeout);
                throw;
            }
        }
    }
    if (process.exitStatus() == QProcess::CrashExit)
        throw Exception("Compression program exited with exit status {} and exit code {} ",
                        int(process.exitStatus()), process.exitCode());
    // 1 and 2 are the program's warning and fatal error (a checksum, a damaged archive); other
    // codes are no verdict on the file (memory, the command line).
    const int code = process.exitCode();
    if (code != 0 && code != 1 && code != 2)
        throw Exception("Compression program exited with exit status {} and exit code {} ",
                        int(process.exitStatus()), code);
    // A warning counts as a failed test: code 1 returns false just like code 2.
    return code == 0;
}

void FileCompressor::checkAvailableSpace(uint64_t size, const std::string& directory)
{
    // Exactly enough space passes. The message drops fractions, so 2,500,000 bytes required
    // against 2,100,000 available reads as 2M and 2M.
    const uint64_t free = kelvor::system::getFreeDiskSpace(directory);
    if (free < size)
        throw Exception("Insufficient disk space for compression/decompression ({}M required, "
                        "{}M available) on system hosting dir {}.",
                        megabytes(size), megabytes(free), directory);
}

std::string FileCompressor::createTemporaryDirectory(const std::string& path)
{
    const QString folder = QFileInfo(QString::fromStdString(path)).absolutePath();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer with a closing
    // null, and the folder's final name is read back from that buffer.
    QByteArray pattern = QFile::encodeName(folder + QStringLiteral("/XXXXXX"));
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw Exception("Temporary directory creation failed during decompression.");
    return QFile::decodeName(buffer.data()).toStdString();
}

void FileCompressor::run_7zip(QStringList& args)
{
    auto process = std::make_unique<QProcess>();
    kelvor::Poll poll;
    process->start(sevenza_path, args, QIODevice::ReadWrite);
    if (!process->waitForStarted(startTimeout))
        throw Exception("Error starting 7za\n");
    QString output;
    for (;;) {
        if (process->waitForFinished(waitStep) || process->state() != QProcess::Running)
            break;
        // At most 80 bytes are taken per turn, and output still unread when the program ends is
        // dropped, so listeners can't count on a final 100.
        const QByteArray bytes = process->read(80);
        if (!bytes.isEmpty()) {
            // The text is kept across reads because a number may be split: "4" followed by "5%"
            // must give 45, not 5.
            output += QString::fromLocal8Bit(bytes);
            const int last = lastPercentage(output);
            if (last >= 0)
                progress(last);
        }
        if (poll.raised()) {
            try {
                poll.interruptCheck();
            } catch (...) {
                // The program does not go on writing after the command that asked for it ended.
                process->kill();
                process->waitForFinished(startTimeout);
                throw;
            }
        }
    }
    // Stricter than passesTest: a warning code is an error here too, so callers go on only after
    // code 0.
    if (process->exitStatus() == QProcess::CrashExit || process->exitCode() != 0)
        throw Exception("Compression program exited with exit status {} and exit code {} ",
                        int(process->exitStatus()), process->exitCode());
}

void FileCompressor::compressFile(const QString& path)
{
    compressFile(path.toStdString());
}

void FileCompressor::compressFile(const std::string& name)
{
    const QFileInfo info(QString::fromStdString(name));
    const QString path = info.absoluteFilePath();
    const QString archive = path + QStringLiteral(".7z");
    // The archive's size isn't known beforehand, so room for a full second copy is asked for; the
    // original stays on disk until the final rename.
    checkAvailableSpace(uint64_t(info.size()), info.absolutePath().toStdString());
    // 7zr adds to an archive that exists: a stale one would get a second member.
    if (QFileInfo::exists(archive) && !QFile::remove(archive))
        throw Exception("Creating compressed savefile failed, the uncompressed file is being "
                        "kept.");
    // The switch -bsp1 sends progress to standard output, the channel run_7zip reads, and -y
    // answers the program's questions, since nobody is there to do it.
    QStringList args{QStringLiteral("a"), QStringLiteral("-aoa"), QStringLiteral("-bsp1"),
                     QStringLiteral("-y"), archive, path};
    try {
        run_7zip(args);
    } catch (...) {
        QFile::remove(archive);
        throw;
    }
    processPendingEvents();
    const QFileInfo made(archive);
    // Exit code 0 alone isn't relied on: the rename below destroys the original, so the archive
    // must exist and hold something first.
    if (!made.exists())
        throw Exception("Creating compressed savefile failed, the uncompressed file is being "
                        "kept.");
    if (made.size() == 0) {
        QFile::remove(archive);
        throw Exception("Savefile compression created an empty file, the uncompressed file is "
                        "being kept.");
    }
    // Up to this rename a failure leaves the uncompressed file untouched under its name.
    if (!renameOver(archive, path)) {
        QFile::remove(archive);
        throw Exception("Creating compressed savefile failed, the uncompressed file is being "
                        "kept.");
    }
}

QString FileCompressor::decompressFileToTempFile(const QString& path)
{
    return decompressFileToTempFile(path.toStdString());
}

QString FileCompressor::decompressFileToTempFile(const std::string& name)
{
    const QString path = absolute(name);
    // Created before the try block, so the handler has a folder to remove whenever it runs.
    const QString folder = QString::fromStdString(createTemporaryDirectory(path.toStdString()));
    try {
        checkAvailableSpace(decompressedSize(path.toStdString()), folder.toStdString());
        QStringList args{QStringLiteral("e"), QStringLiteral("-aoa"), QStringLiteral("-bsp1"),
                         QStringLiteral("-o") + folder, QStringLiteral("-y"), path};
        run_7zip(args);
        processPendingEvents();
        // The folder was new, so what it holds came from the archive; hidden names are listed
        // because the member's name may begin with a dot.
        const QStringList entries =
            QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        if (entries.isEmpty())
            throw Exception("Error during decompression, cannot find temp file");
        // The member keeps the name it had when compressed. If a.sav was compressed and later
        // renamed b.sav, the extracted a.sav is renamed to b.sav here.
        const QString target = folder + QLatin1Char('/') + QFileInfo(path).fileName();
        const QString first = folder + QLatin1Char('/') + entries.front();
        if (first != target && !renameOver(first, target))
            throw Exception("Error during decompression, cannot find temp file");
        return target;
    } catch (...) {
        QDir(folder).removeRecursively();
        throw;
    }
}

QString FileCompressor::expandForReading(const QString& path)
{
    try {
        // An interrupt passes straight through; only other failures lead to the archive test.
        return decompressFileToTempFile(path);
    } catch (const kelvor::InterruptException&) {
        throw;
    } catch (const Exception&) {
        // Damaged only when the program's own test says so; any other failure (the program
        // missing, no space) keeps its message.
        bool damaged = false;
        // If the test itself can't give a verdict, its error is dropped and damaged stays false.
        // The inner handler has ended by then, so the bare throw below raises the original
        // decompression error again.
        try {
            damaged = !passesTest(path);
        } catch (const kelvor::InterruptException&) {
            throw;
        } catch (const Exception&) {
        }
        if (!damaged)
            throw;
        throw Exception("The file \"{}\" is damaged: its compressed archive fails its test.",
                        absolute(path.toStdString()));
    }
}

void FileCompressor::decompressFileInPlace(const QString& name)
{
    const QFileInfo info(name);
    const QString path = info.absoluteFilePath();
    const QString folder = info.absolutePath();
    // Moving the file aside and removing the archive change the folder's entries, so it's the
    // folder that must be writable.
    if (!QFileInfo(folder).isWritable())
        throw Exception("Cannot decompress file inplace, no write permission");
    const uint64_t free = kelvor::system::getFreeDiskSpace(folder.toStdString());
    // Read while the file still has its own name, and kept to check the expanded file against
    // later.
    const uint64_t size = decompressedSize(path.toStdString());
    if (free < size)
        throw Exception("Insufficient disk space for decompression ({}M required, {}M "
                        "available) on system hosting dir {}.",
                        megabytes(size), megabytes(free), folder);
    const QString archive = path + QStringLiteral(".7z");
    if (QFileInfo::exists(archive))
        QFile::remove(archive);
    if (!renameOver(path, archive))
        throw Exception("Failed to rename file for decompression.");
    // From here on a failure puts the compressed file back under its own name.
    try {
        QStringList args{QStringLiteral("e"), QStringLiteral("-aoa"), QStringLiteral("-bsp1"),
                         QStringLiteral("-o") + folder, QStringLiteral("-y"), archive};
        run_7zip(args);
        processPendingEvents();
        // Unlike decompressFileToTempFile, no rename follows, so the member must carry the file's
        // present name; otherwise this raises and the archive moves back.
        const QFileInfo made(path);
        if (!made.exists())
            throw Exception("Error during decompression, cannot find file.");
        if (made.size() == 0)
            throw Exception("Error during decompression, an empty file was created by the "
                            "decompression.");
        if (uint64_t(made.size()) != size)
            throw Exception("Error during decompression, a file was created by the "
                            "decompression but it is not of the expected size.");
    } catch (...) {
        // The rename replaces whatever incomplete output already stands under the file's name.
        renameOver(archive, path);
        throw;
    }
    // Outside the try block: the expanded file has passed its checks, so a failed removal leaves
    // both files in place and rolls nothing back.
    if (!QFile::remove(archive))
        throw Exception("Unable to remove temp file during inplace decompression.");
}

} // namespace kelvorxd
