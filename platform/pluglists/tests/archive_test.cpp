// The three lists through the archive: histories, traces and tables saved and read back (IDs,
// names, labels, samples, a reference between histories remapped), in every archive layout
// and through a file; a cut or inconsistent block raises an error and leaves the list empty.
#include "fakekinds.h"

#include "pluglists/include/table.h"

#include "base/src/baseexception.h"
#include "shared/src/file.h"
#include "shared/src/stream.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using kelvor::Archive2;
using kelvor::Label;
using kelvor::Thing;
using kelvorxd::HistoryList;
using kelvorxd::ParticleTraceList;
using kelvorxd::Table;
using kelvorxd::TableList;
using listtest::CounterHistory;
using listtest::WalkingTrace;

struct Layout {
    const char* name;
    Archive2::Mode mode;
    Archive2::FileFormat format;
};
// Tests that need a single layout take entry 1, the plain binary one, so the order matters.
const Layout archiveLayouts[] = {
    {"text", Archive2::Text, Archive2::Original},
    {"binary", Archive2::Binary, Archive2::Original},
    {"bytepack", Archive2::Binary, Archive2::BytePack},
};

// The three lists of one engine, with the test kinds registered.
struct Lists {
    Lists()
    {
        // The two prototypes share the keyword "counter" and differ in step, which decides whether
        // they accept "up" or "down".
        histories.registerHistory(new CounterHistory(QString(), 1));
        histories.registerHistory(new CounterHistory(QString(), -1));
        traces.registerParticleTrace(new WalkingTrace());
    }
    HistoryList histories;
    ParticleTraceList traces;
    TableList tables;
};

// Builds the state that expectRestored() checks number by number, so the two must change together.
// The second history joins between the two samples: the record of step 10 holds 1 alone, the
// record of step 20 holds 2 and -1.
void fill(Lists& l)
{
    auto* a = static_cast<CounterHistory*>(l.histories.add(new CounterHistory("disp", 1)));
    l.histories.storeAll(10);
    // With an empty name the list names the history after its ID, which is why it is later looked
    // up as "2".
    auto* b = static_cast<CounterHistory*>(l.histories.add(new CounterHistory(QString(), -1)));
    b->setLabel("Going down");
    // A reference from one history to another cannot be stored as a pointer; it exercises the
    // handles and the remap pass.
    b->refer(a);
    l.histories.storeAll(20);
    l.histories.setNStep(7);
    l.traces.addParticleTrace(new WalkingTrace("w"));
    l.traces.storeAll(1);
    l.traces.storeAll(2);
    Table* t = l.tables.findOrCreateWithName("curve");
    t->add(DVect2(0.0, 1.0));
    t->add(DVect2(2.0, 5.0));
    t->setLabel("A curve");
}

std::string saveLists(const Lists& l, const Layout& layout)
{
    Thing::clearAllHandles();
    shared::StreamBuffer buffer;
    Archive2 a(buffer, Archive2::State::Save, layout.mode, Archive2::Save);
    a.setSaveFormat(layout.format);
    a.init();
    a.saveObj("Tables", l.tables);
    a.saveObj("Histories", l.histories);
    a.saveObj("ParticleTraces", l.traces);
    // The archive is finished before the bytes are taken from the buffer.
    a.cleanup();
    return buffer.toByteArray().toStdString();
}

// Works in two passes: the first reads the blocks and leaves references as handles, the second
// turns the handles into pointers once all the objects exist.
void restoreLists(const std::string& bytes, Lists& l, const Layout& layout)
{
    Thing::clearAllHandles();
    Thing::setMapped(false);
    // The destructor switches mapping back on even when a restore throws, as it does in the test
    // with cut blocks. Later tests would otherwise run with mapping off.
    struct Mapped {
        ~Mapped() { Thing::setMapped(true); }
    } mapped;
    shared::StreamBuffer buffer(QByteArray::fromStdString(bytes));
    Archive2 a(buffer, Archive2::State::Restore, layout.mode, Archive2::Save);
    a.setRestoreFormat(layout.format);
    a.init();
    // One turn for each block that saveLists() writes. The label picks the list, so the order of
    // the blocks does not matter here, but their number does.
    for (int block = 0; block < 3; ++block) {
        const std::uint64_t label = a.restoreLabel();
        if (label == Label("Tables").encode_)
            a.restoreObj(l.tables);
        else if (label == Label("Histories").encode_)
            a.restoreObj(l.histories);
        else if (label == Label("ParticleTraces").encode_)
            a.restoreObj(l.traces);
        else
            a.skipValue();
    }
    a.cleanup();
    a.setState(Archive2::State::Remap);
    // The remap pass works on the objects in memory, so the archive gets no stream.
    a.setTarget(static_cast<shared::Stream*>(nullptr));
    a.init();
    a.remapObj(l.tables);
    a.remapObj(l.histories);
    a.remapObj(l.traces);
    a.cleanup();
}

