// Archive throughput in MB/s (bytes of the archive per second): save and restore of a model of
// 20,000 zone-like objects to and from a file, in Binary (Original), BytePack and Text, against
// writing and reading the same bytes to the same file system in one call. Also a 2,000-level
// chain of nested objects (three continuation threads each way) and the rate of skipping
// unknown labels. Files go to $KELVOR_BENCH_DIR or /tmp.
//
// Run: build-bench/bench/archive_bench --benchmark_counters_tabular=true
#include "shared/src/file.h"
#include "shared/src/stream.h"

#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using kelvor::Archive2;
using kelvor::Label;
using State = Archive2::State;

// Zone and Model save themselves as labelled values and restore by label: save writes a label
// ahead of each value, and restore is handed a label and reads what follows it. saveModel drives
// the writing side into a file and returns the archive's length, which the byte rates of BM_Save
// and BM_Restore are based on. BM_Restore, the plain copies and BM_SkipAll make their input
// through saveModel before timing starts, so none depends on another benchmark having run.
// DeepChain works apart from this, on its own Link type and a memory buffer.
struct Zone {
    uint64_t id = 0;
    double position[3] = {};
    double stress[6] = {};
    double density = 0;
    int32_t group = 0;
    bool flag = false;
    QString name;

    // The labels, tuple types and element counts must agree with the cases in restore, so change
    // both together. A label that restore does not know is refused there and its field keeps its
    // default.
    void save(Archive2& a) const
    {
        a.save("Id", id);
        a.saveLabel("Position");
        a.saveTuple(Archive2::Type::DVect3, position, 3);
        a.saveLabel("Stress");
        a.saveTuple(Archive2::Type::SymTensor, stress, 6);
        a.save("Density", density);
        a.save("Group", group);
        a.save("Flag", flag);
        a.save("Name", name);
    }
    // Picks the field by label, so the order of the saved items does not matter here. The encoded
    // labels are case constants, which means two names with the same code would not compile. False
    // means the label was not taken and nothing was read for it.
    bool restore(Archive2& a, uint64_t label)
    {
        switch (label) {
        case Label("Id").encode_:
            return a.restore(id);
        case Label("Position").encode_:
            a.restoreTuple(Archive2::Type::DVect3, position, 3);
            return true;
        case Label("Stress").encode_:
            a.restoreTuple(Archive2::Type::SymTensor, stress, 6);
            return true;
        case Label("Density").encode_:
            return a.restore(density);
        case Label("Group").encode_:
            return a.restore(group);
        case Label("Flag").encode_:
            return a.restore(flag);
        case Label("Name").encode_:
            return a.restore(name);
        default:
            return false;
        }
    }
};

struct Model {
    std::vector<Zone> zones;
    std::vector<double> history;

    void save(Archive2& a) const
    {
        a.saveLabel("Contents");
        a.addDivider();
        {
            // The size given here has to equal the number of saveObj calls in the loop. The braces
            // end the array object's life before the count and the History label are written.
            Archive2::ArraySave array(a, zones.size(), Archive2::Type::Object, Archive2::Auto);
            for (const Zone& z : zones)
                a.saveObj(Label(), z);
        }
        a.addCount();
        a.save("History", history);
    }
    bool restore(Archive2& a, uint64_t label)
    {
        if (label == Label("Contents").encode_) {
            // Without this, restoring into a model that already holds zones would append to them.
            zones.clear();
            a.startArrayRestore();
            // Elements are restored in place in the vector, and the reference from back() is used
            // only until the next emplace_back, which may move the storage.
            while (a.checkArray()) {
                zones.emplace_back();
                a.restoreObj(zones.back());
            }
            return true;
        }
        if (label == Label("History").encode_)
            return a.restore(history);
        return false;
    }
};

