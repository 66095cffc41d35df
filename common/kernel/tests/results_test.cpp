// Save-file compression and results files against the engine object: the compressor's reading
// of 7zr's output (canned listings and progress text), its files on disk with the real 7zr
// (the signature, a stale archive, a failed expansion that puts the file back, a program that
// cannot start), the kernel's file lists, the automatic results files of the process-time
// mode, a failed automatic export, and a refused import that leaves the model as it was.
#include "zazevavir/tests/fakeprogram.h"

#include "kernel/src/filecompressor.h"
#include "module/src/globals.h"
#include "module/src/kernelsettings.h"
#include "module/src/process.h"
#include "module/src/terminal.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/symbol.h"
#include "zazevavir/src/ruvavuvar.h"

#include "base/src/baseexception.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using kelvorxd::FileCompressor;

ENGINETEST_SETTINGS_ENVIRONMENT();

QByteArray contents(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// The tail of a 7zr listing: one member of 12345678 bytes, compressed to 1234567.
constexpr const char* oneMember =
    "Listing archive: a.sav\n\n"
    "   Date      Time    Attr         Size   Compressed  Name\n"
    "------------------- ----- ------------ ------------  ------------------------\n"
    "2026-12-17 13:57:24 ....A     12345678      1234567  a.sav\n"
    "------------------- ----- ------------ ------------  ------------------------\n"
    "2026-12-17 13:57:24           12345678      1234567  1 files\n";

constexpr const char* twoMembers =
    "2026-12-17 13:57:24 ....A          100           50  a.sav\n"
    "2026-12-17 13:57:24 ....A          200           60  b.sav\n"
    "------------------- ----- ------------ ------------  ------------------------\n"
    "2026-12-17 13:57:24                300          110  2 files\n";

TEST(FileCompressorOutput, SizeFromListing)
{
    EXPECT_EQ(FileCompressor::sizeFromListing(QString::fromLatin1(oneMember)), 12345678u);
    // No date column before the numbers, trailing blanks: still the whole first number.
    EXPECT_EQ(FileCompressor::sizeFromListing(QStringLiteral("x 987 65 1 files  \n")), 987u);
    for (const char* bad : {twoMembers, "", "1 files", "Everything is Ok\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(errorOf([&] { FileCompressor::sizeFromListing(QString::fromLatin1(bad)); }),
                  QStringLiteral("Error reading archive size during file decompression"));
    }
}

TEST(FileCompressorOutput, LastPercentageAndMegabytes)
{
    const struct {
        const char* text;
        int last;
    } cases[] = {
        {"  0%\b\b\b\b    \b\b\b\b 17% 42%", 42},
        {"\n  5%", 5},
        {"Everything is Ok\n", -1},
        {"", -1},
        {"100%", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FileCompressor::lastPercentage(QString::fromLatin1(c.text)), c.last);
    }
    EXPECT_EQ(FileCompressor::megabytes(2047999), 1u);
    EXPECT_EQ(FileCompressor::megabytes(1023999), 0u);
    EXPECT_EQ(FileCompressor::megabytes(1024000), 1u);
}

class Compressor : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        if (!QFileInfo(FileCompressor::sevenza_path).isExecutable())
            GTEST_SKIP() << "no 7zr at " << FileCompressor::sevenza_path.toStdString();
    }
    void TearDown() override { FileCompressor::sevenza_path = QStringLiteral("/usr/bin/7zr"); }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    QStringList entries() const
    {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir_;
    const QByteArray payload_ = QByteArray("model data ").repeated(5000);
};

TEST_F(Compressor, IsCompressedReadsTheSignature)
{
    write(path("short"), QByteArray("7z\xBC", 3));
    write(path("text"), "model save a\n");
    write(path("sig"), QByteArray("7z\xBC\xAF", 4));
    const struct {
        const char* name;
        bool compressed;
    } cases[] = {{"missing", false}, {"short", false}, {"text", false}, {"sig", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileCompressor::isCompressed(path(c.name)), c.compressed);
    }
}

