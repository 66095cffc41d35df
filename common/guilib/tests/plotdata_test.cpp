// The plot data table: the CSV files of small tables byte by byte, the two refusals that leave
// the table as it was, and a file that cannot be written.
#include "guilib/src/plotdata.h"

#include "base/src/baseexception.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using kelvorxd::PlotData;

namespace {

using Record = kelvor::FArray<double, 32>;

// Exports the table and reads the file back unchanged in binary mode, so line ends are compared as
// they lie on disk. If the file cannot be opened, the result is a text that matches no expected
// CSV, and the comparison fails with a readable message.
std::string written(const PlotData& table, const QString& path)
{
    table.exportToCSV(path);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("(unreadable)");
}

// A heading field: the text padded to 21 characters.
std::string pad(const std::string& text)
{
    // The size test comes first because the subtraction is unsigned: a text of 25 characters would
    // make 21 - 25 wrap to a huge count. The size is in bytes, so a heading with an accented
    // letter would get too few blanks; the UTF-8 case adds its 17 blanks by hand instead (4
    // letters + 17 = 21).
    return text + std::string(text.size() < 21 ? 21 - text.size() : 0, ' ');
}

class PlotDataTest : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs without
    // its folder.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const char* name) const { return QDir(dir_.path()).filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir_;
};

TEST_F(PlotDataTest, WritesTheTableByteForByte)
{
    // Each number fills 21 characters like a heading: one without a sign takes 20 and a trailing
    // blank, a negative one uses that place for its minus.
    const std::string one = "1.00000000000000e+00 ", half = "-5.00000000000000e-01",
                      zero = "0.00000000000000e+00 ";
    // Each group is a list of headings and the records below them. The rows run as far as the
    // longest group, and a shorter group is filled with zeros: "force" has one record against
    // three, so rows two and three end in a zero.
    const struct {
        const char* what;
        std::vector<std::pair<QStringList, std::vector<Record>>> groups;
        std::string file;
    } cases[] = {
        {"empty table", {}, "\n"},
        {"headings only", {{{"time", "disp"}, {}}}, pad("time") + "," + pad("disp") + "\n"},
        {"two groups of unequal length",
         {{{"time", "disp"}, {{1.0, -0.5}, {1.0, 1.0}, {-0.5, -0.5}}}, {{"force"}, {{1.0}}}},
         pad("time") + "," + pad("disp") + "," + pad("force") + "\n" + one + "," + half + "," + one +
             "\n" + one + "," + one + "," + zero + "\n" + half + "," + half + "," + zero + "\n"},
        {"a group without headings adds nothing", {{{}, {}}, {{"x"}, {{1.0}}}},
         pad("x") + "\n" + one + "\n"},
        {"quoting",
         {{{"a,b", "say \"hi\"", "two\nlines", "plain\"", "a,\"b\""}, {}}},
         pad("\"a,b\"") + "," + pad("\"say \"\"hi\"\"\"") + "," + pad("\"two\nlines\"") + "," +
             pad("\"plain\"\"\"") + "," + pad("\"a,\"\"b\"\"\"") + "\n"},
        {"UTF-8 without a byte-order mark", {{{QString::fromUtf8("\xc3\xa9tat")}, {}}},
         "\xc3\xa9tat" + std::string(17, ' ') + "\n"},
        {"long heading kept whole", {{{QString(25, QChar('h'))}, {}}}, std::string(25, 'h') + "\n"},
    };
    for (const auto& c : cases) {
        PlotData table;
        // The headings go in before their records, because a record is checked against the
        // headings given last.
        for (const auto& [headings, records] : c.groups) {
            table.addColumnHeadings(headings);
            for (const Record& r : records)
                table.addRecord(r);
        }
        EXPECT_EQ(written(table, path("out.csv")), c.file) << c.what;
        // Writing again gives the same file: the table is unchanged.
        EXPECT_EQ(written(table, path("again.csv")), c.file) << c.what;
    }
}

TEST_F(PlotDataTest, RefusedRecordsChangeNothing)
{
    PlotData table;
    const struct {
        Record record;
        const char* message;
    } refusals[] = {
        {{1.0, 2.0}, "Must provide headings before providing a record."},
    };
    // The table has no headings yet, so even a well-formed record is refused.
    for (const auto& r : refusals) {
        try {
            table.addRecord(r.record);
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
    }
    // A lone line end is the file of an empty table, so the refused record left no trace.
    EXPECT_EQ(written(table, path("a.csv")), "\n");
    table.addColumnHeadings({"t", "x"});
    table.addRecord({1.0, 1.0});
    const std::string before = written(table, path("b.csv"));
    // The table now expects two values. Three, one and none are all refused; an empty record is
    // not skipped silently.
    for (const Record& wrong : {Record{1.0, 2.0, 3.0}, Record{1.0}, Record{}}) {
        try {
            table.addRecord(wrong);
            ADD_FAILURE() << "accepted " << wrong.size();
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Record size must always match heading size.");
        }
    }
    EXPECT_EQ(written(table, path("c.csv")), before);
}

TEST_F(PlotDataTest, AFileThatCannotBeOpenedIsNamed)
{
    PlotData table;
    table.addColumnHeadings({"t"});
    // The folders "no" and "such" are never made, so the file cannot be created, whatever the
    // user's rights.
    const QString missing = path("no/such/folder.csv");
    try {
        table.exportToCSV(missing);
        ADD_FAILURE() << "written";
    } catch (const Exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Error opening file %1.").arg(missing));
    }
}

} // namespace
