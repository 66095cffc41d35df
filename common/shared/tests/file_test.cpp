// Files: round trips, failures that name the file, positions across the buffers, and the
// temporary mode that never leaves a target half-written.
#include "shared/src/file.h"

#include "base/src/baseexception.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <stdexcept>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using shared::File;
using shared::FileErr;
using shared::FileRead;
using shared::FileReadErr;
using shared::FileWrite;
using shared::FileWriteErr;
using shared::IFile;
using shared::IStream;

namespace {

class FileTest : public ::testing::Test {
protected:
    std::string path(const char* name) const { return (dir_.path() + "/" + name).toStdString(); }
    static std::string contents(const std::string& name)
    {
        QFile f(QString::fromStdString(name));
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        return f.readAll().toStdString();
    }
    static void put(const std::string& name, const std::string& bytes)
    {
        QFile f(QString::fromStdString(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    // The entries of the folder other than the given file: temporary files left behind.
    QStringList others(const char* name) const
    {
        QStringList l =
            QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        l.removeAll(name);
        return l;
    }
    QTemporaryDir dir_;
};

// A throw from the middle of a listing of bytes.
struct Interrupted {};

std::string pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char((i * 7 + i / 251) & 0xff);
    return s;
}

} // namespace

TEST_F(FileTest, WrittenWithFileWriteErrReadsBackWithFileReadErr)
{
    const std::string name = path("data.txt");
    {
        FileWriteErr out{IString(name)};
        out.openText(IFile::Truncate);
        out.writeStringEndl("first");
        out.writeString("sec\r\nond\n");
        out.writeString(std::string("bin\0ary", 7));
        EXPECT_EQ(out.size(), 22u);
        out.close();
    }
    FileReadErr in{IString(name)};
    EXPECT_FALSE(in.isOpen());
    in.open();
    EXPECT_EQ(in.size(), 22u);
    EXPECT_EQ(in.readLine(), "first\n");
    EXPECT_EQ(in.readLine(), "sec\r\n");
    EXPECT_EQ(in.getPos(), 11u);
    EXPECT_EQ(in.readAllLines(), (StringList{"ond", std::string("bin\0ary", 7)}));
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(in.readLine(), "");
    in.close();
    EXPECT_FALSE(in.isOpen());
    // Reopened, it starts again.
    in.open();
    EXPECT_EQ(in.readString(5), "first");
}

TEST_F(FileTest, FailuresNameTheFile)
{
    const std::string missing = path("no/such/folder/x.dat");
    {
        FileRead plain{IString(missing)}; // constructing opens nothing
        EXPECT_FALSE(plain.open());
        EXPECT_NE(plain.error().find(missing), std::string::npos) << plain.error();
        EXPECT_EQ(plain.read(nullptr, 0), 0u);
    }
    {
        FileWrite plain{IString(missing)};
        EXPECT_FALSE(plain.open());
        EXPECT_NE(plain.error().find(missing), std::string::npos);
        EXPECT_EQ(plain.write("x", 1), 0u);
        EXPECT_NE(plain.error().find("not open"), std::string::npos);
    }
    const auto raisesNaming = [](auto&& f, const std::string& name) {
        try {
            f();
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
            return;
        }
        ADD_FAILURE() << "no exception for " << name;
    };
    raisesNaming([&] { FileReadErr(IString(missing)).open(); }, missing);
    raisesNaming([&] { FileWriteErr(IString(missing)).open(); }, missing);
    raisesNaming([&] { FileWriteErr(IString(dir_.path().toStdString())).open(); },
                 dir_.path().toStdString());
    // A device that is always full: a large write fails at once, a small one when flushed.
    raisesNaming(
        [] {
            FileWriteErr f("/dev/full");
            f.open();
            const std::string big = pattern(200000);
            f.write(big.data(), big.size());
        },
        "/dev/full");
    raisesNaming(
        [] {
            FileWriteErr f("/dev/full");
            f.open();
            f.write("abc", 3);
            f.close();
        },
        "/dev/full");
    {
        FileWrite f("/dev/full");
        ASSERT_TRUE(f.open());
        EXPECT_EQ(f.write("abc", 3), 3u); // buffered
        EXPECT_FALSE(f.close());
        EXPECT_NE(f.error().find("/dev/full"), std::string::npos);
    }
    const std::string existing = path("exists");
    put(existing, "old");
    raisesNaming([&] { FileWriteErr(IString(existing)).open(IFile::Binary, IFile::NewOnly); },
                 existing);
    EXPECT_EQ(contents(existing), "old");
    EXPECT_THROW(File(static_cast<const char*>(nullptr), IStream::Read), std::logic_error);
}

// FIFOs and devices, named directly or through a link: reading and temporary writing refuse
// them before any open (an open of the FIFO would wait for a writer; the alarm ends a test
// that hangs), and a temporary write leaves the node and the link as they were. Folders and
// missing paths are no such files: their own errors stay.
TEST_F(FileTest, SpecialFilesAreRefusedBeforeAnyOpen)
{
    const std::string fifo = path("fifo.sav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string fifoLink = path("fifolink.sav");
    const std::string zeroLink = path("zero.sav");
    ASSERT_EQ(::symlink(fifo.c_str(), fifoLink.c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", zeroLink.c_str()), 0);
    ::alarm(20);
    enum How { Read, Replace, Append };
    for (const std::string& name : {fifo, fifoLink, zeroLink, std::string("/dev/zero")}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(shared::isSpecialFile(name));
        for (How how : {Read, Replace, Append}) {
            SCOPED_TRACE(int(how));
            File f(IString(name), how == Read ? IStream::Read : IStream::Write);
            f.setTemporary(how != Read);
            EXPECT_FALSE(f.open(IFile::Binary, how == Append ? IFile::Append : IFile::Truncate));
            EXPECT_EQ(f.error(), "File \"" + name + "\" is not a regular file.");
            EXPECT_FALSE(f.isOpen());
        }
        try {
            shared::requireRegularFile(name, "Table file");
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), "Table file \"" + name + "\" is not a regular file.");
        }
    }
    ::alarm(0);
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat(fifoLink.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(others("fifo.sav"), (QStringList{"fifolink.sav", "zero.sav"}));
    for (const std::string& name : {dir_.path().toStdString(), path("missing"), zeroLink + "x"}) {
        EXPECT_FALSE(shared::isSpecialFile(name)) << name;
        EXPECT_NO_THROW(shared::requireRegularFile(name)) << name;
    }
}

TEST_F(FileTest, ModeAndActions)
{
    const std::string name = path("m.txt");
    put(name, "abc");
    {
        // mode(Write) turns a reading file into a writing one before it is opened.
        FileReadErr f{IString(name)};
        EXPECT_TRUE(f.mode(IStream::Write));
        f.open(IFile::Text, IFile::Append);
        f.write("def", 3);
        EXPECT_THROW(f.mode(IStream::Read), Exception);
        EXPECT_TRUE(f.mode(IStream::Write));
    }
    EXPECT_EQ(contents(name), "abcdef");
    {
        FileWrite f{IString(name)};
        ASSERT_TRUE(f.open()); // Write without an action truncates
        f.write("x", 1);
    }
    EXPECT_EQ(contents(name), "x");
    {
        File f(IString(name), IStream::Both);
        ASSERT_TRUE(f.open()); // Both without an action keeps the contents
        EXPECT_EQ(f.readAll(), "x");
        f.write("yz", 2);
    }
    EXPECT_EQ(contents(name), "xyz");
    {
        FileRead f{IString(name)};
        ASSERT_TRUE(f.open());
        EXPECT_EQ(f.write("q", 1), 0u);
        EXPECT_NE(f.error().find("not open for writing"), std::string::npos);
    }
}

// Reading ahead into the buffer, then writing, must write at the position the caller reached;
// positions must agree across many small and large transfers.
TEST_F(FileTest, PositionsAcrossBuffers)
{
    const std::string name = path("big.bin");
    const std::string data = pattern(300000);
    {
        FileWriteErr f{IString(name)};
        f.open();
        f.write(data.data(), 1000);
        for (size_t i = 1000; i < 2000; ++i)
            f.write(data.data() + i, 1);
        f.write(data.data() + 2000, data.size() - 2000);
        EXPECT_EQ(f.getPos(), data.size());
    }
    EXPECT_EQ(contents(name), data);
    {
        File f(IString(name), IStream::Both);
        ASSERT_TRUE(f.open());
        EXPECT_EQ(f.readString(10), data.substr(0, 10));
        EXPECT_EQ(f.getPos(), 10u);
        EXPECT_EQ(f.write("#####", 5), 5u);
        EXPECT_EQ(f.getPos(), 15u);
        EXPECT_EQ(f.readString(5), data.substr(15, 5));
        EXPECT_TRUE(f.setPos(100000));
        EXPECT_EQ(f.readString(70000), data.substr(100000, 70000));
        EXPECT_FALSE(f.setPos(data.size() + 1));
        EXPECT_TRUE(f.setPos(data.size()));
        EXPECT_TRUE(f.atEnd());
    }
    std::string expected = data;
    expected.replace(10, 5, "#####");
    EXPECT_EQ(contents(name), expected);
}

TEST_F(FileTest, TemporaryModeReplacesOnlyAfterACompleteWrite)
{
    const std::string name = path("model.sav");
    put(name, "previous good save");
    ::chmod(name.c_str(), 0640);
    {
        FileWriteErr f{IString(name)};
        f.setTemporary(true);
        f.open();
        f.writeString("new save, complete");
        EXPECT_EQ(contents(name), "previous good save"); // untouched until the close
        f.close();
    }
    EXPECT_EQ(contents(name), "new save, complete");
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_TRUE(others("model.sav").isEmpty()) << others("model.sav").join(",").toStdString();

    // An exception in the middle of the write leaves the previous file as it was.
    try {
        FileWriteErr f{IString(name)};
        f.setTemporary(true);
        f.open();
        const std::string big = pattern(500000);
        f.write(big.data(), big.size());
        throw Interrupted{};
    } catch (const Interrupted&) {
    }
    EXPECT_EQ(contents(name), "new save, complete");
    EXPECT_TRUE(others("model.sav").isEmpty());

    // Append starts from the current contents; only close() commits.
    {
        FileWrite f{IString(name)};
        f.setTemporary(true);
        ASSERT_TRUE(f.open(IFile::Text, IFile::Append));
        f.writeString(" + more");
        EXPECT_TRUE(f.close());
    }
    EXPECT_EQ(contents(name), "new save, complete + more");

    // A new file in temporary mode appears only at the end; NewOnly refuses an existing one.
    const std::string fresh = path("fresh.txt");
    {
        FileWriteErr f{IString(fresh)};
        f.setTemporary(true);
        f.open(IFile::Text, IFile::NewOnly);
        f.writeString("hi");
        EXPECT_EQ(contents(fresh), "<missing>");
        f.close();
    }
    EXPECT_EQ(contents(fresh), "hi");
    FileWriteErr again{IString(fresh)};
    again.setTemporary(true);
    EXPECT_THROW(again.open(IFile::Text, IFile::NewOnly), Exception);
    EXPECT_EQ(contents(fresh), "hi");
}

// Replacing a large file lets go of the previous one after the close returns: the target holds
// the new bytes at once, a descriptor opened on the old file before still reads the old bytes,
// every descriptor let go is closed soon after, and a FIFO put at the target meanwhile (the
// alarm ends a test that hangs) is replaced without waiting for a writer.
TEST_F(FileTest, ReplacingALargeFileLetsThePreviousOneGo)
{
    const auto descriptors = [] {
        return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
    };
    const std::string name = path("model.sav");
    const auto save = [&](char fill) {
        FileWriteErr f{IString(name)};
        f.setTemporary(true);
        f.open();
        const std::string bytes(size_t(5) << 20, fill);
        f.write(bytes.data(), bytes.size());
        f.close();
    };
    put(name, std::string(size_t(5) << 20, 'a'));
    const qsizetype before = descriptors();
    const int reader = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    for (char fill : {'b', 'c', 'd'}) {
        save(fill);
        const std::string now = contents(name);
        EXPECT_EQ(now.size(), size_t(5) << 20);
        EXPECT_EQ(now.find_first_not_of(fill), std::string::npos) << fill;
    }
    char first = 0;
    EXPECT_EQ(::pread(reader, &first, 1, 0), 1);
    EXPECT_EQ(first, 'a');
    ::close(reader);
    for (int wait = 0; wait < 200 && descriptors() != before; ++wait)
        ::usleep(10000);
    EXPECT_EQ(descriptors(), before);

    ::alarm(20);
    {
        FileWriteErr f{IString(name)};
        f.setTemporary(true);
        f.open();
        f.writeString("after the FIFO");
        ASSERT_EQ(::unlink(name.c_str()), 0);
        ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
        EXPECT_TRUE(f.close());
    }
    ::alarm(0);
    EXPECT_EQ(contents(name), "after the FIFO");
    EXPECT_TRUE(others("model.sav").isEmpty()) << others("model.sav").join(",").toStdString();
}

// A save command that catches its own error and returns leaves the file open with no exception
// passing: the destructor must not commit what was written so far over the good save.
TEST_F(FileTest, TemporaryFileDestroyedWithoutCloseKeepsThePreviousSave)
{
    const std::string name = path("model.sav");
    const std::string good = pattern(300000);
    put(name, good);
    const auto failingSave = [&](IFile::OpenAction action) {
        FileWriteErr f{IString(name)};
        f.setTemporary(true);
        f.open(IFile::Binary, action);
        try {
            const std::string part = pattern(200000);
            f.write(part.data(), part.size());
            throw Interrupted{};
        } catch (const Interrupted&) {
            return; // the error is reported and the command returns; f is destroyed open
        }
    };
    for (IFile::OpenAction action : {IFile::Truncate, IFile::Append, IFile::NotSpecified}) {
        failingSave(action);
        EXPECT_EQ(contents(name), good) << "open action " << int(action);
        EXPECT_TRUE(others("model.sav").isEmpty()) << others("model.sav").join(",").toStdString();
    }
    // A plain (non-temporary) file still keeps what was written when it is destroyed open.
    {
        FileWrite f{IString(name)};
        ASSERT_TRUE(f.open());
        f.writeString("direct");
    }
    EXPECT_EQ(contents(name), "direct");
}