// Built on the first call and kept until the program ends, so the three layouts save identical
// data.
const Model& model()
{
    static const Model m = [] {
        Model built;
        for (int i = 0; i < 20000; ++i) {
            Zone z;
            // For i = 3 this gives id 4, position 1.11, 2.11, 3.11, stress from -250000 to
            // -1500000, density 2653, group 3, flag true and name "zone3".
            z.id = uint64_t(i + 1);
            for (int k = 0; k < 3; ++k)
                z.position[k] = i * 0.37 + k;
            for (int k = 0; k < 6; ++k)
                z.stress[k] = -1e6 * (k + 1) / (i + 1.0);
            z.density = 2650.0 + i % 7;
            z.group = i % 13;
            z.flag = i % 2;
            z.name = QString("zone%1").arg(i);
            built.zones.push_back(z);
        }
        built.history.assign(100000, 0.125);
        return built;
    }();
    return m;
}

std::string path(const char* name)
{
    // getenv gives null for an unset variable, which must not reach the std::string constructor.
    // With the default, "text" becomes /tmp/kelvor-archive-bench-text.
    const char* dir = std::getenv("KELVOR_BENCH_DIR");
    return std::string(dir ? dir : "/tmp") + "/kelvor-archive-bench-" + name;
}

struct LayoutArg {
    Archive2::Mode mode;
    Archive2::FileFormat format;
    const char* name;
};
// The benchmark argument indexes this table, so a new row also needs a wider DenseRange in the
// registrations below. The name serves both as the printed label and as the file's suffix, so it
// has to be unique.
const LayoutArg layoutArgs[] = {{Archive2::Binary, Archive2::Original, "binary"},
                                {Archive2::Binary, Archive2::BytePack, "bytepack"},
                                {Archive2::Text, Archive2::Original, "text"}};

uint64_t saveModel(const LayoutArg& l, const std::string& file)
{
    shared::FileWriteErr out{IString(file)};
    out.open();
    Archive2 a(out, State::Save, l.mode, Archive2::Save);
    // The format is chosen before init starts the archive.
    a.setSaveFormat(l.format);
    a.init();
    a.saveObj("Model", model());
    // Cleanup precedes the position, so the returned length covers anything it still writes, and
    // it precedes the close, while the stream can still take data.
    a.cleanup();
    const uint64_t bytes = a.position();
    out.close();
    return bytes;
}

void BM_Save(benchmark::State& state)
{
    const LayoutArg& l = layoutArgs[state.range(0)];
    const std::string file = path(l.name);
    uint64_t bytes = 0;
    for (auto _ : state)
        bytes = saveModel(l, file);
    state.SetLabel(l.name);
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
    state.counters["file_MB"] = double(bytes) / 1e6;
}

void BM_Restore(benchmark::State& state)
{
    const LayoutArg& l = layoutArgs[state.range(0)];
    const std::string file = path(l.name);
    const uint64_t bytes = saveModel(l, file);
    for (auto _ : state) {
        // A fresh model for each pass, so opening the file, growing the vectors and freeing them
        // are part of the measured time.
        Model m;
        shared::FileReadErr in{IString(file)};
        in.open();
        // Text is passed for the binary layouts too; nothing from l reaches this archive, so the
        // layout can come only from the stream.
        Archive2 a(in, State::Restore, Archive2::Text, Archive2::Save);
        a.init();
        // Consumes the "Model" label that saveModel wrote, leaving the archive at the object
        // itself.
        a.restoreLabel();
        a.restoreObj(m);
        a.cleanup();
        benchmark::DoNotOptimize(m.zones.size());
    }
    state.SetLabel(l.name);
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
}

// The same bytes written and read in one call each: the file system's own rate.
std::string archiveBytes(const LayoutArg& l)
{
    const std::string file = path(l.name);
    saveModel(l, file);
    shared::FileReadErr in{IString(file)};
    in.open();
    return in.readAll();
}

