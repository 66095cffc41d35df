// Model save files against the engine object: the disk-space check over its measures, the
// restore point's answers, the file-level save when writing fails part way (the previous file
// stays byte for byte, no temporary file is left), the shut-down path of a body without its
// "Kernel" object, the notice that leaves the file name alone, and damaged copies of a save.
#include "zazevavir/tests/fakeprogram.h"

#include "kernel/src/kernelsave.h"
#include "module/src/archiveheader.h"
#include "module/src/terminal.h"
#include "system/include/system.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/symbol.h"
#include "tavi/src/taviarchive.h"
#include "zazevavir/src/ruvavuvar.h"

#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"
#include "shared/src/stream.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

ENGINETEST_SETTINGS_ENVIRONMENT();

constexpr uint64_t allBits = std::numeric_limits<uint64_t>::max();

// Answers prompts from a queue (the cancel answer when it is empty) and keeps their texts.
class PromptInput : public enginetest::FakeInput {
public:
    uint32_t prompt(const QString& text, const QString&, const QString&, uint32_t,
                    uint32_t cancel) override
    {
        prompts << text;
        if (answers.empty())
            return cancel;
        const uint32_t a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<uint32_t> answers;
    QStringList prompts;
};

// The engine with its disk-space measures stood for: free space answered from a queue (its
// last entry kept), the process's memory, and the measured size of a save counted.
class SaveEngine : public zazevavir::RuvavuVAR {
public:
    using Kernel::checkDiskSpace;
    uint64_t freeDiskSpace(const QString&) const override
    {
        ++freeCalls;
        if (frees.size() > 1) {
            const uint64_t f = frees.front();
            frees.pop_front();
            return f;
        }
        return frees.empty() ? 0 : frees.front();
    }
    uint64_t processMemory() const override { return memory; }
    uint64_t getSaveFileSize(bool text) const override
    {
        ++measured;
        return required ? required : RuvavuVAR::getSaveFileSize(text);
    }
    uint64_t getResultsFileSize(bool text) const override
    {
        ++measured;
        return required ? required : RuvavuVAR::getResultsFileSize(text);
    }

    kelvorxd::ArchiveHeader saveFileHeader(bool text, bool readOnly) const override
    {
        kelvorxd::ArchiveHeader header = RuvavuVAR::saveFileHeader(text, readOnly);
        if (fixedTime)
            header.setCreationTime(0);
        return header;
    }

    // With the fixed time, the state lines leave out the working folder.
    QStringList stateInfoLines() override
    {
        QStringList lines = RuvavuVAR::stateInfoLines();
        if (fixedTime)
            lines.erase(std::remove_if(
                            lines.begin(), lines.end(),
                            [](const QString& l) { return l.startsWith("directory: "); }),
                        lines.end());
        return lines;
    }

    bool fixedTime = false;
    mutable std::deque<uint64_t> frees;
    uint64_t memory = 1000;
    uint64_t required = 0; // 0: measure the real save
    mutable int measured = 0;
    mutable int freeCalls = 0;
};

using enginetest::Destroy;

class KernelSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        engine_.reset(new SaveEngine());
        ASSERT_FALSE(engine_->initialize(&input_, &output_)) << output_.seen.join('\n').toStdString();
        // Plenty of space unless a test says otherwise.
        engine_->frees = {allBits / 4};
        engine_->memory = 1000;
    }
    void TearDown() override { engine_.reset(); }

    kelvorxd::Terminal& term() { return *engine_->getTerminal(); }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    // A script value, so that the save holds more than the empty model.
    void setValue(const char* name, double value)
    {
        tavi::GlobalRuntime* g = tavi::Main::global_->globalRuntime();
        tavi::Symbol* s = g->findSymbol(name);
        if (!s)
            s = g->createSymbol(name, {});
        s->value().setDouble(value);
    }
    double value(const char* name) const
    {
        const tavi::Symbol* s = tavi::Main::global_->globalRuntime()->findSymbol(name);
        return s ? s->value().toDouble() : -1.0;
    }
    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A text save of the model with its times fixed equals the kept file golden byte for
    // byte; KELVOR_REGENERATE=1 rewrites the file instead (review the difference before
    // committing it).
    void expectTextSaveMatches(const QString& golden)
    {
        engine_->setTimeProcessing(0);
        engine_->fixedTime = true;
        shared::StreamBuffer saved;
        engine_->save(saved, false, true);
        if (qEnvironmentVariableIsSet("KELVOR_REGENERATE")) {
            QFile out(golden);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(saved.toByteArray());
        }
        EXPECT_EQ(saved.toByteArray(), contents(golden));
    }

    QTemporaryDir dir_;
    PromptInput input_;
    enginetest::FakeOutput output_;
    std::unique_ptr<SaveEngine, Destroy> engine_;
};

