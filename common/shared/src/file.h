// Files on disk as streams. The plain classes report failure through their results and
// error(); the *Err classes raise an Exception whose message names the file. A file written
// in temporary mode (setTemporary) replaces its target only after a complete, flushed write.
#pragma once

#include "shared/src/stream.h"

#include "base/src/istring.h"

#include <cstdint>
#include <memory>
#include <string>

namespace shared {

// Whether `path` names something that exists and is not a regular file once symbolic links
// are followed: a FIFO, a device, a socket. Opening one can wait for ever (a FIFO without a
// writer) or never reach an end (/dev/zero). Folders and missing paths are not such; their
// readers and writers give their own messages.
bool isSpecialFile(const std::string& path);
bool isSpecialFile(const QString& path);
// The one check before a file is opened: throws Exception "<what> "<path>" is not a regular
// file." when isSpecialFile(path). Every reader and writer of files calls it (File::open for
// reading and for temporary writes does), before any open.
void requireRegularFile(const std::string& path, const char* what = "File");
void requireRegularFile(const QString& path, const char* what = "File");

// Removes the hidden temporary files that saves of `target` left behind in its folder when
// their process died before the rename (".<name>.<pid>-....tmp" whose process no longer
// exists); those of live processes stay.
void removeStaleTemporaries(const std::string& target);

class IFile {
public:
    enum Format { Text = 0, Binary = 1 };
    // NotSpecified: the default of the mode (Write truncates, Both keeps the contents).
    enum OpenAction { Truncate = 0, Append = 1, NewOnly = 2, NotSpecified = 3 };

    virtual IStream* getStream() = 0;

protected:
    ~IFile() = default;
};

// A named file; nothing is opened until open is called, and it may be reopened after close.
// The mode decides how open opens it: Read (the file must exist), Write (created), Both (read
// and write at one position, created when missing). Text and Binary files are read and written
// byte for byte alike: no line ends are translated.
//
// Reading, and writing in temporary mode, refuse a path that is no regular file (FIFOs,
// devices; requireRegularFile) before anything is opened, and so does a temporary write whose
// existing target is one: it is never replaced by a regular file.
//
// Temporary mode (setTemporary(true) before opening for Write or Both): the bytes go to a new
// file in the target's folder, and close() flushes it to disk and renames it over the target,
// so the target holds either its previous contents or the complete new ones, never a part.
// Append and Both start the temporary file with the target's current contents. A failed write
// or flush, or destruction without a successful close(), throws the temporary file away and
// leaves the target as it was: only close() commits.
class File : public Stream, public IFile {
public:
    // A null name raises std::logic_error.
    File(const char* name, Mode m);
    File(const IString& name, Mode m);
    explicit File(Mode m);
    // Closes the file; a temporary file that close() did not commit is discarded.
    ~File() override;

    // Changes the mode of a closed file (the next open uses it); an open file keeps its mode
    // and the call fails, except when the mode is the same.
    bool mode(Mode m) override;
    Mode mode() const override { return mode_; }
    uint64_t read(char* buffer, uint64_t size, uint64_t hint = 0) override;
    uint64_t write(const char* data, uint64_t size) override;
    // Hands buffered bytes to the operating system.
    bool flush() override;
    bool atEnd() const override;
    uint64_t getPos() const override;
    bool setPos(uint64_t pos) override;

    IStream* getStream() override { return this; }
    // Sets the name, then opens.
    virtual bool open(const std::string& name, Format format = Binary,
                      OpenAction action = NotSpecified);
    virtual bool open(Format format = Binary, OpenAction action = NotSpecified);
    // Closes an open file (committing a temporary one); true when everything written reached
    // the file. Closing a closed file succeeds.
    virtual bool close();

    // The name for the next open; an open file keeps the file it has.
    void filename(const IString& name);
    const IString& filename() const;
    bool isOpen() const;
    // The size in bytes: of the open file including unflushed bytes, else of the file on disk
    // (0 when there is none).
    uint64_t size() const;
    bool openText(OpenAction action = NotSpecified) { return open(Text, action); }
    bool openTextAppend() { return open(Text, Append); }
    // Takes effect at the next open.
    void setTemporary(bool on);
    bool temporary() const;

protected:
    // Whether the latest operation failed; its text (naming the file) is then in error().
    bool lastCallFailed() const;

private:
    bool readUntil(char delimiter, uint64_t max, std::string& out) override;

    struct Internal;
    std::unique_ptr<Internal> d_;
};

// The same file, raising Exception (with the file name in the message) where File returns a
// failure: opening, reading, writing, positioning, changing the mode and closing. Reading at
// the end of the file is no failure.
class FileErr : public File {
public:
    using File::File;
    ~FileErr() override = default;

    bool mode(Mode m) override;
    Mode mode() const override { return mode_; }
    uint64_t read(char* buffer, uint64_t size, uint64_t hint = 0) override;
    uint64_t write(const char* data, uint64_t size) override;
    bool setPos(uint64_t pos) override;
    bool open(const std::string& name, Format format = Binary,
              OpenAction action = NotSpecified) override;
    bool open(Format format = Binary, OpenAction action = NotSpecified) override;
    bool close() override;

private:
    [[noreturn]] void raise() const;
};

class FileRead : public File {
public:
    FileRead() : File(Read) {}
    explicit FileRead(const IString& name) : File(name, Read) {}
    explicit FileRead(const char* name) : File(name, Read) {}
    ~FileRead() override = default;
};

class FileWrite : public File {
public:
    FileWrite() : File(Write) {}
    explicit FileWrite(const IString& name) : File(name, Write) {}
    explicit FileWrite(const char* name, Mode m = Write) : File(name, m) {}
    ~FileWrite() override = default;
};

class FileReadErr : public FileErr {
public:
    FileReadErr() : FileErr(Read) {}
    explicit FileReadErr(const IString& name) : FileErr(name, Read) {}
    explicit FileReadErr(const char* name) : FileErr(name, Read) {}
    ~FileReadErr() override = default;
};

class FileWriteErr : public FileErr {
public:
    FileWriteErr() : FileErr(Write) {}
    explicit FileWriteErr(const IString& name) : FileErr(name, Write) {}
    explicit FileWriteErr(const char* name) : FileErr(name, Write) {}
    ~FileWriteErr() override = default;
};

} // namespace shared