void expectRestored(Lists& l)
{
    ASSERT_EQ(l.histories.size(), 2u);
    auto* a = static_cast<CounterHistory*>(l.histories.lookup("disp"));
    auto* b = static_cast<CounterHistory*>(l.histories.lookup("2"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getID(), 1u);
    EXPECT_EQ(b->getName(), IString("2"));
    EXPECT_EQ(b->getLabel(), "Going down");
    EXPECT_EQ(a->getLabel(), "Counting up");
    EXPECT_EQ(b->stepSize(), -1);
    // Compares pointers: the reference must lead to the restored "disp", not merely to a history
    // with equal contents.
    EXPECT_EQ(b->other(), a);
    // The second history missed the record at position 0, so its samples start at position 1.
    EXPECT_EQ(b->getStartPosition(), 1);
    EXPECT_EQ(a->getValueRange(), std::make_pair(1.0, 2.0));
    EXPECT_EQ(l.histories.getNStep(), 7u);
    std::vector<double> values;
    std::vector<bool> valid;
    std::uint64_t step = 0;
    // getData() returns the position of the following record, and 0 when there is none to read:
    // positions 0 and 1 give 1 and 2, and position 2 gives 0.
    ASSERT_EQ(l.histories.getData(0, &values, &valid, &step), 1);
    EXPECT_EQ(step, 10u);
    // One flag, because only "disp" existed when step 10 was sampled.
    EXPECT_EQ(valid, (std::vector<bool>{true}));
    ASSERT_EQ(l.histories.getData(1, &values, &valid, &step), 2);
    EXPECT_EQ(values, (std::vector<double>{2.0, -1.0}));
    EXPECT_EQ(l.histories.getData(2, &values, &valid, &step), 0);
    // A history added after the restore takes the next ID and storage index.
    EXPECT_EQ(l.histories.add(new CounterHistory("more", 1))->getStorageIndex(), 2);
    EXPECT_EQ(l.histories.lookup("more")->getID(), 3u);

    ASSERT_EQ(l.traces.size(), 1u);
    const auto* w = l.traces.lookup("w");
    ASSERT_NE(w, nullptr);
    // The walker reports a constant velocity of 2 along y, while its two samples lie at x = 1 and
    // x = 2.
    EXPECT_DOUBLE_EQ(w->getMaxVelocity(), 2.0);
    EXPECT_DOUBLE_EQ(w->getTraceExtent().tx2_, 2.0);
    QVector<DVect> positions;
    QVector<bool> ok;
    int traceStep = 0;
    ASSERT_EQ(l.traces.getData(1, &positions, nullptr, &ok, &traceStep), 2);
    EXPECT_EQ(traceStep, 2);
    EXPECT_DOUBLE_EQ(positions[0].x(), 2.0);

    const Table* t = l.tables.find("curve");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getLabel(), "A curve");
    // Exact comparison is fair even for the text layout, since these small whole numbers survive
    // printing unchanged.
    EXPECT_EQ(t->points(), (std::vector<DVect2>{DVect2(0.0, 1.0), DVect2(2.0, 5.0)}));
}

TEST(ListArchive, TheListsComeBackWithTheirSamplesInEveryLayout)
{
    for (const Layout& layout : archiveLayouts) {
        SCOPED_TRACE(layout.name);
        Lists saved;
        fill(saved);
        const std::string bytes = saveLists(saved, layout);
        Lists restored;
        restored.histories.add(new CounterHistory("stale", 1)); // replaced by the restore
        restoreLists(bytes, restored, layout);
        // A failed ASSERT leaves expectRestored() but not this loop, so the remaining layouts are
        // still tried; the trace names the one that failed.
        expectRestored(restored);
    }
}