// The disk-space check: which measures it takes and what it answers, for each situation.
TEST_F(KernelSave, DiskSpaceCheckMeasuresOnlyWhenSpaceIsShort)
{
    struct Case {
        const char* what;
        std::deque<uint64_t> frees;
        uint64_t add;
        uint64_t memory;
        uint64_t required;
        std::deque<uint32_t> answers;
        uint64_t expected; // allBits: skipped
        bool aborts;
        int measured;
        int freeCalls;
        int prompts;
    };
    const Case cases[] = {
        {"free and the replaced file above memory: 60 % of memory", {600}, 500, 1000, 5000, {},
         600, false, 0, 1, 0},
        {"even for a tiny model", {1001}, 0, 1000, 1, {}, 600, false, 0, 1, 0},
        {"free equal to memory measures", {500}, 500, 1000, 800, {}, 800, false, 1, 1, 0},
        {"required equal to available passes", {900}, 0, 1000, 900, {}, 900, false, 1, 1, 0},
        {"retry measures free space again, not the file", {100, 600}, 0, 1000, 500, {1}, 500,
         false, 1, 2, 1},
        {"retry until there is room", {100, 200, 700}, 0, 1000, 500, {1, 1}, 500, false, 1, 3,
         2},
        {"skip", {100}, 50, 1000, 500, {3}, allBits, false, 1, 1, 1},
        {"abort", {100}, 50, 1000, 500, {2}, 0, true, 1, 1, 1},
    };
    const QDir folder(dir_.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine_->frees = c.frees;
        engine_->memory = c.memory;
        engine_->required = c.required;
        engine_->measured = 0;
        engine_->freeCalls = 0;
        input_.answers = c.answers;
        input_.prompts.clear();
        const QString message =
            QStringLiteral("Insufficient disk space (%1 required, %2 available) on system "
                           "hosting dir %3.")
                .arg(kelvor::toBytes(c.required), kelvor::toBytes(c.frees.front() + c.add),
                     folder.absolutePath());
        if (c.aborts) {
            try {
                engine_->checkDiskSpace(folder, false, c.add, false, term());
                ADD_FAILURE() << "no exception";
            } catch (const Exception& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), message);
            }
        } else {
            EXPECT_EQ(engine_->checkDiskSpace(folder, false, c.add, false, term()), c.expected);
        }
        EXPECT_EQ(engine_->measured, c.measured);
        EXPECT_EQ(engine_->freeCalls, c.freeCalls);
        ASSERT_EQ(input_.prompts.size(), c.prompts);
        if (c.prompts > 0) {
            EXPECT_EQ(input_.prompts.front(), message);
        }
    }
}

