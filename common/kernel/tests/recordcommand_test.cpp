// "list record" over an input record the test fills: every line past the fetch chunk, the file
// table's widths and markers for files deleted or rewritten since, the word left for the
// kernel, and nothing without a record.
#include "kernel/src/recordcommand.h"

#include "module/src/inputrecord.h"
#include "module/src/inputstack.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"
#include "module/tests/recordingoutput.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <string>

namespace {

using kelvor::test::RecordingOutput;

class RecordCommandTest : public ::testing::Test {
protected:
    RecordCommandTest() : term_(&out_, &out_.textOutput, nullptr)
    {
        // The command finds the record through this global pointer, so every test works on its own
        // fresh record.
        kelvor::InputRecord::global_ = &record_;
    }
    // Cleared because record_ dies with the fixture, and a later test would otherwise see a
    // dangling pointer.
    ~RecordCommandTest() override { kelvor::InputRecord::global_ = nullptr; }

    // What "list <words>" writes through the command, and whether it took the line; `left`
    // gets the word it left.
    QString list(const QString& words, bool* taken = nullptr, QString* left = nullptr)
    {
        // The output is shared by all calls in a test; clearing it makes the result hold the text
        // of this call alone.
        out_.textOutput.text.clear();
        out_.textOutput.calls.clear();
        kelvorxd::Parse parse(new kelvorxd::InputStack(&term_));
        parse.setTarget(&term_);
        parse.addTokens(kelvor::InputLine(words, QStringLiteral("Keyboard"), 1, true, false));
        const bool answer = command_.listCommand(parse);
        if (taken)
            *taken = answer;
        if (left)
            *left =
                parse.isToken() ? QString::fromStdString(std::string(parse.getToken())) : QString();
        return out_.textOutput.text;
    }

    // Writes a file in the temporary directory and returns its path. An existing file of that name
    // is cut to nothing first, which is how a test rewrites one.
    QString write(const QString& name, const QByteArray& text)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return path;
    }

    void addLine(const QString& text)
    {
        record_.addInput(kelvor::InputLine(text, QStringLiteral("Keyboard"), 1, true, false));
    }

    kelvor::InputRecord record_;
    RecordingOutput out_;
    // Uses out_, so it has to be declared after it.
    kelvorxd::Terminal term_;
    kelvorxd::RecordCommand command_;
    QTemporaryDir dir_;
};

TEST_F(RecordCommandTest, ListsEveryLineInOrderAcrossChunks)
{
    QString expected;
    // The whole text is compared, so a line lost, repeated or moved where one chunk ends and the
    // next begins would show.
    for (int i = 0; i < 5000; ++i) {
        addLine(QStringLiteral("model cycle %1").arg(i));
        expected += QStringLiteral("model cycle %1\n").arg(i);
    }
    bool taken = false;
    EXPECT_EQ(list("record commands", &taken), expected);
    EXPECT_TRUE(taken);
}

TEST_F(RecordCommandTest, InformationIsTheDefault)
{
    addLine("a");
    addLine("b");
    record_.addFile(write("one.dat", "x"), "data");
    const QString summary = "         Record Size : 2 Lines and 1 Files\n";
    const struct {
        const char* words;
        const char* left;
    } cases[] = {
        {"record", ""},
        {"record information", ""},
        {"record i", ""},
        // An unknown word is left for the kernel's end-of-line check.
        {"record bogus", "bogus"},
    };
    // "record i" shows that the word may be shortened. The unknown word still prints the summary
    // and counts as taken, but stays as the next token.
    for (const auto& c : cases) {
        bool taken = false;
        QString left;
        EXPECT_EQ(list(c.words, &taken, &left), summary) << c.words;
        EXPECT_TRUE(taken) << c.words;
        EXPECT_EQ(left, QString(c.left)) << c.words;
    }
    // Starts as true so that the false below must come from the call. A word that is not for this
    // command is left unread.
    bool taken = true;
    QString left;
    EXPECT_EQ(list("history", &taken, &left), QString());
    EXPECT_FALSE(taken);
    EXPECT_EQ(left, "history");
}

TEST_F(RecordCommandTest, FileTableWidthsAndMarkers)
{
    // Without files the name and role columns are as wide as their headings.
    const QString empty = list("record files");
    EXPECT_EQ(empty, "Name Role            Last Modified      Size Exists Modified\n"
                     "---- ---- ------------------------ --------- ------ --------\n");

    const QString kept = write("kept.dat", "12345");
    const QString gone = write("gone.dat", "1");
    const QString rewritten = write("rewritten.dat", "12");
    // An hour back, so that rewriting a file moves its time by a clear margin even where file
    // times are coarse.
    const QDateTime then = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (const QString& path : {kept, gone, rewritten}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(then, QFileDevice::FileModificationTime));
    }
    // The size and date are noted at this point, so the deletion and the rewrite have to come
    // after it.
    record_.addFile(kept, "data");
    record_.addFile(gone, "table");
    record_.addFile(rewritten, "data");
    ASSERT_TRUE(QFile::remove(gone));
    write("rewritten.dat", "1234567");

    const QString text = list("record files");
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << text.toStdString();
    // The longest of the three paths sets the width of the name column; in the same way "table"
    // makes the role column 5 wide.
    const int nameWidth = rewritten.size();
    EXPECT_EQ(lines[0], "Name" + QString(nameWidth - 4, ' ') + " Role " +
                            "            Last Modified      Size Exists Modified");
    EXPECT_EQ(lines[1], "----" + QString(nameWidth - 4, '-') + " -----" +
                            " ------------------------ --------- ------ --------");
    // The date column holds 24 characters, so the text is cut there and any time zone after it is
    // dropped.
    const QString date = then.toString(Qt::TextDate).left(24);
    struct Row {
        QString name;
        const char* role;
        const char* size;
        const char* markers;
    };
    // The sizes are those noted when the files were added: the deleted file still shows 1, and the
    // rewritten one 2, not its present 7. The markers fill 6 characters under Exists and 8 under
    // Modified, or blanks.
    const Row rows[] = {
        {kept, "data ", "        5", "XXXXXX          "},
        {gone, "table", "        1", "                "},
        {rewritten, "data ", "        2", "XXXXXX XXXXXXXX "},
    };
    for (const Row& r : rows) {
        // Looked up anywhere in the table, so the order of the rows is not tested.
        const QString expected = r.name.leftJustified(nameWidth) + " " + r.role + " " +
                                 date.leftJustified(24) + " " + r.size + " " + r.markers;
        EXPECT_TRUE(lines.contains(expected)) << expected.toStdString() << "\n"
                                              << text.toStdString();
    }
}

TEST_F(RecordCommandTest, NothingWithoutARecord)
{
    // The command has to cope with a null record: it declines the line and writes nothing, and the
    // model information comes back as an empty string.
    kelvor::InputRecord::global_ = nullptr;
    bool taken = true;
    EXPECT_EQ(list("record", &taken), QString());
    EXPECT_FALSE(taken);
    kelvor::TextStream* stream = &term_;
    EXPECT_EQ(command_.listModelInformation(*stream), IString());
    EXPECT_EQ(out_.textOutput.text, QString());
}

} // namespace