TEST_F(Compressor, CompressAndExpandKeepTheName)
{
    const QString file = path("a.sav");
    write(file, payload_);
    // A stale archive from an earlier failure is not added to.
    write(file + QStringLiteral(".7z"), "stale");
    FileCompressor c;
    std::vector<int> seen;
    c.progress.connect(nullptr, [&seen](int p) { seen.push_back(p); });
    c.compressFile(file);
    EXPECT_EQ(contents(file).left(4), QByteArray("\x37\x7A\xBC\xAF", 4));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("a.sav")});
    EXPECT_EQ(FileCompressor::decompressedSize(file.toStdString()), uint64_t(payload_.size()));
    for (int p : seen)
        EXPECT_TRUE(p >= 0 && p <= 100) << p;

    const QString copy = c.decompressFileToTempFile(file);
    EXPECT_EQ(QFileInfo(copy).fileName(), QStringLiteral("a.sav"));
    EXPECT_EQ(contents(copy), payload_);
    EXPECT_TRUE(FileCompressor::isCompressed(file));
    QDir(QFileInfo(copy).absolutePath()).removeRecursively();

    c.decompressFileInPlace(file);
    EXPECT_EQ(contents(file), payload_);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("a.sav")});
}

TEST_F(Compressor, NameStartingWithADashIsNoSwitch)
{
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    write(QStringLiteral("-y.sav"), payload_);
    FileCompressor c;
    c.compressFile(QStringLiteral("-y.sav"));
    EXPECT_TRUE(FileCompressor::isCompressed(path("-y.sav")));
    c.decompressFileInPlace(QStringLiteral("-y.sav"));
    EXPECT_EQ(contents(path("-y.sav")), payload_);
    QDir::setCurrent(old);
}

// An archive whose member has another name expands to that name: the expansion fails after the
// file was moved aside, and the compressed file is back under its own name.
TEST_F(Compressor, FailedExpansionPutsTheFileBack)
{
    write(path("a.sav"), payload_);
    FileCompressor c;
    c.compressFile(path("a.sav"));
    ASSERT_TRUE(QFile::rename(path("a.sav"), path("b.sav")));
    const QByteArray compressed = contents(path("b.sav"));
    EXPECT_EQ(errorOf([&] { c.decompressFileInPlace(path("b.sav")); }),
              QStringLiteral("Error during decompression, cannot find file."));
    EXPECT_EQ(contents(path("b.sav")), compressed);
    EXPECT_FALSE(QFileInfo::exists(path("b.sav.7z")));
}

TEST_F(Compressor, MissingProgramKeepsTheFile)
{
    write(path("a.sav"), payload_);
    FileCompressor::sevenza_path = path("no-7zr-here");
    FileCompressor c;
    EXPECT_EQ(errorOf([&] { c.compressFile(path("a.sav")); }), QStringLiteral("Error starting 7za\n"));
    EXPECT_EQ(contents(path("a.sav")), payload_);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("a.sav")});
}

// Expanding a file to read it: a changed byte in the archive is reported as damage, a missing
// program keeps its own message (the file may be whole), an intact file expands; no
// temporary folder stays.
TEST_F(Compressor, ExpansionForReadingNamesDamage)
{
    write(path("a.sav"), payload_);
    FileCompressor c;
    c.compressFile(path("a.sav"));
    const QByteArray whole = contents(path("a.sav"));
    QByteArray changed = whole;
    changed[changed.size() / 3] = char(changed[changed.size() / 3] ^ 0x20);
    const QString damaged = QStringLiteral("The file \"%1\" is damaged: its compressed archive "
                                           "fails its test.")
                                .arg(path("a.sav"));
    const struct {
        const char* what;
        QByteArray bytes;
        const char* program; // null: the real one
        QString error;
    } cases[] = {
        {"a byte changed", changed, nullptr, damaged},
        {"cut short", whole.left(whole.size() / 2), nullptr, damaged},
        {"no program", whole, "no-7zr-here", QStringLiteral("Error starting 7za\n")},
        {"intact", whole, nullptr, QString()},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        write(path("a.sav"), k.bytes);
        FileCompressor::sevenza_path =
            k.program ? path(k.program) : QStringLiteral("/usr/bin/7zr");
        QString read;
        EXPECT_EQ(errorOf([&] { read = c.expandForReading(path("a.sav")); }), k.error);
        if (k.error.isEmpty()) {
            EXPECT_EQ(contents(read), payload_);
            QDir(QFileInfo(read).absolutePath()).removeRecursively();
        }
        EXPECT_EQ(entries(), QStringList{QStringLiteral("a.sav")});
    }
}