// "Skip" at the disk-space question writes nothing and says so, for a model save and a results
// export. The space asked for is the whole new file beside the old one, which stays until the
// new one replaces it: a large old file does not count as free space.
TEST_F(KernelSave, SkippedSaveWritesNothingAndSaysSo)
{
    struct Case {
        const char* what;
        int oldSize; // -1: no file
        bool results;
        const char* said;
    };
    const Case cases[] = {
        {"a new save", -1, false, "--- Model not saved to file %1."},
        {"over a save of ten times the size", 1000, false, "--- Model not saved to file %1."},
        {"a new results file", -1, true, "--- Results file not exported to file %1."},
        {"over a results file of ten times the size", 1000, true,
         "--- Results file not exported to file %1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = path("skipped.sav");
        QFile::remove(target);
        const QByteArray old(c.oldSize < 0 ? 0 : c.oldSize, 'o');
        if (c.oldSize >= 0) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        engine_->frees = {10};
        engine_->memory = 50;
        engine_->required = 100;
        input_.answers = {3};
        input_.prompts.clear();
        output_.seen.clear();
        if (c.results)
            EXPECT_FALSE(engine_->resultExport(term(), target.toStdString(), false, false));
        else
            engine_->save(term(), target.toStdString(), kelvorxd::KernelBase::Quiet, false, false,
                          false);
        EXPECT_EQ(QFile::exists(target), c.oldSize >= 0);
        EXPECT_EQ(contents(target), old);
        EXPECT_EQ(input_.prompts,
                  QStringList{QStringLiteral("Insufficient disk space (%1 required, %2 available) "
                                             "on system hosting dir %3.")
                                  .arg(kelvor::toBytes(100), kelvor::toBytes(10), dir_.path())});
        EXPECT_EQ(output_.seen, QStringList{QString::fromLatin1(c.said).arg(target)});
    }
}

// A save removes the hidden temporary files that saves of the same target left when their
// process was killed; those of live processes and of other targets stay.
TEST_F(KernelSave, SaveRemovesStaleTemporariesOfItsTarget)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const QString dead = QString::number(child);
    const QString live = QString::number(getppid());
    const QStringList stale{".model.sav." + dead + "-0-0000abcd.tmp",
                            ".model.sav." + dead + "-7-12345678.tmp"};
    const QStringList kept{".model.sav." + live + "-0-0000abcd.tmp",
                           ".other.sav." + dead + "-0-0000abcd.tmp",
                           ".model.sav.x" + dead + "-0-0000abcd.tmp"};
    for (const QString& name : stale + kept) {
        QFile f(path(name.toLatin1().constData()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left by a killed save");
    }
    engine_->save(term(), path("model.sav").toStdString(), kelvorxd::KernelBase::Quiet, false,
                  false, false);
    QStringList expected = kept;
    expected << QStringLiteral("model.sav");
    expected.sort();
    QStringList found = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
    found.sort();
    EXPECT_EQ(found, expected);
}

TEST_F(KernelSave, RestorePointAnswersForTheFirstFileThatChanged)
{
    const QString a = path("a.sav");
    const QString b = path("b.dat");
    enum Change { None, Grow, Delete };
    struct Case {
        const char* what;
        Change changeA;
        Change changeB;
        QString expected;
    };
    const Case cases[] = {
        {"unchanged", None, None, QString()},
        {"a data file grew", None, Grow,
         QStringLiteral("File %1 has changed since save state created.").arg(b)},
        {"the save file went", Delete, None, QStringLiteral("File %1 no longer exists.").arg(a)},
        {"the first file counts", Delete, Grow,
         QStringLiteral("File %1 no longer exists.").arg(a)},
    };
    auto write = [](const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    auto apply = [&](const QString& file, Change change) {
        if (change == Grow)
            write(file, "changed contents");
        else if (change == Delete)
            QFile::remove(file);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(a, "save");
        write(b, "data");
        const kelvorxd::SaveFileRestoreObject point(QStringLiteral("model restore \"a.sav\""),
                                                    {QFileInfo(a), QFileInfo(b)});
        apply(a, c.changeA);
        apply(b, c.changeB);
        EXPECT_EQ(point.isValid(), c.expected);
        EXPECT_EQ(point.getCommand(), QStringLiteral("model restore \"a.sav\""));
    }
}

TEST_F(KernelSave, HiddenSaveAndRestoreLeaveTheFileNameAlone)
{
    setValue("v", 1.5);
    const std::string first = path("first.sav").toStdString();
    const std::string second = path("second.sav").toStdString();
    engine_->save(term(), first, kelvorxd::KernelBase::Quiet, false, false, false);
    EXPECT_EQ(engine_->getSaveFileName(), path("first.sav"));
    engine_->save(term(), second, kelvorxd::KernelBase::Hidden, false, false, false);
    EXPECT_TRUE(QFile::exists(path("second.sav")));
    engine_->restore(term(), second, kelvorxd::KernelBase::Hidden);
    EXPECT_EQ(engine_->getSaveFileName(), path("first.sav"));
    EXPECT_EQ(value("v"), 1.5);
}

// A save whose writing fails after N bytes (the file-size limit of the process) leaves the
// previous save as it was and no other file in the folder, for every N up to the whole file.
TEST_F(KernelSave, FailedSaveKeepsThePreviousFile)
{
    setValue("v", 2.0);
    const QString target = path("model.sav");
    engine_->save(term(), target.toStdString(), kelvorxd::KernelBase::Quiet, false, true, false);
    const QByteArray before = contents(target);
    ASSERT_GT(before.size(), 100);
    setValue("v", 3.0);
    // The new save is larger, so every limit below its size fails it.
    for (int i = 0; i < 200; ++i)
        setValue(QByteArray("w").append(QByteArray::number(i)).constData(), double(i));

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    int failures = 0;
    for (rlim_t n = 1; n < rlim_t(before.size()); n = n < 64 ? n + 1 : n * 3 / 2) {
        SCOPED_TRACE(n);
        rlimit lim = old;
        lim.rlim_cur = n;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
        bool failed = false;
        try {
            engine_->save(term(), target.toStdString(), kelvorxd::KernelBase::Quiet, false, true,
                          false);
        } catch (const Exception&) {
            failed = true;
        }
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_TRUE(failed);
        failures += failed;
        EXPECT_EQ(contents(target), before);
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"model.sav"});
    }
    EXPECT_GT(failures, 60);
    std::signal(SIGXFSZ, SIG_DFL);
}

// A body that does not begin with the "Kernel" object: in automatic-test mode an Exception,
// otherwise a prompt notice and the quit that shuts the program down; the model is reset.
TEST_F(KernelSave, BodyWithoutKernelObjectTakesTheShutDownPath)
{
    shared::StreamBuffer bytes;
    {
        kelvor::Archive2 a(bytes, kelvor::Archive2::State::Save, kelvor::Archive2::Text,
                           kelvor::Archive2::Save);
        a.setSaveFormat(kelvor::Archive2::BytePack);
        a.init();
        kelvor::GenericSaveFileHeader::saveHeader(a, kelvorxd::ArchiveHeader("SAVE", true, false));
        engine_->kelvor::KernelInput::save(a);
        a.save("Kernal", true);
        a.cleanup();
    }
    const QString text = QStringLiteral("'Error reading main Kernel block.' occurred during a "
                                        "restore.  Code data may be corrupted. Shutting down.");
    for (bool autoTest : {true, false}) {
        SCOPED_TRACE(autoTest);
        input_.autoTest = autoTest;
        setValue("v", 4.0);
        output_.seen.clear();
        shared::StreamBuffer in(bytes.data());
        try {
            engine_->restore(in, nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_TRUE(autoTest);
            EXPECT_EQ(QString::fromUtf8(e.what()), text);
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(autoTest);
            EXPECT_STREQ(e.what(), "quit");
            EXPECT_TRUE(output_.seen.contains(QStringLiteral("notice ") + text));
        }
        EXPECT_EQ(value("v"), -1.0); // the half-read model went
        EXPECT_TRUE(kelvor::Thing::isMapped());
    }
}

// Every truncation and many single-byte corruptions of a text save end in an error (the
// header's message, or the shut-down message in automatic-test mode), never in a crash, and a
// clean restore afterwards still works.
TEST_F(KernelSave, DamagedSavesFailCleanly)
{
    input_.autoTest = true;
    setValue("v", 5.0);
    shared::StreamBuffer saved;
    engine_->save(saved, false, true);
    const std::string good = saved.data();
    auto attempt = [&](const std::string& bytes) {
        shared::StreamBuffer in(bytes);
        try {
            engine_->restore(in, nullptr);
            return QString();
        } catch (const Exception& e) {
            return QString::fromUtf8(e.what());
        }
    };
    // Cutting only the line ends after the archive's end leaves a complete file.
    const size_t end = good.find_last_not_of("\r\n") + 1;
    for (size_t n = 0; n < end; n += (n < 200 ? 1 : 7)) {
        SCOPED_TRACE(n);
        const QString error = attempt(good.substr(0, n));
        EXPECT_TRUE(error.startsWith(QLatin1String("Restore error:")) ||
                    error.startsWith(QLatin1String("The archive is damaged: ")))
            << error.toStdString();
        // Refused before the reset: the open model stays.
        EXPECT_EQ(value("v"), 5.0);
    }
    for (size_t at = 0; at < good.size(); at += 5) {
        std::string bad = good;
        bad[at] = char(bad[at] ^ 0x5A);
        (void)attempt(bad); // any answer but a crash
    }
    EXPECT_EQ(attempt(good), QString());
    EXPECT_EQ(value("v"), 5.0);
}

// Sound files that do not end with a matching integrity check, which the check before the
// reset reads item by item: a file of format 1.0 (no check) and bytes after the check. Each
// restores its model.
TEST_F(KernelSave, FilesWithoutAnIntegrityCheckAtTheirEndStillRestore)
{
    input_.autoTest = true;
    for (const bool text : {false, true}) {
        setValue("v", 7.0);
        shared::StreamBuffer saved;
        engine_->save(saved, false, text);
        const std::string good = saved.data();
        struct Case {
            const char* name;
            std::string bytes;
        };
        std::vector<Case> cases{
            {"a byte after the check", good + (text ? "\n" : std::string(1, '\0'))}};
        if (text) {
            // Format 1.0: the check cut off and the minor version byte cleared.
            std::string old = good.substr(0, good.rfind("\nIntegrity UInt32 ")) + "\n";
            old[5] = 0;
            cases.push_back({"format 1.0", old});
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(text ? "text: " : "binary: ") + c.name);
            setValue("v", 1.0);
            shared::StreamBuffer in(c.bytes);
            std::string error;
            try {
                engine_->restore(in, nullptr);
            } catch (const std::exception& e) {
                error = e.what();
            }
            EXPECT_EQ(error, "");
            EXPECT_EQ(value("v"), 7.0);
        }
    }
}

// One random bit of a save flipped, then restored, as the user restores (not in automatic-test
// mode): every flip is refused before the model is reset (the header's message, or "is
// damaged"), none takes the shut-down path, and the open model stays. 2,000 flips of a binary
// save and 500 of a text save; the counts are printed.
TEST_F(KernelSave, FlippedBitsAreRefusedAndTheModelStays)
{
    setValue("v", 6.0);
    for (int i = 0; i < 50; ++i)
        setValue(QByteArray("w").append(QByteArray::number(i)).constData(), double(i) / 3.0);
    struct Case {
        const char* what;
        bool text;
        int flips;
    };
    const Case cases[] = {{"binary", false, 2000}, {"text", true, 500}};
    std::mt19937 random(20261219);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shared::StreamBuffer saved;
        engine_->save(saved, false, c.text);
        const std::string good = saved.data();
        int refused = 0;
        int restored = 0;
        int shutDown = 0;
        for (int i = 0; i < c.flips; ++i) {
            std::string bad = good;
            const size_t bit = std::uniform_int_distribution<size_t>(0, 8 * bad.size() - 1)(random);
            bad[bit / 8] = char(bad[bit / 8] ^ (1 << (bit % 8)));
            shared::StreamBuffer in(bad);
            try {
                engine_->restore(in, nullptr);
                ++restored;
            } catch (const Exception& e) {
                ++refused;
                const QString error = QString::fromUtf8(e.what());
                EXPECT_TRUE(error.startsWith(QLatin1String("Restore error:")) ||
                            error.startsWith(QLatin1String("The archive is damaged: ")))
                    << "bit " << bit << ": " << e.what();
            } catch (const std::runtime_error&) {
                ++shutDown;
            }
            ASSERT_EQ(value("v"), 6.0) << "bit " << bit;
        }
        std::printf("%s save of %zu bytes, %d flips: %d refused, %d restored, %d shut down\n",
                    c.what, good.size(), c.flips, refused, restored, shutDown);
        EXPECT_EQ(shutDown, 0);
        // Only a text save's final line end lies outside the integrity check.
        EXPECT_LE(restored, c.text ? c.flips / 50 : 0);
    }
}

