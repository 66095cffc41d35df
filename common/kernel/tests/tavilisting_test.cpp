// The tavi listings and debugger parts that the console cannot reach: the dump of a memory
// block (no script makes one), and the source lines of a stop (long files, empty files, files
// that cannot be read, typed input), over a stand-in stop.
#include "kernel/src/tavicommand.h"

#include "tavi/interface/idebug.h"
#include "tavi/src/parameter.h"
#include "utility/src/textstream.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <string>

namespace {

// Printed text goes through a TextStream into a stream that keeps the bytes in a string, which is
// then compared whole, so blanks, column widths and line ends count. For source lines, a stop with
// otherwise fixed answers supplies a path or the word Keyboard, and debugPrintSource gets the line
// range separately. The string is read while the TextStream is still alive, so the printed text
// must have reached the collecting stream by then.
class Collect : public shared::Stream {
public:
    Collect() : shared::Stream(Write) {}
    uint64_t write(const char* data, uint64_t size) override
    {
        // The data comes with a length, so it is appended by size and needs no terminating zero;
        // returning size reports the whole block as taken.
        text.append(data, size);
        return size;
    }
    std::string text;
};

// A stop in a source file; only its source is read.
class Stop final : public tavi::IDebug {
public:
    explicit Stop(QString source) : source_(std::move(source)) {}
    IString getSource() const override { return IString(source_); }
    std::int64_t getLineNumber() const override { return 1; }
    std::pair<std::int64_t, std::int64_t> getColumnRange() const override { return {0, 0}; }
    IString getFunction() const override { return "f"; }
    std::int64_t getInstruction() const override { return 0; }
    void stepLine(bool) override {}
    void stepInstruction(bool) override {}
    void stepToLine(std::int64_t) override {}
    void stepToInstruction(std::int64_t) override {}
    void run() override {}
    void setBreakAtInstruction(std::int64_t, bool) override {}
    void setBreakAtFunction(const IString&, bool) override {}
    void setBreakAtLine(std::int64_t, bool) override {}
    void clearAllBreakpoints() override {}
    IStringList getLocalNames() const override { return {}; }
    tavi::Parameter getLocalValue(std::int64_t) const override { return {}; }
    IStringList getCallStack() const override { return {}; }

private:
    QString source_;
};

TEST(TaviListing, AMemoryBlockIsListedFromItsStart)
{
    tavi::Memory memory(3);
    memory.getForSet(1) = tavi::Parameter(2.5);
    memory.getForSet(2) = tavi::Parameter("abc");
    // getForSet counts from zero and the listing from one: the 2.5 set at 1 appears as index 2,
    // and the untouched element 0 as integer 0. The offset of 2 shows in the header, but the rows
    // still begin at index 1.
    memory.add(2);
    Collect target;
    kelvor::TextStream out(target);
    kelvorxd::TaviCommand::printTaviContents(out, tavi::Parameter(memory));
    EXPECT_EQ(target.text, "Type memory\n"
                           "Size: 3 Offset: 2\n"
                           " Index     Type Value                \n"
                           "------ -------- -------------------- \n"
                           "     1  integer 0 \n"
                           "     2    float 2.5 \n"
                           "     3   string abc \n");
}

TEST(TaviListing, SourceLinesOfAStop)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString longFile = dir.filePath("long.dat");
    {
        // The inner block ends the life of f, which closes the file and writes out its buffer
        // before debugPrintSource opens it.
        QFile f(longFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 1235; ++i)
            f.write(QByteArray("line ") + QByteArray::number(i) + "\n");
    }
    const QString emptyFile = dir.filePath("empty.dat");
    {
        QFile f(emptyFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* what;
        QString source;
        uint32_t first, last;
        std::string expected;
    };
    // Line numbers get three characters: 2 is padded on the left, 1234 loses its last digit. The
    // range 1235 to 1237 prints the one line there is and then a single end message for the two
    // that are missing.
    const Case cases[] = {
        {"two lines", longFile, 2, 3, "  2 line 2\n  3 line 3\n"},
        {"numbers cut to three characters", longFile, 1234, 1234, "123 line 1234\n"},
        {"past the end", longFile, 1235, 1237, "123 line 1235\nEnd of file reached.\n"},
        {"an empty file", emptyFile, 1, 1, "End of file reached.\n"},
        {"no such file", dir.filePath("gone.dat"), 1, 1,
         "Failed to open file " + dir.filePath("gone.dat").toStdString() + ".\n"},
        {"typed input", QStringLiteral("Keyboard"), 1, 5,
         "Input from keyboard -- source not available.\n"},
    };
    for (const Case& c : cases) {
        Collect target;
        kelvor::TextStream out(target);
        Stop stop(c.source);
        kelvorxd::TaviCommand::debugPrintSource(out, c.first, c.last, &stop);
        EXPECT_EQ(target.text, c.expected) << c.what;
    }
}

} // namespace
