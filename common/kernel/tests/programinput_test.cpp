// The input record as the command loop fills it: the lines that ran and the files they read,
// in order, and what a new model leaves in it, read back from inside the engine.
#include "zazevavir/tests/fakeprogram.h"

#include "module/src/inputitem.h"
#include "module/src/inputrecord.h"
#include "module/src/parse.h"
#include "zazevavir/src/ruvavuvar.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kelvor::InputLine;
using zazevavir::RuvavuVAR;

ENGINETEST_SETTINGS_ENVIRONMENT();

using enginetest::Destroy;

class ProgramInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        engine_.reset(new RuvavuVAR());
        ASSERT_FALSE(engine_->initialize(&input_, &output_))
            << output_.seen.join('\n').toStdString();
        output_.seen.clear();
        engine_->record().clear();
    }
    QString file(const QString& name, const QStringList& lines) const
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        f.write((lines.join('\n') + '\n').toUtf8());
        return path;
    }
    // Typed commands, one list each, as the program hands them over.
    void type(const QStringList& commands)
    {
        uint32_t n = 0;
        for (const QString& text : commands)
            engine_->processCommands(QList<InputLine>{InputLine(text, "Keyboard", ++n, true, true)},
                                     QString(), false);
    }
    QStringList recorded() const
    {
        QStringList out;
        for (const InputLine& line : engine_->record().lines())
            out << line.source_ + ": " + line.text_;
        return out;
    }
    QStringList files() const
    {
        QStringList out;
        for (const auto& f : engine_->record().files())
            out << QDir(dir_.path()).relativeFilePath(f.name_) + " " + f.role_;
        return out;
    }
    QString quoted(const QString& path) const { return "\"" + path + "\""; }
    // A path as the state command of a file writes it.
    static QString delimited(const QString& path)
    {
        return QString(kelvorxd::Parse::convertToDelimited(IString(path)));
    }

    QTemporaryDir dir_;
    enginetest::FakeInput input_;
    enginetest::FakeOutput output_;
    std::unique_ptr<RuvavuVAR, Destroy> engine_;
};

// Typed lines and the data files they call are recorded in order; the lines of a data file and
// of a script's command section are not (the line that called them stands for them), and a
// file that the program runs directly is recorded as the line that calls it.
TEST_F(ProgramInputTest, TheRecordHoldsTheLinesThatRanAndTheFilesTheyRead)
{
    const QString inner = file("inner.dat", {"program echo-line inner"});
    const QString outer =
        file("outer.dat", {"program echo-line outer", "call " + quoted(inner), ""});
    file("section.dat", {"define retitle", "    command", "        model title 'T'",
                         "    endcommand", "end"});
    type({"program echo-line one", "call " + quoted(outer),
          "call " + quoted(dir_.filePath("section.dat")), "[retitle]", "   "});
    engine_->processCommands(new kelvorxd::InputItemFile(inner), inner, false, false);
    EXPECT_EQ(recorded(), (QStringList{"Keyboard: program echo-line one",
                                       "Keyboard: call " + quoted(outer),
                                       "Keyboard: call " + quoted(dir_.filePath("section.dat")),
                                       "Keyboard: [retitle]",
                                       inner + ": call " + delimited(inner) + " line 1"}));
    EXPECT_EQ(files(), (QStringList{"outer.dat data", "inner.dat data", "section.dat data"}));
    EXPECT_FALSE(output_.seen.join('\n').contains("***")) << output_.seen.join('\n').toStdString();
}

// A new model empties the record; what stays is the command that reads on in the data file
// being read and the persistent lines, and the files still being read.
TEST_F(ProgramInputTest, ANewModelRecordsWhereTheInputStandsAndThePersistentLines)
{
    const QString data = file("new.dat", {"program echo-line before", "model new",
                                          "program echo-line after", "program echo-line last"});
    type({"program echo-line typed", "call " + quoted(data)});
    const QStringList lines = recorded();
    ASSERT_GE(lines.size(), 1);
    EXPECT_EQ(lines.front(), "Automatically generated on MODEL NEW: call " + delimited(data) +
                                 " line 3");
    for (int i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith("Persistent Commands: ")) << lines[i].toStdString();
    EXPECT_GT(lines.size(), 1);
    EXPECT_EQ(files(), QStringList{"new.dat data"});
    EXPECT_FALSE(engine_->isPlayback());
}