TEST(ListArchive, TheListsComeBackThroughAFile)
{
    QTemporaryDir dir;
    const IString path(dir.filePath("lists.sav"));
    Lists saved;
    fill(saved);
    const std::string bytes = saveLists(saved, archiveLayouts[1]);
    {
        // Both ends open the file in binary mode, so no byte is altered as a line end. The writer
        // is closed before the reader opens the same path.
        shared::FileWriteErr f(path);
        f.open(shared::IFile::Binary, shared::IFile::Truncate);
        f.write(bytes.data(), bytes.size());
        f.close();
    }
    shared::FileReadErr f(path);
    f.open(shared::IFile::Binary);
    const std::string back = f.readAll();
    Lists restored;
    restoreLists(back, restored, archiveLayouts[1]);
    expectRestored(restored);
}

TEST(ListArchive, ACutBlockRaisesAnErrorWithoutACrash)
{
    Lists saved;
    fill(saved);
    const std::string bytes = saveLists(saved, archiveLayouts[1]);
    // The cuts fall early, in the middle and three bytes before the end, so the last one loses no
    // more than the tail.
    for (std::size_t cut : {bytes.size() / 4, bytes.size() / 2, bytes.size() - 3}) {
        SCOPED_TRACE(cut);
        Lists restored;
        EXPECT_THROW(restoreLists(bytes.substr(0, cut), restored, archiveLayouts[1]), Exception);
        // Whatever the cut left behind samples and walks within its records.
        restored.histories.storeAll(1);
        restored.traces.storeAll(1);
        std::vector<double> values;
        std::vector<bool> valid;
        // Each call hands back the next position, and 0 ends the walk. A record may hold fewer
        // values than there are histories, since some may have joined later, but not more.
        for (std::int64_t p = restored.histories.getData(0, &values, &valid, nullptr); p;
             p = restored.histories.getData(p, &values, &valid, nullptr))
            EXPECT_LE(values.size(), restored.histories.size());
    }
}

// Blocks whose parts contradict each other, made by saving a list with one label changed.
TEST(ListArchive, AnInconsistentHistoryBlockIsRefusedAndLeavesTheListEmpty)
{
    using Edit = std::function<void(Archive2&)>;
    // Each edit contradicts what fill() stored: two records of one and two values, two histories
    // with storage indices 0 and 1, and steps 10 and 20 in rising order. The message tells which
    // check refused the block.
    struct Case {
        const char* name;
        Edit edit;
        const char* error;
    } cases[] = {
        {"offsets", [](Archive2& a) { a.save("Offsets", std::vector<std::uint64_t>{0, 2}); },
         "The history block is corrupt: record offsets do not match the record count."},
        {"width", [](Archive2& a) { a.save("NextIndex", 1); },
         "The history block is corrupt: a history has an impossible storage index."},
        {"steps", [](Archive2& a) { a.save("Steps", std::vector<std::uint64_t>{20, 10}); },
         "The history block is corrupt: the records are out of step order."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lists saved;
        fill(saved);
        Thing::clearAllHandles();
        shared::StreamBuffer buffer;
        {
            // The inner scope ends the archive before the buffer is read back.
            Archive2 a(buffer, Archive2::State::Save, Archive2::Text, Archive2::Save);
            a.init();
            // The block as the list writes it, then the edited label, which wins on restore.
            a.saveObjFunc(
                "Histories",
                [&](Archive2& ar) {
                    saved.histories.save(ar);
                    c.edit(ar);
                },
                typeid(HistoryList));
            a.cleanup();
        }
        Lists restored;
        Thing::setMapped(false);
        shared::StreamBuffer in(buffer.toByteArray());
        Archive2 r(in, Archive2::State::Restore, Archive2::Text, Archive2::Save);
        r.init();
        ASSERT_EQ(r.restoreLabel(), Label("Histories").encode_);
        // A plain try block is used because the message is compared as well as the type of the
        // exception.
        try {
            r.restoreObj(restored.histories);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        Thing::setMapped(true);
        // A refused block must leave neither histories nor records, so the walk ends at once with
        // 0.
        EXPECT_EQ(restored.histories.size(), 0u);
        EXPECT_EQ(restored.histories.getData(0, nullptr, nullptr, nullptr), 0);
    }
}

} // namespace