// The text header that opens every save, its state lines in particular, damaged in ways that
// leave each byte a plausible text byte: refused as damage before the reset, never the
// shut-down path, and the open model stays.
TEST_F(KernelSave, DamagedHeaderIsRefusedAndTheModelStays)
{
    setValue("v", 6.0);
    struct Case {
        const char* name;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"indentation turned into a digit", "\n    \"model", "\n   0\"model"},
        {"opening quote turned into a letter", "\n    \"model", "\n    xmodel"},
        {"line end turned into a digit", "\"Model State\"\n", "\"Model State\"0"},
        {"array bracket turned into a parenthesis", "StateInfo [", "StateInfo ("},
        {"engine name's quote lost", "\"zorv", " zorv"},
    };
    for (const bool text : {false, true}) {
        shared::StreamBuffer saved;
        engine_->save(saved, false, text);
        const std::string good = saved.data();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(text ? "text: " : "binary: ") + c.name);
            std::string bad = good;
            const size_t at = bad.find(c.from);
            ASSERT_NE(at, std::string::npos);
            ASSERT_EQ(std::strlen(c.from), std::strlen(c.to));
            bad.replace(at, std::strlen(c.from), c.to);
            shared::StreamBuffer in(bad);
            QString error;
            try {
                engine_->restore(in, nullptr);
            } catch (const Exception& e) {
                error = QString::fromUtf8(e.what());
            } catch (const std::runtime_error& e) {
                error = QStringLiteral("shut down: ") + QString::fromUtf8(e.what());
            }
            EXPECT_TRUE(error.startsWith(QLatin1String("The archive is damaged: ")))
                << error.toStdString();
            EXPECT_EQ(value("v"), 6.0);
        }
    }
}