// ---- Through the engine object ----

using enginetest::Destroy;

class Results : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        old_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        engine_.reset(new zazevavir::RuvavuVAR());
        ASSERT_FALSE(engine_->initialize(&input_, &output_))
            << output_.seen.join('\n').toStdString();
    }
    void TearDown() override
    {
        engine_.reset();
        QDir::setCurrent(old_);
    }
    QString run(const QString& line)
    {
        output_.seen.clear();
        return engine_->processCommand(
            kelvor::InputLine(line, QStringLiteral("test"), 1, true, false), QString(), false);
    }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir_;
    QString old_;
    enginetest::FakeInput input_;
    enginetest::FakeOutput output_;
    std::unique_ptr<zazevavir::RuvavuVAR, Destroy> engine_;
};

TEST_F(Results, FileListsSkipFilesAlreadyInTheirState)
{
    if (!QFileInfo(FileCompressor::sevenza_path).isExecutable())
        GTEST_SKIP() << "no 7zr";
    write(path("a.sav"), QByteArray("a").repeated(3000));
    write(path("b.sav"), QByteArray("b").repeated(3000));
    engine_->compressFileList({path("a.sav")});
    const QByteArray a = contents(path("a.sav"));
    std::vector<int> indices;
    engine_->compressingFileIndex.connect(nullptr, [&indices](int i) { indices.push_back(i); });
    engine_->compressFileList({path("a.sav"), path("b.sav")});
    EXPECT_EQ(indices, (std::vector<int>{0, 1}));
    EXPECT_EQ(contents(path("a.sav")), a); // announced only
    EXPECT_TRUE(engine_->fileIsCompressed(path("b.sav")));
    indices.clear();
    write(path("c.sav"), "plain");
    engine_->decompressFileList({path("c.sav"), path("b.sav")});
    EXPECT_EQ(indices, (std::vector<int>{0, 1}));
    EXPECT_EQ(contents(path("c.sav")), QByteArray("plain"));
    EXPECT_EQ(contents(path("b.sav")), QByteArray("b").repeated(3000));
    EXPECT_EQ(errorOf([&] { engine_->compressFileList({path("none.sav")}); }),
              QStringLiteral("File %1 does not exist").arg(path("none.sav")));
}

// Process time interval 0.5 set at time 0: a check at 1.7 writes one file and moves the due
// time by one interval only; each further check writes one more until it has passed 1.7.
TEST_F(Results, ProcessTimeWritesOneFilePerCheck)
{
    kelvorxd::ProcessMechanical* mech = kelvorxd::ProcessMechanical::global_;
    ASSERT_NE(mech, nullptr);
    const double base = mech->totalTime();
    ASSERT_EQ(run(QStringLiteral("model results interval mechanical 0.5")), QString());
    EXPECT_EQ(output_.seen.value(output_.seen.size() - 1),
              QStringLiteral("--- A results file will be generated every 0.5 units of mechanical "
                             "time starting with file zorv%1d0001.result.")
                  .arg(KELVOR_DIM));
    mech->addTime(1.7);
    const struct {
        const char* file;
        bool written;
    } checks[] = {{"0001", true}, {"0002", true}, {"0003", true}, {"0004", true},
                  {"0005", false}};
    for (const auto& c : checks) {
        SCOPED_TRACE(c.file);
        engine_->checkResultsInterval();
        const QString name = QStringLiteral("zorv%1d%2.result").arg(KELVOR_DIM).arg(c.file);
        EXPECT_EQ(QFileInfo::exists(path(name.toLatin1().constData())), c.written);
    }
    EXPECT_EQ(engine_->getResultsIntervalIndex(), 5u);
    (void)base;
}

