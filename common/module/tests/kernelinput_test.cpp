// The kernel input: an interrupt the program reports unwinds a check through the poll service,
// quiet answers without a program, nested timing, and the input record with its block.
#include "module/src/kernelinput.h"

#include "fakekernelinput.h"

#include "shared/src/archive.h"
#include "shared/src/file.h"
#include "utility/src/poll.h"
#include "utility/src/interruptexception.h"
#include "utility/src/pollservice.h"
#include "base/tests/errorof.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <chrono>
#include <thread>

namespace kelvor::test {
namespace {

// Each test runs with the poll service's raiser switched off and calls raiseAll() itself where it
// needs a raised flag, so the outcome does not hang on timing. The switch is not part of the
// fixture object, so TearDown() has to turn it on again for other tests.
class KernelInputTest : public ::testing::Test {
protected:
    void SetUp() override { pollservice::setRaiserEnabled(false); }
    void TearDown() override { pollservice::setRaiserEnabled(true); }

    // As a member of the fixture the host outlives the KernelInput each test builds on the stack,
    // which holds a pointer to it.
    FakeKernelInput host;
};

TEST_F(KernelInputTest, AnInterruptFromTheProgramUnwindsTheCheckUntilItIsOver)
{
    KernelInput input(&host);
    Poll poll;
    poll(); // the first check of a new Poll is full; nothing to report yet
    EXPECT_GE(host.polls, 1);
    host.interrupted = true;
    // Setting the host's flag does nothing by itself. The raised flag makes the next check ask the
    // host.
    pollservice::raiseAll();
    EXPECT_THROW(poll(), InterruptException);
    // The flag stays raised after a failed check, so the next check repeats it.
    EXPECT_TRUE(poll.raised());
    try {
        poll();
        FAIL() << "no interrupt";
    } catch (const InterruptException& e) {
        EXPECT_FALSE(e.safe_);
    }
    // Once the host no longer reports an interrupt, a check runs to its end and lowers the flag.
    host.interrupted = false;
    poll();
    EXPECT_FALSE(poll.raised());
    // A suppressed check swallows the interrupt.
    host.interrupted = true;
    // The successful check above lowered the flag. Without raising it again the next check might
    // never ask the host, and the test would pass without suppressing anything.
    pollservice::raiseAll();
    EXPECT_NO_THROW(poll(true));
}

TEST_F(KernelInputTest, AQuitRequestIsRaisedByTheNextCheck)
{
    KernelInput input(&host);
    Poll poll;
    // No raiseAll() is needed here, because the first check of a new Poll is a full one.
    input.requestQuit();
    EXPECT_THROW(poll(), QuitException);
}

TEST_F(KernelInputTest, WithoutAProgramEverythingIsQuiet)
{
    {
        KernelInput input(nullptr);
        EXPECT_EQ(KernelInput::global_, &input);
        Poll poll;
        EXPECT_NO_THROW(poll());
        EXPECT_TRUE(input.getInput(InputContext()).text_.isEmpty());
        EXPECT_FALSE(input.autoTestMode());
        EXPECT_EQ(input.getKey(), 0);
        // With nobody to ask, the prompt answers with its fourth argument, 2.
        EXPECT_EQ(input.prompt("Overwrite?", "Yes,No", "yn", 2, 1), 2u);
        QString text = "kept";
        EXPECT_FALSE(input.inputBox("t", "l", &text));
        // Unlike the quiet answers above, saving and restoring a project without a program give a
        // non-empty string back.
        EXPECT_FALSE(input.saveProject("p.prj", false, false).isEmpty());
        EXPECT_FALSE(input.restoreProject("p.prj", false, {}).isEmpty());
        // A program may be attached after construction, and its answers are used from then on
        // until it is detached.
        input.setIKernelInput(&host);
        host.autoTest = true;
        EXPECT_EQ(input.getIKernelInput(), &host);
        EXPECT_TRUE(input.autoTestMode());
        input.setIKernelInput(nullptr);
        EXPECT_EQ(input.getIKernelInput(), nullptr);
    }
    // The object ended with the block above. Its end must clear both globals, its own and that of
    // its record, or they would point to a dead object.
    EXPECT_EQ(KernelInput::global_, nullptr);
    EXPECT_EQ(InputRecord::global_, nullptr);
}

TEST_F(KernelInputTest, NestedTimingCountsOnceAndStopsWhenABatchThrows)
{
    KernelInput input(&host);
    // Starting from 5000 ms shows that timing adds to the stored total and does not restart it.
    input.setTimeProcessing(5000);
    EXPECT_EQ(input.timeProcessing(), 5000u);
    try {
        StartKernelTimingObject outer;
        StartKernelTimingObject inner;
        EXPECT_TRUE(input.timing());
        // The throw destroys inner and then outer, and each destructor ends its own level. Timing
        // is off only when the outer one has ended too.
        throw std::runtime_error("batch failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(input.timing());
    // The batch may take less than a whole millisecond, so the total can still be exactly 5000.
    EXPECT_GE(input.timeProcessing(), 5000u);
    input.stopTiming(); // unmatched: ignored
    EXPECT_FALSE(input.timing());
}

// Each batch adds its whole milliseconds: a short one nothing, a long one what it ran, as read
// in the batch too; alike before the processor counter's rate is known (the first 20 ms of
// batches time both ends by the clock) and after (a batch starts with the counter alone).
TEST_F(KernelInputTest, BatchesAddTheirWholeMilliseconds)
{
    KernelInput input(&host);
    // Each round sleeps at least 12 ms, so two rounds pass the first 20 ms of batches. The later
    // rounds then run with the counter's rate known, and both ways of timing are covered.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const uint64_t before = input.timeProcessing();
        // Each of these batches lasts well under a millisecond and adds 0. Their fractions must
        // not be saved up, or a hundred of them could move the total.
        for (int i = 0; i < 100; ++i) {
            StartKernelTimingObject batch;
        }
        EXPECT_EQ(input.timeProcessing(), before);
        {
            StartKernelTimingObject batch;
            std::this_thread::sleep_for(std::chrono::milliseconds(12));
            // Read while the batch is still open, the total already includes the running part.
            EXPECT_GE(input.timeProcessing(), before + 12);
        }
        const uint64_t added = input.timeProcessing() - before;
        EXPECT_GE(added, 12u);
        // The upper limit leaves five seconds for a slow machine and still catches a result in the
        // wrong unit.
        EXPECT_LT(added, 12u + 5000u);
    }
}

TEST_F(KernelInputTest, RecordLinesAreMaskedAndReadInRanges)
{
    KernelInput input(&host);
    InputRecord& r = input.record();
    QStringList added;
    shared::Connector receiver;
    r.lineAdded.connect(&receiver, [&](const QString& t) { added.append(t); });
    // The masker works before a line is stored and before lineAdded is sent, so neither the record
    // nor its listeners see the plain text.
    r.setMasker([](const QString& t) { return t == "secret" ? QString("******") : t; });
    for (const char* t : {"model new", "secret", "model large-strain off"})
        input.addInput(InputLine(t, "Keyboard", 1, true, true));
    EXPECT_EQ(added, QStringList({"model new", "******", "model large-strain off"}));
    EXPECT_EQ(r.getTotalInputLines(), 3u);
    // The arguments are the first index and a count. Five lines are asked for from index 1, but
    // only two are left, so two come back; a start at the end gives an empty list.
    EXPECT_EQ(r.getInputLines(1, 5), QStringList({"******", "model large-strain off"}));
    EXPECT_TRUE(r.getInputLines(3, 1).isEmpty());
    EXPECT_EQ(r.getInputLines(0, UINT64_MAX).size(), 3);
    // With true the line takes the place of the last one, so the total stays at 3.
    input.addInput(InputLine("model large-strain on", "Keyboard", 1, false, true), true);
    EXPECT_EQ(r.getInputLines(2, 1), QStringList({"model large-strain on"}));
    // Trailing blanks go, lines left empty are dropped, and leading blanks stay.
    EXPECT_EQ(r.filterInputForDataFile({"a  ", "   ", "", " b"}), QStringList({"a", " b"}));
    // The program reads the same through the record's interface.
    const IInputRecord& program = r;
    EXPECT_EQ(program.getTotalInputLines(), 3u);
    EXPECT_EQ(program.getInputLines(1, 1), QStringList({"******"}));
    EXPECT_EQ(program.filterInputForDataFile({" c "}), QStringList({" c"}));
}

// Saves one record into a memory buffer and restores it into another. Both archives must use the
// same mode, and the first one is finished and gone before the buffer is rewound and read.
void roundTrip(Archive2::Mode mode, const InputRecord& from, InputRecord& to)
{
    shared::StreamBuffer buffer;
    {
        Archive2 a(buffer, Archive2::State::Save, mode, Archive2::Save);
        a.init();
        from.save(a);
        a.cleanup();
    }
    buffer.setPos(0);
    Archive2 a(buffer, Archive2::State::Restore, mode, Archive2::Save);
    a.init();
    to.restore(a);
    a.cleanup();
}

TEST_F(KernelInputTest, TheRecordBlockKeepsLinesFlagsAndFiles)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("run.dat");
    {
        shared::FileWrite f{IString(data)};
        ASSERT_TRUE(f.openText());
        f.writeString("model new\n");
    }
    InputRecord from;
    InputLine line("call run.dat", "Keyboard", 7, true, true);
    // The flags differ from one another on purpose: newAllowed_ is off, undone_ is on and
    // safeInterruptAllowed_ keeps its default of true, so flags swapped in the block would show.
    line.newAllowed_ = false;
    line.undone_ = true;
    from.addInput(line);
    from.addInput(InputLine("model new", data, 1, false, false));
    from.addFile(data, "data");
    // This file is never created: a file can be listed without existing.
    from.addFile(dir.filePath("t.tab"), "table");
    from.addFile(data, "data"); // again: keeps its place
    ASSERT_EQ(from.files().size(), 2);

    for (Archive2::Mode mode : {Archive2::Text, Archive2::Binary}) {
        InputRecord to;
        int64_t reset = -1;
        shared::Connector receiver;
        to.dataReset.connect(&receiver, [&](int64_t n) { reset = n; });
        roundTrip(mode, from, to);
        // dataReset carries the number of lines restored. The start value of -1 would show that it
        // was never sent.
        EXPECT_EQ(reset, 2);
        ASSERT_EQ(to.lines().size(), 2);
        const InputLine& back = to.lines()[0];
        EXPECT_EQ(back.text_, "call run.dat");
        EXPECT_EQ(back.source_, "Keyboard");
        EXPECT_EQ(back.line_, 7u);
        EXPECT_TRUE(back.undoStart_ && back.interactive_ && back.undone_);
        EXPECT_FALSE(back.newAllowed_);
        EXPECT_TRUE(back.safeInterruptAllowed_);
        EXPECT_EQ(to.files(), from.files());
        EXPECT_EQ(to.files()[0].order_, 0u);
        EXPECT_EQ(to.files()[1].order_, 1u);
        // The ten bytes are "model new" and its line end.
        EXPECT_EQ(to.files()[0].size_, 10);
    }
}

// The record against a plain list of the same lines, through edits and growth: texts of every
// kind (empty, ASCII, Latin-1, beyond the basic plane), sources that come back after others,
// replaced, removed and undone lines, and a block round trip.
TEST_F(KernelInputTest, TheRecordKeepsEveryLineAsGivenThroughEditsAndGrowth)
{
    const QStringList texts{"",
                            "model title 'x'",
                            QString::fromUtf8("model title 'd\xc3\xa9j\xc3\xa0'"),
                            QString::fromUtf8("; \xf0\x9f\x98\x80 and \xe6\xbc\xa2\xe5\xad\x97"),
                            QString(700, QChar('a')),
                            "zone create brick size 1 1 1"};
    const QStringList sources{"Keyboard", "/tmp/a.dat", "Keyboard", "/tmp/b.dat", "/tmp/a.dat"};
    InputRecord r;
    QList<InputLine> expected;
    // Compares the record with the plain list in both ways of reading it, lines() and
    // getInputLines(). A failing ASSERT leaves only this lambda, so the test itself goes on, and
    // the step name tells which check failed.
    auto check = [&](const char* step) {
        ASSERT_EQ(r.getTotalInputLines(), uint64_t(expected.size())) << step;
        const QList<InputLine>& lines = r.lines();
        ASSERT_EQ(lines.size(), expected.size()) << step;
        for (int i = 0; i < expected.size(); ++i) {
            const InputLine& a = lines[i];
            const InputLine& b = expected[i];
            ASSERT_EQ(a.text_, b.text_) << step << " line " << i;
            ASSERT_EQ(a.source_, b.source_) << step << " line " << i;
            ASSERT_EQ(a.line_, b.line_) << step << " line " << i;
            ASSERT_EQ(a.undoStart_, b.undoStart_) << step << " line " << i;
            ASSERT_EQ(a.interactive_, b.interactive_) << step << " line " << i;
            ASSERT_EQ(a.newAllowed_, b.newAllowed_) << step << " line " << i;
            ASSERT_EQ(a.undone_, b.undone_) << step << " line " << i;
        }
        QStringList all;
        for (const InputLine& l : expected)
            all.append(l.text_);
        ASSERT_EQ(r.getInputLines(0, UINT64_MAX), all) << step;
    };
    // Enough lines that both of the record's stores grow several times.
    for (uint32_t i = 0; i < 6000; ++i) {
        // The fields repeat at different steps, so their combinations vary. Line i = 10 takes text
        // 10 % 6 = 4, the 700 letters, and source 10 / 7 = 1, "/tmp/a.dat". It starts no command,
        // is interactive, and has newAllowed_ off.
        InputLine line(texts[int(i % uint32_t(texts.size()))],
                       sources[int(i / 7 % uint32_t(sources.size()))], i + 1, i % 3 == 0,
                       i % 2 == 0);
        line.newAllowed_ = i % 5 != 0;
        expected.append(line);
        // Given the line's own text as its masked text, this call must store the same as
        // addInput(). Alternating the two mixes both ways in one record.
        if (i % 2)
            r.addMaskedInput(line, line.text_);
        else
            r.addInput(line);
        // Reading the record in the middle of its growth must not disturb the lines added later.
        if (i == 10)
            check("a few lines");
    }
    check("grown");
    InputLine last("model title 'y'", "/tmp/c.dat", 9, true, false);
    r.addInput(last, true);
    expected.last() = last;
    r.removeLine(0);
    expected.removeFirst();
    // The index counts in the list as it stands after the first removal. The record goes from 6000
    // lines to 5999 and now to 5998.
    r.removeLine(4321);
    expected.removeAt(4321);
    r.removeLine(uint64_t(expected.size())); // past the end: nothing
    r.setUndone(2, true);
    expected[2].undone_ = true;
    // Taking the mark back must leave the line as it was before.
    r.setUndone(2, false);
    expected[2].undone_ = false;
    r.setUndone(5, true);
    expected[5].undone_ = true;
    check("edited");
    // Finds the expected answer by hand: the last line that starts a command and is not undone.
    // Here it is the replaced last line, index 5997, so the search ends at its first step.
    int64_t start = -1;
    for (int i = expected.size() - 1; i >= 0; --i) {
        if (expected[i].undoStart_ && !expected[i].undone_) {
            start = i;
            break;
        }
    }
    EXPECT_EQ(r.commandStart(1), start);
    // Marks the given line and all after it, here the last three, 5995 to 5997.
    r.setUndoneFrom(uint64_t(expected.size() - 3));
    for (int i = expected.size() - 3; i < expected.size(); ++i)
        expected[i].undone_ = true;
    check("undone from");
    for (Archive2::Mode mode : {Archive2::Text, Archive2::Binary}) {
        InputRecord to;
        // Restoring replaces what a record holds; were it to append, the count below would be one
        // too many.
        to.addInput(InputLine("replaced by the block", "Keyboard", 1, false, true));
        roundTrip(mode, r, to);
        ASSERT_EQ(to.lines().size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(to.lines()[i].text_, expected[i].text_) << i;
            ASSERT_EQ(to.lines()[i].source_, expected[i].source_) << i;
            ASSERT_EQ(to.lines()[i].undone_, expected[i].undone_) << i;
        }
    }
    r.clear();
    expected.clear();
    check("cleared");
    // Starts the emptied record with a text beyond ASCII and a source name it held before, so
    // nothing left over from the old lines may affect the new one.
    r.addInput(InputLine(texts[2], "Keyboard", 1, true, true));
    expected.append(InputLine(texts[2], "Keyboard", 1, true, true));
    check("after clearing");
}

TEST_F(KernelInputTest, ABlockUnderAnotherLabelThrowsAndKeepsTheRecord)
{
    shared::StreamBuffer buffer;
    {
        Archive2 a(buffer, Archive2::State::Save, Archive2::Text, Archive2::Save);
        a.init();
        // The block starts with a label that is not the record's own, so restore() has to refuse
        // it.
        a.save("Kernel", 1);
        a.cleanup();
    }
    buffer.setPos(0);
    InputRecord r;
    r.addInput(InputLine("model new", "Keyboard", 1, false, true));
    Archive2 a(buffer, Archive2::State::Restore, Archive2::Text, Archive2::Save);
    a.init();
    EXPECT_THROW(r.restore(a), Exception);
    // The label must be checked before the old lines are dropped, or the failed restore would
    // leave the record empty.
    EXPECT_EQ(r.getTotalInputLines(), 1u);
}

TEST_F(KernelInputTest, PlaybackOfTheRecordLeavesOutTheLastLinesAndUndoneOnes)
{
    KernelInput input(&host);
    for (const char* t : {"a", "b", "c", "d"})
        input.addInput(InputLine(t, "Keyboard", 1, false, true));
    input.record().setUndone(1, true);
    std::vector<std::pair<bool, double>> changes;
    shared::Connector receiver;
    input.record().playbackActiveChanged.connect(
        &receiver, [&](bool on, double share) { changes.emplace_back(on, share); });
    // The argument is the number of lines left out at the end. Of a, b, c and d this drops d, and
    // b is skipped as undone, so a and c are played.
    input.startPlayback(1u);
    EXPECT_TRUE(input.isPlayback());
    QStringList played;
    InputLine line;
    // The call that finds no further line returns false and also ends the playback, so nothing
    // else has to stop it.
    while (input.nextPlaybackLine(&line))
        played.append(line.text_);
    EXPECT_EQ(played, QStringList({"a", "c"}));
    EXPECT_FALSE(input.isPlayback());
    ASSERT_FALSE(changes.empty());
    EXPECT_TRUE(changes.front().first);
    EXPECT_FALSE(changes.back().first);

    // A file that cannot be opened is reported by the result false, not by an exception.
    EXPECT_FALSE(input.startPlayback(QString("/nonexistent/run.dat")));
    EXPECT_FALSE(input.isPlayback());
    input.reset();
    EXPECT_EQ(input.record().getTotalInputLines(), 0u);
    EXPECT_EQ(input.timeProcessing(), 0u);
}

TEST_F(KernelInputTest, PlaybackFilesAreReadWholeOrRefused)
{
    KernelInput input(&host);
    QTemporaryDir dir;
    const QString good = dir.filePath("run.dat");
    const QString nul = dir.filePath("nul.dat");
    // The length 6 is given because the constructor would otherwise stop at the NUL. The files are
    // opened without text mode, so "\r\n" is written as it stands, and the first one checks that
    // both line ends are accepted.
    for (const auto& [path, bytes] : {std::pair{good, QByteArray("a\r\nb\n")},
                                      std::pair{nul, QByteArray("a\nb\0c\n", 6)}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ASSERT_TRUE(input.startPlayback(good));
    QStringList played;
    InputLine line;
    while (input.nextPlaybackLine(&line))
        played.append(line.text_);
    EXPECT_EQ(played, QStringList({"a", "b"}));
    // Today the rest of the file would be cut off at the NUL; it is an error naming its line.
    EXPECT_EQ(errorOf([&] { input.startPlayback(nul); }),
              "Playback file \"" + nul.toStdString() + "\" holds a NUL byte in line 2.");
    // A refused file must not leave playback switched on.
    EXPECT_FALSE(input.isPlayback());
}

TEST_F(KernelInputTest, TheErrorRecordKeepsTheLastErrors)
{
    KernelInput input(&host);
    // The numbers 1 to maxErrors + 50 are added. The 50 oldest fall out, so the first one kept is
    // 51.
    for (int i = 1; i <= KernelInput::maxErrors + 50; ++i)
        input.addError(QString::number(i));
    ASSERT_EQ(input.errors().size(), KernelInput::maxErrors);
    EXPECT_EQ(input.errors().front(), QString::number(51));
    EXPECT_EQ(input.errors().back(), QString::number(KernelInput::maxErrors + 50));
}

} // namespace
} // namespace kelvor::test