void BM_PlainWrite(benchmark::State& state)
{
    const LayoutArg& l = layoutArgs[state.range(0)];
    const std::string bytes = archiveBytes(l);
    // A file of its own, so the archive under the layout's name is not overwritten.
    const std::string file = path("plain");
    for (auto _ : state) {
        shared::FileWriteErr out{IString(file)};
        out.open();
        out.write(bytes.data(), bytes.size());
        out.close();
    }
    state.SetLabel(l.name);
    state.SetBytesProcessed(int64_t(bytes.size()) * state.iterations());
}

void BM_PlainRead(benchmark::State& state)
{
    const LayoutArg& l = layoutArgs[state.range(0)];
    const std::string bytes = archiveBytes(l);
    const std::string file = path(l.name);
    // Allocated once at full size outside the loop, which leaves only the open and the read to be
    // timed.
    std::string buffer(bytes.size(), '\0');
    for (auto _ : state) {
        shared::FileReadErr in{IString(file)};
        in.open();
        benchmark::DoNotOptimize(in.read(buffer.data(), buffer.size()));
    }
    state.SetLabel(l.name);
    state.SetBytesProcessed(int64_t(bytes.size()) * state.iterations());
}

// A chain of 2,000 nested objects saved and restored in memory: three hand-offs to
// continuation threads each way.
struct Link {
    int level = 0;
    // Each link owns the next, so destroying the head runs nested destructors down the whole
    // chain.
    std::unique_ptr<Link> next;
    void save(Archive2& a) const
    {
        a.save("L", level);
        // The end of the chain is marked by the missing "Next" label; on restore, next then simply
        // stays null.
        if (next)
            a.saveObj("Next", *next);
    }
    bool restore(Archive2& a, uint64_t label)
    {
        if (label == Label("L").encode_)
            return a.restore(level);
        if (label == Label("Next").encode_) {
            next = std::make_unique<Link>();
            // Recurses through the archive: restoring the child calls this method again one level
            // down.
            return a.restoreObj(*next);
        }
        return false;
    }
};

void BM_DeepChain(benchmark::State& state)
{
    Link root;
    Link* tail = &root;
    // The root is level 0 and the loop adds levels 1 to 1999, making 2,000 links.
    for (int i = 1; i < 2000; ++i) {
        tail->next = std::make_unique<Link>();
        tail = tail->next.get();
        tail->level = i;
    }
    for (auto _ : state) {
        shared::StreamBuffer buffer;
        {
            // The inner scope destroys the saving archive before the buffer is rewound and handed
            // to the restoring one.
            Archive2 a(buffer, State::Save, Archive2::Binary, Archive2::Buffer);
            a.init();
            a.saveObj("Chain", root);
            a.cleanup();
        }
        buffer.setPos(0);
        Link back;
        Archive2 a(buffer, State::Restore, Archive2::Binary, Archive2::Buffer);
        a.init();
        a.restoreLabel();
        a.restoreObj(back);
        a.cleanup();
    }
}

// Restoring the model into an object that takes no label: every item is skipped.
void BM_SkipAll(benchmark::State& state)
{
    const LayoutArg& l = layoutArgs[state.range(0)];
    const std::string bytes = archiveBytes(l);
    struct Nothing {
        bool restore(Archive2&, uint64_t) { return false; }
    };
    for (auto _ : state) {
        // Built anew in the loop because a restore moves the buffer's position, so its
        // construction is timed as well.
        shared::StreamBuffer buffer(bytes);
        Archive2 a(buffer, State::Restore, Archive2::Text, Archive2::Save);
        a.init();
        a.restoreLabel();
        Nothing n;
        a.restoreObj(n);
        a.cleanup();
    }
    state.SetLabel(l.name);
    state.SetBytesProcessed(int64_t(bytes.size()) * state.iterations());
}

// Wall-clock time is used because the main thread's CPU time would leave out waits for the disk
// and work done on other threads.
BENCHMARK(BM_Save)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWrite)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Restore)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRead)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SkipAll)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeepChain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
