// Files on disk over POSIX descriptors, with a read buffer, a write buffer and the temporary
// mode that replaces the target by rename after a complete, synced write.
#include "shared/src/file.h"

#include "base/src/baseexception.h"

#include <QtCore/QFile>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <signal.h>
#include <random>
#include <stdexcept>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/types.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace shared {

namespace {

constexpr size_t bufferSize = 64 * 1024;
// A temporary file hands each run of this many written bytes to the disk as it goes, so that
// the sync before its rename waits for the last run only.
constexpr uint64_t writebackRun = uint64_t(4) << 20;
// A previous file of at least this many bytes that a rename replaces is let go on a thread of
// its own (see holdReplaced).
constexpr uint64_t deferredRelease = uint64_t(4) << 20;

std::string reason(int e)
{
    return std::generic_category().message(e);
}

const char* modeWord(IStream::Mode m)
{
    switch (m) {
    case IStream::Read:
        return "reading";
    case IStream::Write:
        return "writing";
    default:
        return "reading and writing";
    }
}

// Writes all n bytes; false with errno set on failure.
bool writeAll(int fd, const char* data, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (w == 0) {
            errno = EIO;
            return false;
        }
        data += w;
        n -= size_t(w);
    }
    return true;
}

// Reads up to n bytes; -1 with errno set on failure.
ssize_t readSome(int fd, char* data, size_t n)
{
    for (;;) {
        const ssize_t r = ::read(fd, data, n);
        if (r < 0 && errno == EINTR)
            continue;
        return r;
    }
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The file that a rename over path is about to replace, held open when it is a regular file of
// at least deferredRelease bytes with no other name on a local disk's file system: then the
// rename only unlinks it, and the system's release of its blocks and cached pages (several
// milliseconds for a model file, mostly waiting) comes when the descriptor closes. -1 when
// nothing is held. Never waits: a FIFO put there between the look and the open is opened
// without waiting for a writer, and let go. (A network file system would keep an open file
// renamed over under a hidden name of its own until the close.)
int holdReplaced(const std::string& path)
{
    // Looked at before it is opened, so that a device or FIFO found there is never opened; the
    // open file is then checked to be the one looked at.
    struct stat before {};
    if (::lstat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode) || before.st_nlink != 1 ||
        uint64_t(before.st_size) < deferredRelease)
        return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    struct statfs fs {};
    const bool localDisk =
        ::fstatfs(fd, &fs) == 0 && (fs.f_type == EXT4_SUPER_MAGIC || fs.f_type == XFS_SUPER_MAGIC ||
                                    fs.f_type == BTRFS_SUPER_MAGIC);
    if (!localDisk || ::fstat(fd, &st) != 0 || st.st_dev != before.st_dev ||
        st.st_ino != before.st_ino || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Closes a descriptor of holdReplaced on a thread of its own (here when no thread starts).
void closeLater(int fd) noexcept
{
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (...) {
        ::close(fd);
    }
}

// Whether the open descriptor is no regular file and no folder (the check after open, for a
// path that was replaced between the check and the open).
bool isSpecialDescriptor(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

} // namespace

bool isSpecialFile(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return false;
    return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool isSpecialFile(const QString& path)
{
    return isSpecialFile(std::string(QFile::encodeName(path).constData()));
}

void requireRegularFile(const std::string& path, const char* what)
{
    if (isSpecialFile(path))
        throw Exception(IString(fmt::format("{} \"{}\" is not a regular file.", what, path)));
}

void requireRegularFile(const QString& path, const char* what)
{
    requireRegularFile(std::string(QFile::encodeName(path).constData()), what);
}

void removeStaleTemporaries(const std::string& target)
{
    const std::string folder = folderOf(target);
    const std::string prefix = "." + baseOf(target) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        // ".<name>.<pid>-<counter>-<random>.tmp": the process is the owner.
        const std::string rest = name.substr(prefix.size());
        const size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos ||
            rest.find_first_not_of("0123456789") != dash)
            continue;
        const long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
        if (pid <= 0 || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        stale.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    for (const std::string& file : stale) {
        struct stat st {};
        if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(file.c_str());
    }
}

struct File::Internal {
    IString name;
    bool temporary = false; // setting for the next open

    int fd = -1;
    Mode openMode = Read;
    Format format = Binary;
    OpenAction action = NotSpecified;
    bool failed = false; // the latest call failed
    bool broken = false; // a write or flush failed since the file was opened

    // Temporary mode of the open file.
    bool tempActive = false;
    std::string tempPath;
    std::string targetPath;

    // Read buffer: bytes [bufPos, bufLen) of buf are the next ones; filePos is the descriptor's
    // offset. At most one of the two buffers holds bytes.
    std::vector<char> buf;
    size_t bufPos = 0;
    size_t bufLen = 0;
    std::string wbuf;
    uint64_t filePos = 0;
    uint64_t writebackFrom = 0; // temporary mode: the bytes before it are handed to the disk

    uint64_t logicalPos() const
    {
        if (!wbuf.empty())
            return filePos + wbuf.size();
        return filePos - (bufLen - bufPos);
    }
};

File::File(const char* name, Mode m) : Stream(m), d_(std::make_unique<Internal>())
{
    if (!name)
        throw std::logic_error("File: null file name");
    filename(IString(name));
}

File::File(const IString& name, Mode m) : Stream(m), d_(std::make_unique<Internal>())
{
    filename(name);
}

File::File(Mode m) : Stream(m), d_(std::make_unique<Internal>()) {}

File::~File()
{
    if (!isOpen())
        return;
    if (d_->tempActive) {
        // Only an explicit close() commits: a file that is destroyed open may hold a save that
        // stopped half-way (an error caught and reported inside the scope that owns the file
        // leaves it open without any exception passing), so the target keeps its contents.
        ::close(d_->fd);
        ::unlink(d_->tempPath.c_str());
        d_->fd = -1;
        return;
    }
    File::close();
}

bool File::lastCallFailed() const
{
    return d_->failed;
}

void File::filename(const IString& name)
{
    d_->name = name;
}

const IString& File::filename() const
{
    return d_->name;
}

bool File::isOpen() const
{
    return d_->fd >= 0;
}

void File::setTemporary(bool on)
{
    d_->temporary = on;
}

bool File::temporary() const
{
    return d_->temporary;
}

bool File::mode(Mode m)
{
    d_->failed = false;
    if (isOpen() && m != d_->openMode) {
        d_->failed = true;
        error_ = fmt::format("Unable to change the mode of the open file \"{}\".",
                             std::string(d_->name));
        return false;
    }
    mode_ = m;
    return true;
}

bool File::open(const std::string& name, Format format, OpenAction action)
{
    filename(IString(name));
    return File::open(format, action);
}

bool File::open(Format format, OpenAction action)
{
    if (isOpen())
        File::close();
    Internal& d = *d_;
    d.failed = false;
    d.broken = false;
    d.bufPos = d.bufLen = 0;
    d.wbuf.clear();
    d.filePos = 0;
    d.writebackFrom = 0;
    d.tempActive = false;
    d.format = format;
    d.action = action;
    const std::string name = d.name;
    const auto fail = [&](int e) {
        d.failed = true;
        error_ =
            fmt::format("Unable to open file \"{}\" for {}: {}.", name, modeWord(mode_), reason(e));
        return false;
    };
    if (name.empty()) {
        d.failed = true;
        error_ = fmt::format("Unable to open a file for {}: no file name given.", modeWord(mode_));
        return false;
    }

    const bool writing = mode_ != Read;
    const auto special = [&] {
        d.failed = true;
        error_ = fmt::format("File \"{}\" is not a regular file.", name);
        return false;
    };
    // Before any open: opening a FIFO waits for a writer, and a device never ends.
    if ((!writing || d.temporary) && isSpecialFile(name))
        return special();
    int fd = -1;
    if (writing && d.temporary) {
        // The target: a symbolic link is followed, so the file it names is replaced.
        std::string target = name;
        struct stat ls {};
        if (::lstat(name.c_str(), &ls) == 0 && S_ISLNK(ls.st_mode)) {
            if (char* real = ::realpath(name.c_str(), nullptr)) {
                target = real;
                std::free(real);
            }
        }
        struct stat ts {};
        const bool exists = ::stat(target.c_str(), &ts) == 0;
        if (exists && S_ISDIR(ts.st_mode))
            return fail(EISDIR);
        if (exists && !S_ISREG(ts.st_mode))
            return special();
        if (exists && action == NewOnly)
            return fail(EEXIST);
        int source = -1;
        const bool keep = action == Append || (mode_ == Both && action == NotSpecified);
        if (exists && keep) {
            source = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (source < 0)
                return fail(errno);
            if (isSpecialDescriptor(source)) {
                ::close(source);
                return special();
            }
        }
        // Temporaries of this target that a killed save left behind.
        removeStaleTemporaries(target);
        static std::atomic<unsigned> counter{0};
        std::random_device rd;
        const std::string folder = folderOf(target);
        std::string temp;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temp = fmt::format("{}/.{}.{}-{}-{:08x}.tmp", folder, baseOf(target), ::getpid(),
                               counter.fetch_add(1), rd());
            fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        if (fd < 0) {
            const int e = errno;
            if (source >= 0)
                ::close(source);
            return fail(e);
        }
        if (exists)
            ::fchmod(fd, ts.st_mode & 07777);
        if (source >= 0) {
            std::vector<char> copy(bufferSize);
            for (;;) {
                const ssize_t r = readSome(source, copy.data(), copy.size());
                if (r == 0)
                    break;
                if (r < 0 || !writeAll(fd, copy.data(), size_t(r))) {
                    const int e = errno;
                    ::close(source);
                    ::close(fd);
                    ::unlink(temp.c_str());
                    return fail(e);
                }
            }
            ::close(source);
        }
        d.tempActive = true;
        d.tempPath = temp;
        d.targetPath = target;
    } else {
        int flags = O_CLOEXEC;
        if (mode_ == Read) {
            flags |= O_RDONLY;
        } else {
            flags |= (mode_ == Write ? O_WRONLY : O_RDWR) | O_CREAT;
            if (action == Truncate || (mode_ == Write && action == NotSpecified))
                flags |= O_TRUNC;
            else if (action == NewOnly)
                flags |= O_EXCL;
        }
        // Not blocking while the descriptor is checked: a FIFO put in place after the check
        // must not hang the open.
        fd = ::open(name.c_str(), mode_ == Read ? flags | O_NONBLOCK : flags, 0666);
        if (fd < 0)
            return fail(errno);
        if (mode_ == Read) {
            if (isSpecialDescriptor(fd)) {
                ::close(fd);
                return special();
            }
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            return fail(EISDIR);
        }
    }
    d.fd = fd;
    d.openMode = mode_;
    if (writing && action == Append) {
        const off_t end = ::lseek(fd, 0, SEEK_END);
        d.filePos = end < 0 ? 0 : uint64_t(end);
    } else {
        ::lseek(fd, 0, SEEK_SET);
    }
    return true;
}

namespace {
// Hands the write buffer to the descriptor.
bool flushWrites(int fd, std::string& wbuf, uint64_t& filePos, int& err)
{
    if (wbuf.empty())
        return true;
    if (!writeAll(fd, wbuf.data(), wbuf.size())) {
        err = errno;
        wbuf.clear();
        return false;
    }
    filePos += wbuf.size();
    wbuf.clear();
    return true;
}
} // namespace

bool File::flush()
{
    Internal& d = *d_;
    d.failed = false;
    if (!isOpen())
        return false;
    int e = 0;
    if (!flushWrites(d.fd, d.wbuf, d.filePos, e)) {
        d.failed = d.broken = true;
        error_ = fmt::format("Error writing file \"{}\": {}.", std::string(d.name), reason(e));
        return false;
    }
    return true;
}

bool File::close()
{
    Internal& d = *d_;
    if (!isOpen()) {
        d.failed = false;
        return true;
    }
    const std::string name = d.name;
    bool ok = File::flush() && !d.broken;
    int e = 0;
    if (ok && d.tempActive && ::fsync(d.fd) != 0) {
        e = errno;
        ok = false;
    }
    if (::close(d.fd) != 0 && ok) {
        e = errno;
        ok = false;
    }
    d.fd = -1;
    d.bufPos = d.bufLen = 0;
    if (d.tempActive) {
        d.tempActive = false;
        if (ok) {
            int r = 0;
            int held = -1;
            if (d.action == NewOnly) {
                // Fails when the target appeared meanwhile.
                r = ::link(d.tempPath.c_str(), d.targetPath.c_str());
                if (r == 0)
                    ::unlink(d.tempPath.c_str());
            } else {
                held = holdReplaced(d.targetPath);
                r = ::rename(d.tempPath.c_str(), d.targetPath.c_str());
            }
            if (r != 0) {
                const int re = errno;
                if (held >= 0)
                    ::close(held);
                ::unlink(d.tempPath.c_str());
                d.failed = true;
                error_ = fmt::format("Unable to replace file \"{}\": {}.", name, reason(re));
                return false;
            }
            syncFolder(folderOf(d.targetPath));
            if (held >= 0)
                closeLater(held);
        } else {
            ::unlink(d.tempPath.c_str());
        }
    }
    if (!ok) {
        d.failed = true;
        if (e != 0)
            error_ = fmt::format("Error closing file \"{}\": {}.", name, reason(e));
        else if (error_.empty())
            error_ = fmt::format("Error writing file \"{}\".", name);
        // otherwise error_ already holds the write failure, which names the file
        return false;
    }
    d.failed = false;
    return true;
}

uint64_t File::read(char* buffer, uint64_t size, uint64_t)
{
    Internal& d = *d_;
    d.failed = false;
    const std::string name = d.name;
    if (!isOpen() || d.openMode == Write) {
        d.failed = true;
        error_ = isOpen() ? fmt::format("File \"{}\" is not open for reading.", name)
                          : fmt::format("File \"{}\" is not open.", name);
        return 0;
    }
    if (!d.wbuf.empty() && !File::flush())
        return 0;
    uint64_t done = 0;
    while (done < size) {
        if (d.bufPos < d.bufLen) {
            const size_t n = size_t(std::min<uint64_t>(size - done, d.bufLen - d.bufPos));
            std::memcpy(buffer + done, d.buf.data() + d.bufPos, n);
            d.bufPos += n;
            done += n;
            continue;
        }
        const uint64_t left = size - done;
        ssize_t r = 0;
        if (left >= bufferSize) {
            r = readSome(d.fd, buffer + done, size_t(std::min<uint64_t>(left, 1u << 30)));
            if (r > 0) {
                d.filePos += uint64_t(r);
                done += uint64_t(r);
            }
        } else {
            d.buf.resize(bufferSize);
            r = readSome(d.fd, d.buf.data(), bufferSize);
            d.bufPos = 0;
            d.bufLen = r > 0 ? size_t(r) : 0;
            if (r > 0)
                d.filePos += uint64_t(r);
        }
        if (r < 0) {
            d.failed = true;
            error_ = fmt::format("Error reading file \"{}\": {}.", name, reason(errno));
            return done;
        }
        if (r == 0)
            break;
    }
    return done;
}

bool File::readUntil(char delimiter, uint64_t max, std::string& out)
{
    Internal& d = *d_;
    uint64_t n = 0;
    for (;;) {
        if (d.bufPos >= d.bufLen) {
            // Fill the buffer through read, which also reports every failure.
            char c = 0;
            if (read(&c, 1) != 1)
                return n > 0;
            out.push_back(c);
            ++n;
            if (c == delimiter || (max != 0 && n >= max))
                return true;
            continue;
        }
        size_t avail = d.bufLen - d.bufPos;
        if (max != 0)
            avail = size_t(std::min<uint64_t>(avail, max - n));
        const char* start = d.buf.data() + d.bufPos;
        const void* hit = std::memchr(start, delimiter, avail);
        const size_t take = hit ? size_t(static_cast<const char*>(hit) - start) + 1 : avail;
        out.append(start, take);
        d.bufPos += take;
        n += take;
        if (hit || (max != 0 && n >= max))
            return true;
    }
}

uint64_t File::write(const char* data, uint64_t size)
{
    Internal& d = *d_;
    d.failed = false;
    const std::string name = d.name;
    if (!isOpen() || d.openMode == Read) {
        d.failed = true;
        error_ = isOpen() ? fmt::format("File \"{}\" is not open for writing.", name)
                          : fmt::format("File \"{}\" is not open.", name);
        return 0;
    }
    if (size == 0)
        return 0;
    if (d.bufPos < d.bufLen) {
        // Bytes were read ahead: write at the position the caller has reached.
        const uint64_t pos = d.logicalPos();
        ::lseek(d.fd, off_t(pos), SEEK_SET);
        d.filePos = pos;
    }
    d.bufPos = d.bufLen = 0;
    const auto fail = [&](int e) -> uint64_t {
        d.failed = d.broken = true;
        error_ = fmt::format("Error writing file \"{}\": {}.", name, reason(e));
        return 0;
    };
    if (d.wbuf.size() + size < bufferSize) {
        d.wbuf.append(data, size_t(size));
        return size;
    }
    int e = 0;
    if (!flushWrites(d.fd, d.wbuf, d.filePos, e))
        return fail(e);
    if (size >= bufferSize) {
        if (!writeAll(d.fd, data, size_t(size)))
            return fail(errno);
        d.filePos += size;
    } else {
        d.wbuf.append(data, size_t(size));
    }
    if (d.tempActive && d.filePos >= d.writebackFrom + writebackRun) {
        // Starts the disk's writes of what is written so far and returns (the sync at close
        // still waits for all of it and reports any failure).
        ::sync_file_range(d.fd, off_t(d.writebackFrom), off_t(d.filePos - d.writebackFrom),
                          SYNC_FILE_RANGE_WRITE);
        d.writebackFrom = d.filePos;
    }
    return size;
}

bool File::atEnd() const
{
    const Internal& d = *d_;
    if (!isOpen())
        return true;
    if (d.bufPos < d.bufLen)
        return false;
    if (d.openMode == Write || !d.wbuf.empty())
        return getPos() >= size();
    // Look ahead: fill the read buffer.
    auto& md = const_cast<Internal&>(d);
    md.buf.resize(bufferSize);
    const ssize_t r = readSome(md.fd, md.buf.data(), bufferSize);
    md.bufPos = 0;
    md.bufLen = r > 0 ? size_t(r) : 0;
    if (r > 0)
        md.filePos += uint64_t(r);
    return r <= 0;
}

uint64_t File::getPos() const
{
    return isOpen() ? d_->logicalPos() : 0;
}

bool File::setPos(uint64_t pos)
{
    Internal& d = *d_;
    d.failed = false;
    const std::string name = d.name;
    if (!isOpen()) {
        d.failed = true;
        error_ = fmt::format("File \"{}\" is not open.", name);
        return false;
    }
    if (!File::flush())
        return false;
    if (pos > size() || ::lseek(d.fd, off_t(pos), SEEK_SET) < 0) {
        d.failed = true;
        error_ = fmt::format("Unable to set position {} in file \"{}\".", pos, name);
        return false;
    }
    d.bufPos = d.bufLen = 0;
    d.filePos = pos;
    return true;
}

uint64_t File::size() const
{
    const Internal& d = *d_;
    struct stat st {};
    if (isOpen()) {
        const uint64_t onDisk = ::fstat(d.fd, &st) == 0 ? uint64_t(st.st_size) : 0;
        return std::max(onDisk, d.filePos + d.wbuf.size());
    }
    const std::string name = d.name;
    if (name.empty() || ::stat(name.c_str(), &st) != 0)
        return 0;
    return uint64_t(st.st_size);
}

// FileErr

void FileErr::raise() const
{
    throw Exception(IString(error_));
}

bool FileErr::mode(Mode m)
{
    const bool r = File::mode(m);
    if (lastCallFailed())
        raise();
    return r;
}

uint64_t FileErr::read(char* buffer, uint64_t size, uint64_t hint)
{
    const uint64_t r = File::read(buffer, size, hint);
    if (lastCallFailed())
        raise();
    return r;
}

uint64_t FileErr::write(const char* data, uint64_t size)
{
    const uint64_t r = File::write(data, size);
    if (lastCallFailed())
        raise();
    return r;
}

bool FileErr::setPos(uint64_t pos)
{
    const bool r = File::setPos(pos);
    if (lastCallFailed())
        raise();
    return r;
}

bool FileErr::open(const std::string& name, Format format, OpenAction action)
{
    filename(IString(name));
    return FileErr::open(format, action);
}

bool FileErr::open(Format format, OpenAction action)
{
    const bool r = File::open(format, action);
    if (lastCallFailed())
        raise();
    return r;
}

bool FileErr::close()
{
    const bool r = File::close();
    if (lastCallFailed())
        raise();
    return r;
}

} // namespace shared