// A text save of a small fixed model (a number, a text, a list of an integer, a vector and a
// text) equals the file kept with the tests byte for byte, and that file restores the
// model. KELVOR_REGENERATE=1 rewrites the file (review the difference before committing it).
TEST_F(KernelSave, TextSaveOfAFixedModelMatchesTheKeptFile)
{
#if KELVOR_DIM == 3
    const QString golden = QStringLiteral(KELVOR_SAVE_GOLDEN);
    tavi::GlobalRuntime* g = tavi::Main::global_->globalRuntime();
    engine_->resetModel(true);
    g->createSymbol("x", {})->value().setDouble(1.5);
    g->createSymbol("s", {})->value().setString("text");
    tavi::List list(3);
    list.getForSet(0).setInt(1);
    list.getForSet(1).setVect3(DVect3(1, 2, 3));
    list.getForSet(2).setString("three");
    g->createSymbol("l", {})->value() = tavi::Parameter(list);
    expectTextSaveMatches(golden);
    shared::StreamBuffer in(contents(golden));
    engine_->restore(in, nullptr);
    EXPECT_EQ(value("x"), 1.5);
    const tavi::Symbol* l = g->findSymbol("l");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->value().asList()[2].asString(), IString("three"));
#else
    GTEST_SKIP() << "the kept file is the 3D engine's";
#endif
}

// Arrays and memory blocks reached through nested lists, maps and arrays, several of them
// from more than one value: a text save equals the file kept with the tests byte for byte
// (the blocks are written in the order the values reach them, depth first), and restoring
// it brings back the contents, the sharing and a memory reference's offset.
TEST_F(KernelSave, SharedBlocksInsideNestedValuesMatchTheKeptFile)
{
#if KELVOR_DIM == 3
    using tavi::ArrayIndex;
    using tavi::Parameter;
    const QString golden = QFileInfo(QStringLiteral(KELVOR_SAVE_GOLDEN))
                               .dir()
                               .filePath(QStringLiteral("sharedblocks-text.sav"));
    tavi::GlobalRuntime* g = tavi::Main::global_->globalRuntime();
    engine_->resetModel(true);
    tavi::Memory block(3);
    block.getForSet(0).setInt(10);
    block.getForSet(1).setString("m");
    block.getForSet(2).setDouble(2.5);
    tavi::Memory shifted = block;
    shifted.add(2);
    tavi::Array inner(ArrayIndex{2});
    inner.getForSet(ArrayIndex{0}).setInt(7);
    inner.getForSet(ArrayIndex{1}) = Parameter(shifted);
    tavi::Array outer(ArrayIndex{1});
    outer.getForSet(ArrayIndex{0}) = Parameter(inner);
    tavi::Array lone(ArrayIndex{1});
    lone.getForSet(ArrayIndex{0}).setString("x");
    tavi::Array two(ArrayIndex{1});
    two.getForSet(ArrayIndex{0}).setInt(8);
    tavi::Array third(ArrayIndex{1});
    third.getForSet(ArrayIndex{0}).setInt(9);
    tavi::List pair(2);
    pair.getForSet(0) = Parameter(outer);
    pair.getForSet(1) = Parameter(block);
    tavi::Map map;
    map.set(Parameter(IString("first")), Parameter(pair), true);
    map.set(Parameter(IString("second")), Parameter(inner), true);
    map.set(Parameter(IString("third")), Parameter(third), true);
    tavi::List deep(1);
    deep.getForSet(0) = Parameter(lone);
    tavi::List b(3);
    b.getForSet(0) = Parameter(deep);
    b.getForSet(1) = Parameter(shifted);
    b.getForSet(2) = Parameter(two);
    g->createSymbol("m", {})->value() = Parameter(map);
    g->createSymbol("b", {})->value() = Parameter(b);
    g->createSymbol("a", {})->value() = Parameter(inner);
    expectTextSaveMatches(golden);

    engine_->resetModel(true);
    shared::StreamBuffer in(contents(golden));
    engine_->restore(in, nullptr);
    const tavi::Symbol* m = g->findSymbol("m");
    const tavi::Symbol* bs = g->findSymbol("b");
    const tavi::Symbol* as = g->findSymbol("a");
    ASSERT_TRUE(m && bs && as);
    const Parameter* first = m->value().asMap().find(Parameter(IString("first")));
    const Parameter* second = m->value().asMap().find(Parameter(IString("second")));
    ASSERT_TRUE(first && second);
    const tavi::Array& outerBack = first->asList()[0].asArray();
    const tavi::Array& innerBack = outerBack.get(ArrayIndex{0}).asArray();
    EXPECT_EQ(innerBack.d.data(), second->asArray().d.data());
    EXPECT_EQ(innerBack.d.data(), as->value().asArray().d.data());
    EXPECT_EQ(innerBack.get(ArrayIndex{0}).asInt(), 7);
    const tavi::Memory& blockBack = first->asList()[1].asMemory();
    const tavi::Memory& shiftedBack = innerBack.get(ArrayIndex{1}).asMemory();
    EXPECT_EQ(blockBack.offset(), 0u);
    EXPECT_EQ(shiftedBack.offset(), 2u);
    EXPECT_EQ(shiftedBack.d.data(), blockBack.d.data());
    EXPECT_EQ(bs->value().asList()[1].asMemory().d.data(), blockBack.d.data());
    EXPECT_EQ(bs->value().asList()[1].asMemory().offset(), 2u);
    EXPECT_EQ(blockBack.entry(2).asDouble(), 2.5);
    EXPECT_EQ(blockBack.entry(1).asString(), IString("m"));
    EXPECT_EQ(bs->value().asList()[0].asList()[0].asArray().get(ArrayIndex{0}).asString(),
              IString("x"));
    EXPECT_EQ(bs->value().asList()[2].asArray().get(ArrayIndex{0}).asInt(), 8);
    ASSERT_EQ(m->value().asMap().size(), 3u);
    EXPECT_EQ(m->value().asMap().valueAt(2).asArray().get(ArrayIndex{0}).asInt(), 9);
#else
    GTEST_SKIP() << "the kept file is the 3D engine's";
#endif
}

