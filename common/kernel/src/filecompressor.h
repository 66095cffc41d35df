// FileCompressor: save and results files stored compressed. A compressed file keeps its name
// but holds a 7z archive whose only member is the uncompressed file; readers recognise it by
// the 7z signature. The work is done by the outside program 7zr, started directly (no shell)
// with absolute paths, its progress output read while the engine waits for it.
//
// Files are replaced only once the new form is complete: a compression writes path + ".7z"
// (a stale one is removed first) and renames it over the file; an in-place expansion that
// fails after moving the file aside puts it back under its own name.
#pragma once

#include "shared/src/signal.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <string>

namespace kelvorxd {

class FileCompressor {
public:
    // The program run: "/usr/bin/7zr" (tests point it elsewhere).
    static QString sevenza_path;

    // Percentages (0 to 100) read from the program's progress output.
    shared::Signal<int> progress;

    // True when the file can be read and begins with the 7z signature 37 7A BC AF.
    static bool isCompressed(const std::string& path);
    static bool isCompressed(const QString& path);
    // The uncompressed size of the archive's one member, from the program's listing.
    static uint64_t decompressedSize(const std::string& path);
    // Whether the compressed file passes the program's own test of its archive (every member
    // read and its checksum compared); raises when the program cannot give a verdict (it does
    // not start, it crashes, or ends with a code other than 0, 1 or 2).
    static bool passesTest(const QString& path);
    // Returns when the file system holding `directory` has `size` bytes free, else raises the
    // shortage message.
    static void checkAvailableSpace(uint64_t size, const std::string& directory);
    // A new, uniquely named folder beside the file; not removed automatically.
    static std::string createTemporaryDirectory(const std::string& path);

    // Runs the program with the arguments, reporting its progress and running the interrupt
    // check while it waits; raises when it cannot start or ends with an error.
    void run_7zip(QStringList& args);
    // Replaces the file by its compressed form under the same name.
    void compressFile(const std::string& path);
    void compressFile(const QString& path);
    // An uncompressed copy in a new temporary folder beside the file (the caller removes the
    // folder); the compressed file is left as it is. On failure the folder is removed.
    QString decompressFileToTempFile(const std::string& path);
    QString decompressFileToTempFile(const QString& path);
    // decompressFileToTempFile for a reader: a file whose archive fails the program's test
    // (passesTest) is refused with "The file "<path>" is damaged: its compressed archive fails
    // its test."; other failures keep their own messages.
    QString expandForReading(const QString& path);
    // Replaces the compressed file by its uncompressed form under the same name.
    void decompressFileInPlace(const QString& path);

    // The parts of the above that read the program's output.
    // The size in a listing: the first of the two numbers before the "1 files" summary that
    // ends it; raises "Error reading archive size during file decompression" without one.
    static uint64_t sizeFromListing(const QString& listing);
    // The last percentage in the text, or -1 when it holds none.
    static int lastPercentage(const QString& text);
    // Bytes in the unit of the space messages ("M", 1,024,000 bytes), fraction dropped.
    static uint64_t megabytes(uint64_t bytes) { return bytes / 1024000; }
};

} // namespace kelvorxd