// An automatic export that writes nothing (here a folder stands where the file is to go) leaves
// no recording and does not move the index on.
TEST_F(Results, FailedAutomaticExportRecordsNothing)
{
    ASSERT_EQ(run(QStringLiteral("model results interval step 1")), QString());
    // A folder where the file is to be written: the export cannot open it.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("zorv%1d0001.result").arg(KELVOR_DIM)));
    kelvorxd::Globals* globals = kelvorxd::Globals::instance();
    ASSERT_NE(globals, nullptr);
    globals->setSuperCycles(globals->superCycles() + 1);
    try {
        engine_->checkResultsInterval();
    } catch (const std::exception&) {
    }
    EXPECT_TRUE(QFileInfo(path("zorv3d0001.result")).isDir() ||
                QFileInfo(path("zorv2d0001.result")).isDir());
    EXPECT_EQ(engine_->getResultsIntervalIndex(), 1u);
    ASSERT_EQ(run(QStringLiteral("model results map m")), QString());
    const tavi::Symbol* m = tavi::Main::global_->globalRuntime()->findSymbol("m");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->value().asMap().size(), 0u);
}

// A file whose header is refused leaves the model as it was, unsaved changes included.
TEST_F(Results, RefusedImportKeepsTheModelChanged)
{
    ASSERT_EQ(run(QStringLiteral("@x = 5")), QString());
    ASSERT_EQ(run(QStringLiteral("model save s")), QString());
    ASSERT_EQ(run(QStringLiteral("@x = 6")), QString());
    engine_->setModelChanged();
    write(path("junk.result"), "not a results file\n");
    for (const char* file : {"junk", "s.sav"}) {
        SCOPED_TRACE(file);
        const QString error = run(QStringLiteral("model results import %1").arg(QLatin1String(file)));
        EXPECT_TRUE(error.startsWith(
            QStringLiteral("Restore error:  This file is probably not a valid save file.")))
            << error.toStdString();
        EXPECT_TRUE(engine_->modelChanged());
        const tavi::Symbol* x = tavi::Main::global_->globalRuntime()->findSymbol("x");
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->value().toDouble(), 6.0);
    }
}

// An automatic save is not the user's: the model keeps its save-file name and its unsaved
// changes, and the program is told of no saved state.
TEST_F(Results, AutomaticSaveLeavesTheUsersSaveAlone)
{
    ASSERT_EQ(run(QStringLiteral("model save s")), QString());
    const QString saved = engine_->getSaveFileName();
    ASSERT_EQ(saved, path("s.sav"));
    int announced = 0;
    engine_->saveModelState.connect(nullptr, [&announced](const QString&) { ++announced; });
    engine_->saveModelStateSignal.connect(nullptr, [&announced](const QString&) { ++announced; });
    ASSERT_EQ(run(QStringLiteral("program automatic-model-save active on interval 1e-12")),
              QString());
    engine_->setModelChanged();
    ASSERT_EQ(run(QStringLiteral("model cycle 1")), QString());
    const QString automatic = dir_.filePath(QStringLiteral("zorv%1d_auto_1.sav").arg(KELVOR_DIM));
    EXPECT_TRUE(QFileInfo::exists(automatic));
    EXPECT_TRUE(output_.seen.contains(
        QStringLiteral("--- Model state automatically saved to file %1.").arg(automatic)))
        << output_.seen.join('\n').toStdString();
    EXPECT_EQ(engine_->getSaveFileName(), saved);
    EXPECT_TRUE(engine_->modelChanged());
    EXPECT_EQ(announced, 0);
}

// A text export of a read-only state is refused before anything is written.
TEST_F(Results, ReadOnlyStateRefusesATextExport)
{
    kelvorxd::Settings* settings = kelvorxd::Settings::instance();
    ASSERT_NE(settings, nullptr);
    settings->setReadOnly(true);
    EXPECT_TRUE(run(QStringLiteral("model results export a text"))
                    .startsWith(QStringLiteral("Cannot export a read only state in text mode.")));
    EXPECT_FALSE(QFileInfo::exists(path("a.result")));
    EXPECT_EQ(run(QStringLiteral("model results export a")), QString());
    EXPECT_TRUE(QFileInfo::exists(path("a.result")));
    settings->setReadOnly(false);
}

} // namespace