// "list record files" over files that calls recorded (full path, role, the file's time and
// size then) against the files as they stand now: a file deleted since shows neither marker,
// one rewritten since both; the longest path widens the name column and its dashes.
TEST_F(ProgramInputTest, ListRecordFilesComparesTheCalledFilesWithTheFilesNow)
{
    const auto list = [&] {
        output_.seen.clear();
        type({"list record files"});
        return output_.seen.join(QString());
    };
    EXPECT_EQ(list(), "Name Role            Last Modified      Size Exists Modified\n"
                      "---- ---- ------------------------ --------- ------ --------\n");

    // Dated an hour back, so that the rewrite below is newer whatever the time resolution.
    const QDateTime then = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const auto dated = [&](const QString& name, const QString& text) {
        const QString path = file(name, {text});
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.setFileTime(then, QFileDevice::FileModificationTime));
        return QFileInfo(path).absoluteFilePath();
    };
    const QString kept = dated("kept.dat", ";;;;");
    const QString gone = dated("gone.dat", ";;;;;;;;;;;");
    const QString rewritten = dated("rewritten.dat", ";");
    const QString longest = dated(QString(60, 'n') + ".dat", ";;");
    type({"call " + quoted(kept), "call " + quoted(gone), "call " + quoted(rewritten),
          "call " + quoted(longest)});
    ASSERT_TRUE(QFile::remove(gone));
    file("rewritten.dat", {";;;;;;;;;"});

    const QStringList lines = list().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << lines.join('\n').toStdString();
    const int width = int(longest.size());
    EXPECT_EQ(lines[0], "Name" + QString(width - 4, ' ') +
                            " Role            Last Modified      Size Exists Modified");
    EXPECT_EQ(lines[1], "----" + QString(width - 4, '-') +
                            " ---- ------------------------ --------- ------ --------");
    const QString date = then.toString(Qt::TextDate).left(24).leftJustified(24);
    const struct {
        QString path;
        const char* size; // as recorded
        const char* markers;
    } rows[] = {
        {kept, "        5", "XXXXXX          "},
        {gone, "       12", "                "},
        {rewritten, "        2", "XXXXXX XXXXXXXX "},
        {longest, "        3", "XXXXXX          "},
    };
    for (const auto& r : rows) {
        const QString row = r.path.leftJustified(width) + " data " + date + " " + r.size + " " +
                            r.markers;
        EXPECT_TRUE(lines.contains(row))
            << row.toStdString() << "\n" << lines.join('\n').toStdString();
    }
    EXPECT_FALSE(output_.seen.join('\n').contains("***"));
}

// Counting commands from the end: lines that start no command belong to the one before them,
// lines before the first start to none; undone lines count no more.
TEST(InputRecordCommands, CommandsAreCountedFromTheEndByTheirFirstLines)
{
    kelvor::InputRecord record;
    for (const auto& [text, start] : std::vector<std::pair<const char*, bool>>{
             {"persistent", false}, {"a", true}, {"a continued", false}, {"b", true},
             {"c", true}, {"run for c", false}})
        record.addInput(InputLine(text, "Keyboard", 1, start, true));
    struct Case {
        uint64_t commands;
        int64_t first;
    };
    for (const Case& c : {Case{0, 6}, Case{1, 4}, Case{2, 3}, Case{3, 1}, Case{4, -1}})
        EXPECT_EQ(record.commandStart(c.commands), c.first) << c.commands;
    record.setUndoneFrom(3);
    EXPECT_EQ(record.commandStart(1), 1);
    EXPECT_EQ(record.commandStart(2), -1);
}

} // namespace

namespace {

// The grammar of the program words knows what the commands read: the lines the commands take
// check as valid, and a line stops where its command would stop (-1: valid; else the column).
TEST_F(ProgramInputTest, TheGrammarOfTheProgramWordsMatchesWhatTheyRead)
{
    struct Case {
        const char* line;
        int column;
    };
    const Case cases[] = {
        {"program call 'a.dat' line 3 linux suppress call b.dat pause", -1},
        {"call a.dat label stage2 windows", -1},
        {"program call a.dat line x", 24},
        {"model new force", -1},
        {"program playback session.record", -1},
        {"program undo 2", -1},
        {"program undo x", 13},
        {"program system copy a.txt b.txt", -1},
        {"program system delete 'd/*.txt'", -1},
        {"program system clone timeout 5 ls -l", -1},
        {"program system timeout 5 ls", -1},
        {"program system ls -l", -1},
        {"program threads some", 16},
        {"program threads automatic", -1},
        {"program automatic-model-save 2 active on directory 'saves'", -1},
        {"program pause time 0.3", -1},
        {"program pause key", -1},
        {"program log on append show-message off", -1},
        {"program log-file 'run.log' new-only", -1},
        {"program directory custom 'x'", -1},
        {"program echo suppress", -1},
        {"program list module cycle-sequence", -1},
    };
    for (const Case& c : cases) {
        QString message;
        EXPECT_EQ(engine_->testValidCommand(c.line, &message), c.column)
            << c.line << ": " << message.toStdString();
    }
}

} // namespace
