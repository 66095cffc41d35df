// The regression test command's text-file comparison over tiny files: codes that match and
// fail, the messages in full, start lines, the tag skip, and names and lines holding braces;
// the output clip.
#include "kernel/src/kerneltest.h"

#include "base/tests/errorof.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

using kelvorxd::testcompare::clipTextFile;
using kelvorxd::testcompare::compareTextFile;

// Each case writes its texts to real files in a temporary directory, runs the comparison or the
// clip on them, and checks either the complete error message or the rewritten file. A match is an
// empty message, because errorOf turns the outcome of a call into a string. The directory lives as
// long as the fixture, so the cases of one test reuse the same few names and replace their
// contents.
class CompareTest : public ::testing::Test {
protected:
    std::string file(const std::string& name, const std::string& bytes)
    {
        const QString path = dir_.filePath(QString::fromStdString(name));
        QFile f(path);
        // Truncate keeps a shorter text from leaving the tail of the previous case behind. The
        // file is opened without text translation, so a CR in a case reaches the disk unchanged.
        // EXPECT is used because ASSERT cannot return from a function that has a result.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), qint64(bytes.size()));
        return path.toStdString();
    }
    // The message of comparing output `out` with reference `ref`; empty when they match.
    std::string compare(const std::string& out, const std::string& ref, uint32_t start = 1)
    {
        const std::string a = file("out.txt", out);
        const std::string b = file("ref.txt", ref);
        std::string m = kelvor::test::errorOf([&] { compareTextFile(a, b, start); });
        // Names shown relative, for the table.
        for (const auto& [path, name] : {std::pair{a, std::string("OUT")}, {b, "REF"}}) {
            // A path can occur more than once in a message, so the search repeats until none is
            // left; it ends because the short names do not contain the path.
            for (size_t at; (at = m.find(path)) != std::string::npos;)
                m.replace(at, path.size(), name);
        }
        return m;
    }

    std::string read(const std::string& path)
    {
        QFile f(QString::fromStdString(path));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll().toStdString();
    }

    QTemporaryDir dir_;
};

TEST_F(CompareTest, LinesAndCodes)
{
    struct Case {
        const char* out;
        const char* ref;
        const char* message; // empty: they match
    };
    const Case cases[] = {
        {"Time 12.5 s\n", "Time {*} s\n", ""},
        {"Time abc s\n", "Time {} s\n", ""},
        {"Time 1 2 s\n", "Time {*} s\n",
         "Failed comparison of file OUT to REF in line 1 column 7 (2).\n"
         "    \"Time 1 2 s\"\n    \"Time {*} s\""},
        {"x = 3.25;\n", "x = {*;};\n", ""},
        {"x = 3.25\n", "x = {*;};\n",
         "Error comparing files OUT and REF: End of line before matching ';' found in line 1\n"
         "    \"x = 3.25\"\n    \"x = {*;};\""},
        {"Step 1234!\n", "Step {4}!\n", ""},
        {"Step 12\n", "Step {4}!\n",
         "Error comparing files OUT and REF: End of line before 4 characters in line 1\n"
         "    \"Step 12\"\n    \"Step {4}!\"."},
        {"anything at all\n", "{L}\n", ""},
        {"DATE: today\n", "Date{L}\n", ""},
        {"Time: today\n", "Date{L}\n",
         "Failed comparison of file OUT to REF in line 1 column 0 (T).\n"
         "    \"Time: today\"\n    \"Date{L}\""},
        {"abc\n", "ab\n",
         "Failed comparison of file OUT to REF in line 1 column 2 (c).\n    \"abc\"\n    \"ab\""},
        {"ab\n", "abc\n", ""},
        {"\n", "whatever\n", ""},
        {"VALUE 7\n", "value {1}\n", ""},
        {"a\n", "{0}\n", "Illegal integer in {} code in line 1 of file REF.\n    \"{0}\""},
        {"a\n", "{1x}\n", "Error processing {} code in line 1 of file REF.\n    \"{1x}\""},
        {"abc\n", "a{bc\n",
         "Error processing {} code in line 1 column 4 of file REF.\n   \"a{bc\""},
        // An output line ending CR-LF fails at its CR: only the line feed goes.
        {"abc\r\n", "abc\n",
         "Failed comparison of file OUT to REF in line 1 column 3 (\r).\n"
         "    \"abc\r\"\n    \"abc\""},
        // Reference lines that hold braces are shown as they are.
        {"xz\n", "{{}}y\n",
         "Failed comparison of file OUT to REF in line 1 column 1 (z).\n"
         "    \"xz\"\n    \"{{}}y\""},
        {"a\nb\n", "a\nb\nc\n", "Premature end of file OUT when comparing to REF."},
        {"a\nb\nextra\n", "a\nb\n", ""},
        // After a T code both files go on at their next lines beginning "Cycle"; the reference
        // lines passed over count.
        {"head 1\nnoise\nCycle 1\nend\n", "head {TCycle}\nskipped\nskipped\nCycle {*}\nbad\n",
         "Failed comparison of file OUT to REF in line 5 column 0 (e).\n"
         "    \"end\"\n    \"bad\""},
    };
    for (const Case& c : cases) {
        // The rows carry no names, so the two texts identify the one that failed.
        SCOPED_TRACE(std::string(c.out) + " | " + c.ref);
        EXPECT_EQ(compare(c.out, c.ref), c.message);
    }
}