// Lists of a few hundred elements that hold arrays, a memory block, a map and further long
// lists among their numbers and texts, one of them held by two symbols: a text save equals the
// file kept with the tests byte for byte (the blocks in the order the values reach them), a
// binary save, the kept file and an older text save of the model (each element of a long
// array of numbers on a line of its own) restore the same values and sharing, and a value
// that cannot be saved deep in a long list stops the save.
// The arrays' identities count on from those the tests before it made (all run in one program).
TEST_F(KernelSave, LongListsAndTheirSharedBlocksMatchTheKeptFile)
{
#if KELVOR_DIM == 3
    using tavi::ArrayIndex;
    using tavi::Parameter;
    const QString golden = QFileInfo(QStringLiteral(KELVOR_SAVE_GOLDEN))
                               .dir()
                               .filePath(QStringLiteral("longlists-text.sav"));
    tavi::GlobalRuntime* g = tavi::Main::global_->globalRuntime();
    engine_->resetModel(true);
    auto array = [](std::int64_t v) {
        tavi::Array a(ArrayIndex{1});
        a.getForSet(ArrayIndex{0}).setInt(v);
        return a;
    };
    // Element i of a long list: an integer, a double or a text by turns.
    auto fill = [](tavi::List& l, int count, int seed) {
        for (int i = 0; i < count; ++i) {
            if (i % 3 == 0)
                l.getForSet(i).setInt(seed + i);
            else if (i % 3 == 1)
                l.getForSet(i).setDouble(seed + i * 0.5);
            else
                l.getForSet(i).setString(IString("t" + std::to_string(seed + i)));
        }
    };
    const tavi::Array a = array(1), b = array(2), c = array(3), d = array(4);
    tavi::Memory m(2);
    m.getForSet(0).setInt(5);
    m.getForSet(1) = Parameter(d);
    tavi::List inner(300);
    fill(inner, 300, 1000);
    inner.getForSet(150) = Parameter(m);
    inner.getForSet(151) = Parameter(a);
    tavi::List small(1);
    small.getForSet(0) = Parameter(a);
    tavi::Map map;
    map.set(Parameter(IString("k")), Parameter(c), true);
    tavi::List big(300);
    fill(big, 300, 0);
    big.getForSet(10) = Parameter(small);
    big.getForSet(100) = Parameter(b);
    big.getForSet(200) = Parameter(inner);
    big.getForSet(250) = Parameter(map);
    g->createSymbol("big", {})->value() = Parameter(big);
    g->createSymbol("again", {})->value() = Parameter(big);
    g->createSymbol("first", {})->value() = Parameter(d);
    expectTextSaveMatches(golden);

    // The model restored from bytes: the same values and sharing.
    const auto expectRestored = [&](const QByteArray& bytes) {
        engine_->resetModel(true);
        shared::StreamBuffer in(bytes);
        engine_->restore(in, nullptr);
        const tavi::Symbol* bigBack = g->findSymbol("big");
        const tavi::Symbol* againBack = g->findSymbol("again");
        const tavi::Symbol* firstBack = g->findSymbol("first");
        ASSERT_TRUE(bigBack && againBack && firstBack);
        const tavi::List& l = bigBack->value().asList();
        ASSERT_EQ(l.size(), 300u);
        EXPECT_EQ(l[0].asInt(), 0);
        EXPECT_EQ(l[298].asDouble(), 149.0);
        EXPECT_EQ(l[299].asString(), IString("t299"));
        EXPECT_EQ(l[100].asArray().get(ArrayIndex{0}).asInt(), 2);
        const tavi::List& innerBack = l[200].asList();
        ASSERT_EQ(innerBack.size(), 300u);
        EXPECT_EQ(innerBack[298].asDouble(), 1149.0);
        EXPECT_EQ(innerBack[151].asArray().d.data(), l[10].asList()[0].asArray().d.data());
        EXPECT_EQ(innerBack[150].asMemory().entry(1).asArray().d.data(),
                  firstBack->value().asArray().d.data());
        EXPECT_EQ(
            l[250].asMap().find(Parameter(IString("k")))->asArray().get(ArrayIndex{0}).asInt(), 3);
        EXPECT_EQ(againBack->value().asList()[100].asArray().d.data(), l[100].asArray().d.data());
        // Every element that fill() made, in its place (the others hold the blocks above).
        for (const tavi::List* list : {&l, &innerBack}) {
            const int seed = list == &l ? 0 : 1000;
            int filled = 0;
            for (int i = 0; i < 300; ++i) {
                const Parameter& e = (*list)[i];
                if (e.type() == tavi::ParameterType::Int) {
                    EXPECT_EQ(e.asInt(), seed + i) << i;
                    EXPECT_EQ(i % 3, 0) << i;
                } else if (e.type() == tavi::ParameterType::Double) {
                    EXPECT_EQ(e.asDouble(), seed + i * 0.5) << i;
                    EXPECT_EQ(i % 3, 1) << i;
                } else if (e.type() == tavi::ParameterType::String) {
                    EXPECT_EQ(e.asString(), IString("t" + std::to_string(seed + i))) << i;
                    EXPECT_EQ(i % 3, 2) << i;
                } else {
                    continue;
                }
                ++filled;
            }
            EXPECT_EQ(filled, list == &l ? 296 : 298);
        }
    };
    shared::StreamBuffer binary;
    engine_->save(binary, false, false);
    expectRestored(binary.toByteArray());
    expectRestored(contents(golden));
    // The same model saved with each element of a long array of numbers on a line of its own.
    expectRestored(contents(
        QFileInfo(golden).dir().filePath(QStringLiteral("longlists-text-one-per-line.sav"))));

    big.getForSet(290) = Parameter(tavi::Index{});
    g->findSymbol("big")->value() = Parameter(big);
    shared::StreamBuffer refused;
    try {
        engine_->save(refused, false, false);
        ADD_FAILURE() << "a value of type index was saved";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "The value of big holds a value of type index, which cannot be saved.");
    }