TEST_F(CompareTest, StartLines)
{
    struct Case {
        uint32_t start;
        const char* out;
        const char* ref;
        const char* message;
    };
    // Lines before the start are not compared: x against y passes when the start is 2, and a
    // mismatch is still numbered from the top of the file. When a file is too short, the message
    // gives the start plus one, so 3 yields "less than 4 lines".
    const Case cases[] = {
        {0, "a\nb\n", "a\nb\n", ""},
        {2, "x\nb\n", "y\nb\n", ""},
        {2, "x\nb\n", "y\nc\n",
         "Failed comparison of file OUT to REF in line 2 column 0 (b).\n    \"b\"\n    \"c\""},
        {3, "a\nb\nc\n", "a\nb\n", "File REF has less than 4 lines."},
        {3, "a\n", "a\nb\nc\n", "File OUT has less than 4 lines."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(compare(c.out, c.ref, c.start), c.message);
    }
}

TEST_F(CompareTest, NamesHoldingBracesAndMissingFiles)
{
    // Braces in a path or a quoted line have to come out literally; they would be taken for
    // placeholders if such text were used as a format string. These calls bypass compare, which
    // fixes the file names and shortens the paths.
    const std::string a = file("out{}.txt", "abc\n");
    const std::string b = file("ref{}.txt", "abd\n");
    EXPECT_EQ(kelvor::test::errorOf([&] { compareTextFile(a, b, 1); }),
              "Failed comparison of file " + a + " to " + b +
                  " in line 1 column 2 (c).\n    \"abc\"\n    \"abd\"");
    const std::string x = file("x{*}.txt", "ax\n");
    const std::string y = file("y{}.txt", "a{*b}\n");
    EXPECT_EQ(kelvor::test::errorOf([&] { compareTextFile(x, y, 1); }),
              "Error comparing files " + x + " and " + y +
                  ": End of line before matching 'b' found in line 1\n    \"ax\"\n    \"a{*b}\"");
    const std::string missing = dir_.filePath("nothere.txt").toStdString();
    // Only the presence of the name is checked here, so the rest of the message may change.
    EXPECT_NE(kelvor::test::errorOf([&] { compareTextFile(missing, b, 1); }).find("nothere.txt"),
              std::string::npos);
}

TEST_F(CompareTest, Clip)
{
    const std::string x71(71, 'x');
    const std::string y74(74, 'y');
    const std::string y75(75, 'y');
    struct Case {
        std::string before;
        std::string after;
    };
    // Of the pieces between carriage returns the last survives, so 10%, 50% and 100% leave 100%. A
    // line of 74 characters stays whole; one of 75 keeps 71 and gains " ...". An empty line
    // between others stays, while blank lines at the end go, as does a line left blank by its
    // carriage returns. A last line without a line feed receives one, but an empty file stays
    // empty.
    const Case cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"10%\r50%\r100%\r\nnext\n", "100%\nnext\n"},
        {std::string(80, 'x') + "\n", x71 + " ...\n"},
        {y75 + "\n", std::string(71, 'y') + " ...\n"},
        {y74 + "\n", y74 + "\n"},
        // Characters, not bytes: 75 two-byte letters and the line end are cut.
        {[] {
             // These 75 letters take 150 bytes; a cut after 71 bytes would fall inside the
             // thirty-sixth letter.
             std::string t;
             for (int i = 0; i < 75; ++i)
                 t += "\xc3\xa9";
             return t + "\n";
         }(),
         [] {
             std::string t;
             for (int i = 0; i < 71; ++i)
                 t += "\xc3\xa9";
             return t + " ...\n";
         }()},
        {"a\n  \r \r\nb\n", "a\nb\n"},
        {"a\n\nb\n \n\n", "a\n\nb\n"},
        {"last\rline", "line\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // clipTextFile rewrites the file in place, so each case starts from a freshly written one
        // and reads the same path back.
        const std::string path = file("clip.txt", c.before);
        clipTextFile(path);
        EXPECT_EQ(read(path), c.after);
    }
    const std::string missing = dir_.filePath("nothere.txt").toStdString();
    EXPECT_EQ(kelvor::test::errorOf([&] { clipTextFile(missing); }),
              "Unable to open file \"" + missing + "\" for reading: No such file or directory.");
}

} // namespace