#else
    GTEST_SKIP() << "the kept file is the 3D engine's";
#endif
}

// A list block whose columns do not agree with its type codes is refused with the same
// message however they disagree; columns that agree restore the elements in their places.
TEST_F(KernelSave, ListColumnsThatDoNotMatchTheirTypesAreRefused)
{
    using PT = tavi::ParameterType;
    constexpr auto D = std::uint32_t(PT::Double);
    constexpr auto I = std::uint32_t(PT::Int);
    constexpr auto S = std::uint32_t(PT::String);
    constexpr auto B = std::uint32_t(PT::Bool);
    constexpr auto V = std::uint32_t(PT::Vect3);
    struct Case {
        const char* name;
        std::vector<std::uint32_t> types;
        std::vector<double> doubles;
        std::vector<std::int64_t> ints;
        std::vector<QString> strings;
        std::vector<bool> others; // Bool value blocks
        bool refused;
    };
    const std::vector<Case> cases{
        {"agree", {D, D, I, S, B, D}, {1, 2, 3}, {4}, {"s"}, {true}, false},
        {"a double short", {D, D, D}, {1, 2}, {}, {}, {}, true},
        {"a double over", {D}, {1, 2}, {}, {}, {}, true},
        {"an integer short", {D, I, I}, {1}, {4}, {}, {}, true},
        {"a text short", {S, S}, {}, {}, {"s"}, {}, true},
        {"a text over", {}, {}, {}, {"s"}, {}, true},
        {"an element short", {B, B}, {}, {}, {}, {true}, true},
        {"an element of another type", {V, D}, {1}, {}, {}, {false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shared::StreamBuffer buffer;
        {
            kelvor::Archive2 a(buffer, kelvor::Archive2::State::Save, kelvor::Archive2::Binary,
                               kelvor::Archive2::Buffer);
            a.init();
            a.saveObjFunc(
                "L",
                [&c](kelvor::Archive2& ar) {
                    ar.save("Types", c.types);
                    ar.save("Doubles", c.doubles);
                    ar.save("Ints", c.ints);
                    ar.save("Strings", QStringList(c.strings.begin(), c.strings.end()));
                    ar.saveLabel("Elements");
                    kelvor::Archive2::ArraySave array(ar, c.others.size(),
                                                      kelvor::Archive2::Type::Object,
                                                      kelvor::Archive2::Auto);
                    for (bool b : c.others)
                        tavi::taviarchive::saveValue(ar, kelvor::Label(), tavi::Parameter(b));
                },
                typeid(tavi::ListBase));
            a.cleanup();
        }
        buffer.setPos(0);
        kelvor::Archive2 a(buffer, kelvor::Archive2::State::Restore, kelvor::Archive2::Binary,
                           kelvor::Archive2::Buffer);
        a.init();
        ASSERT_EQ(a.restoreLabel(), kelvor::Label("L").encode_);
        tavi::ListBase list;
        try {
            list.restore(a);
            EXPECT_FALSE(c.refused) << "the list was read";
        } catch (const Exception& e) {
            EXPECT_TRUE(c.refused) << e.what();
            EXPECT_STREQ(e.what(), "The scripting data in the archive holds a list whose "
                                   "columns do not match its types.");
            continue;
        }
        ASSERT_EQ(list.elements_.size(), 6u);
        EXPECT_EQ(list.elements_[1].asDouble(), 2.0);
        EXPECT_EQ(list.elements_[2].asInt(), 4);
        EXPECT_EQ(list.elements_[3].asString(), IString("s"));
        EXPECT_TRUE(list.elements_[4].asBool());
        EXPECT_EQ(list.elements_[5].asDouble(), 3.0);
    }
}

// A list of every column kind and of texts in each of the ways they are written, through a
// binary and a text save: each element comes back in its place, a text that is not UTF-8 as
// the replacement characters it always came back as.
TEST_F(KernelSave, ListElementsComeBackInTheirPlaces)
{
    struct Text {
        std::string saved;
        std::string restored;
    };
    const std::vector<Text> texts{
        {"", ""},
        {"plain", "plain"},
        {std::string("nul\0inside", 10), std::string("nul\0inside", 10)},
        {"Spannung \xcf\x83", "Spannung \xcf\x83"},
        {"bad \xff end", "bad \xef\xbf\xbd end"},
    };
    for (bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "binary");
        tavi::GlobalRuntime* g = tavi::Main::global_->globalRuntime();
        engine_->resetModel(true);
        tavi::List inner(1);
        inner.getForSet(0).setDouble(-0.25);
        tavi::List list(int(2 * texts.size() + 3));
        int at = 0;
        for (const Text& t : texts) {
            list.getForSet(at).setString(IString(t.saved));
            list.getForSet(at + 1).setDouble(at * 0.5);
            at += 2;
        }
        list.getForSet(at++).setInt(-7);
        list.getForSet(at++) = tavi::Parameter(inner);
        list.getForSet(at++).setInt(int64_t(1) << 40);
        g->createSymbol("l", {})->value() = tavi::Parameter(list);
        shared::StreamBuffer saved;
        engine_->save(saved, false, text);
        engine_->resetModel(true);
        shared::StreamBuffer in(saved.toByteArray());
        engine_->restore(in, nullptr);
        const tavi::Symbol* l = g->findSymbol("l");
        ASSERT_NE(l, nullptr);
        const tavi::List& back = l->value().asList();
        ASSERT_EQ(back.size(), list.size());
        at = 0;
        for (const Text& t : texts) {
            EXPECT_EQ(back[at].asString(), IString(t.restored));
            EXPECT_EQ(back[at + 1].asDouble(), at * 0.5);
            at += 2;
        }
        EXPECT_EQ(back[at++].asInt(), -7);
        ASSERT_TRUE(back[at].is(tavi::Parameter::Type::List));
        EXPECT_EQ(back[at++].asList()[0].asDouble(), -0.25);
        EXPECT_EQ(back[at++].asInt(), int64_t(1) << 40);
    }
}

// A plain value that cannot be saved (an index) where a list records plain values only, as
// the language's own writes of numbers leave it: the save stops with the message naming the
// first symbol, in symbol order, whose value holds such a value (also when a later symbol holds
// one in a list's held positions, inside an array it reaches, or 600 lists deep), writes
// nothing to the file and keeps the previous one.
TEST_F(KernelSave, PlainValuesThatCannotBeSavedStopTheSaveInSymbolOrder)
{
    using tavi::Parameter;
    // A list of count doubles whose element at (0-based) is an index written as a plain value.
    auto plainIndex = [](int count, int at) {
        tavi::List l;
        for (int i = 0; i < count; ++i)
            tavi::listElementForPlainWrite(l, i + 1).setDouble(i * 0.5);
        tavi::listElementForPlainWrite(l, at + 1) = Parameter(tavi::Index{});
        return l;
    };
    // The same, its index written as any value (so that the list records it).
    auto heldIndex = [](int count, int at) {
        tavi::List l(count);
        for (int i = 0; i < count; ++i)
            l.getForSet(i).setDouble(i * 0.5);
        l.getForSet(at) = Parameter(tavi::Index{});
        return l;
    };
    struct Case {
        const char* what;
        std::function<void(tavi::GlobalRuntime*)> make;
        const char* owner;
    };
    const std::vector<Case> cases{
        {"long list",
         [&](tavi::GlobalRuntime* g) {
             g->createSymbol("a", {})->value() = Parameter(plainIndex(400, 300));
         },
         "a"},
        {"a later symbol's recorded index",
         [&](tavi::GlobalRuntime* g) {
             g->createSymbol("p", {})->value() = Parameter(plainIndex(3, 1));
             g->createSymbol("q", {})->value() = Parameter(heldIndex(3, 0));
         },
         "p"},
        {"list in an array",
         [&](tavi::GlobalRuntime* g) {
             g->createSymbol("n", {})->value().setDouble(1.0);
             tavi::Array array(tavi::ArrayIndex{2});
             array.getForSet(tavi::ArrayIndex{1}) = Parameter(plainIndex(5, 4));
             g->createSymbol("r", {})->value() = Parameter(array);
         },
         "r"},
        {"600 lists deep",
         [&](tavi::GlobalRuntime* g) {
             Parameter v(plainIndex(2, 0));
             for (int d = 0; d < 600; ++d) {
                 tavi::List outer(1);
                 outer.getForSet(0) = v;
                 v = Parameter(outer);
             }
             g->createSymbol("deep", {})->value() = v;
             g->createSymbol("later", {})->value() = Parameter(heldIndex(2, 1));
         },
         "deep"},
    };
    const QString target = path("model.sav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine_->resetModel(true);
        setValue("v", 2.0);
        engine_->save(term(), target.toStdString(), kelvorxd::KernelBase::Quiet, false, false,
                      false);
        const QByteArray before = contents(target);
        c.make(tavi::Main::global_->globalRuntime());
        for (bool text : {false, true}) {
            try {
                engine_->save(term(), target.toStdString(), kelvorxd::KernelBase::Quiet, false,
                              text, false);
                ADD_FAILURE() << "a value of type index was saved";
            } catch (const Exception& e) {
                EXPECT_EQ(std::string(e.what()),
                          std::string("The value of ") + c.owner +
                              " holds a value of type index, which cannot be saved.");
            }
            EXPECT_EQ(contents(target), before);
            EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
                      QStringList{"model.sav"});
        }
    }
}

} // namespace
