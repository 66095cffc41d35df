// Object containers against the standard containers doing the same work, on 10^6 objects:
// insert, find by ID (in random order), erase (in random order) and a full iteration, with
// dense IDs (1..N, the dense array) and sparse IDs (steps of 1000, the hash map). The objects
// are made once; every variant inserts the same pointers and gives each object its ID, so
// allocation of the objects is not timed. The std::vector variants index by ID for dense IDs and
// keep (ID, object) pairs sorted by ID, searched by bisection, for sparse IDs.
#include "utility/src/container.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using namespace kelvor;

constexpr std::uint64_t N = 1000000;

class Obj : public ThingID, public Link<Obj> {
public:
    static constexpr TType type_ = 1900000100;
    TType getType() const override { return type_; }
    const void* convertToType(const TType& t) const override
    {
        // With two base classes, a base part may lie at another address than the whole object, so
        // the pointer is fixed as Obj before it becomes a void pointer. Other type tags are left
        // to the base.
        return t == type_ ? static_cast<const Obj*>(this) : ThingID::convertToType(t);
    }
    // Left at 1 throughout, so a full pass over the objects sums to N.
    std::uint64_t value = 1;
};

using List = Container<Obj>;

// Holds the objects, the ID meant for each one and the order of random access. The IDs rise with
// the index: 1, 2, 3 up to 1,000,000 when dense, and 1, 1001, 2001 up to 999,999,001 when sparse.
// VectorIndex needs that rising order to keep its pairs sorted.
struct Pool {
    explicit Pool(bool sparse)
    {
        objects.reserve(N);
        ids.reserve(N);
        for (std::uint64_t i = 0; i < N; ++i) {
            objects.push_back(std::make_unique<Obj>());
            ids.push_back(sparse ? i * 1000 + 1 : i + 1);
        }
        order.resize(N);
        std::iota(order.begin(), order.end(), std::uint64_t(0));
        // The fixed seed gives every variant the same order of access, so their times can be
        // compared.
        std::shuffle(order.begin(), order.end(), std::mt19937_64(42));
    }
    std::vector<std::unique_ptr<Obj>> objects;
    std::vector<std::uint64_t> ids;
    std::vector<std::uint64_t> order; // a random permutation of 0..N-1
};

const Pool& pool(bool sparse)
{
    // Both pools are built on the first call, whichever is asked for, and live until the program
    // ends. The benchmarks call pool() ahead of their timed loops, so this cost stays out of the
    // figures.
    static const Pool dense(false);
    static const Pool spread(true);
    return sparse ? spread : dense;
}

void fill(List& c, const Pool& p)
{
    for (std::uint64_t i = 0; i < N; ++i) {
        Obj* o = p.objects[i].get();
        // The object may still carry the ID an earlier variant gave it, so that is cleared before
        // push_back is passed the new one.
        o->id(0);
        c.push_back(o, p.ids[i]);
    }
}

// Hands the objects back to the pool without deleting them.
void drain(List& c, const Pool& p)
{
    // The pool's unique_ptrs own the objects, so a filled container must be emptied this way, or
    // by remove(), before it is destroyed.
    for (const auto& o : p.objects)
        c.silentRemove(o.get());
}

// The standard baselines.
struct VectorIndex {
    std::vector<Obj*> byId;                            // dense: entry id - 1
    std::vector<std::pair<std::uint64_t, Obj*>> pairs; // sparse: sorted by ID
    bool sparse = false;

    // Also stores the ID in the object, as the container variant does, so that erase can later be
    // driven by getID().
    void insert(std::uint64_t id, Obj* o)
    {
        o->id(id);
        if (sparse)
            pairs.emplace_back(id, o); // IDs arrive in increasing order
        else {
            // Slots skipped by a jump in the IDs are null: ID 5 put into an empty index makes five
            // slots, with the object in the last.
            if (byId.size() < id)
                byId.resize(id, nullptr);
            byId[id - 1] = o;
        }
    }
    Obj* find(std::uint64_t id) const
    {
        // ID 0 needs no test of its own: the unsigned subtraction wraps to the largest value,
        // which fails the bounds check and gives null.
        if (!sparse)
            return id - 1 < byId.size() ? byId[id - 1] : nullptr;
        // Bisection stops at the first entry whose ID is not below the one sought, so the ID must
        // be compared again. With 1, 1001 and 2001 held, a search for 1500 stops at 2001 and gives
        // null.
        auto it = std::lower_bound(pairs.begin(), pairs.end(), id,
                                   [](const auto& e, std::uint64_t v) { return e.first < v; });
        return it != pairs.end() && it->first == id ? it->second : nullptr;
    }
    // Empties the slot without closing the gap, so no later entry moves. The ID must have been
    // inserted before, since neither branch checks for a missing one.
    void erase(std::uint64_t id)
    {
        if (!sparse) {
            byId[id - 1] = nullptr;
            return;
        }
        auto it = std::lower_bound(pairs.begin(), pairs.end(), id,
                                   [](const auto& e, std::uint64_t v) { return e.first < v; });
        // The ID stays in the pair, which keeps the sequence sorted for later searches; find()
        // then returns null for it.
        it->second = nullptr;
    }
    std::uint64_t sum() const
    {
        // Erased and skipped slots are null and count as 0.
        std::uint64_t s = 0;
        if (sparse) {
            for (const auto& e : pairs)
                s += e.second ? e.second->value : 0;
        } else {
            for (const Obj* o : byId)
                s += o ? o->value : 0;
        }
        return s;
    }
};

using Map = std::unordered_map<std::uint64_t, Obj*>;

// Insert.

void BM_ContainerInsert(benchmark::State& state)
{
    const Pool& p = pool(state.range(0) != 0);
    for (auto _ : state) {
        List c;
        fill(c, p);
        // Handing the objects back is not part of an insertion. The container itself ends after
        // the timer resumes, by then empty.
        state.PauseTiming();
        drain(c, p);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * N);
}

void BM_VectorInsert(benchmark::State& state)
{
    const Pool& p = pool(state.range(0) != 0);
    for (auto _ : state) {
        // Starts without reserved space, so the growth of the vector is part of the insert time.
        VectorIndex v;
        v.sparse = state.range(0) != 0;
        for (std::uint64_t i = 0; i < N; ++i)
            v.insert(p.ids[i], p.objects[i].get());
        // Only one of the two vectors is filled, depending on sparse, so both are kept from being
        // optimized away.
        benchmark::DoNotOptimize(v.byId.data());
        benchmark::DoNotOptimize(v.pairs.data());
    }
    state.SetItemsProcessed(state.iterations() * N);
}

void BM_MapInsert(benchmark::State& state)
{
    const Pool& p = pool(state.range(0) != 0);
    for (auto _ : state) {
        Map m;
        for (std::uint64_t i = 0; i < N; ++i) {
            // Writing the ID into the object is work the other two insert variants do as well.
            p.objects[i]->id(p.ids[i]);
            m.emplace(p.ids[i], p.objects[i].get());
        }
        benchmark::DoNotOptimize(m.size());
    }
    state.SetItemsProcessed(state.iterations() * N);
}

// Find by ID, in random order.

void BM_ContainerFind(benchmark::State& state)
{
    const Pool& p = pool(state.range(0) != 0);
    List c;
    fill(c, p);
    for (auto _ : state) {
        std::uint64_t s = 0;
        // Reading a field of the found object makes each lookup touch the object, not just the
        // index. Every ID in the pool is present, so the result is used without a null test.
        for (std::uint64_t k : p.order)
            s += c.findWithID(p.ids[k])->value;
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * N);
    drain(c, p);
}

void BM_VectorFind(benchmark::State& state)
{
    const Pool& p = pool(state.range(0) != 0);
    VectorIndex v;
    v.sparse = state.range(0) != 0;
    for (std::uint64_t i = 0; i < N; ++i)
        v.insert(p.ids[i], p.objects[i].get());
    for (auto _ : state) {
        std::uint64_t s = 0;
        for (std::uint64_t k : p.order)
            s += v.find(p.ids[k])->value;
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * N);
}

void BM_MapFind(benchmark::State& state)
{
    const Pool& p = pool(state.range(0) != 0);
    Map m;
    for (std::uint64_t i = 0; i < N; ++i)
        m.emplace(p.ids[i], p.objects[i].get());
    for (auto _ : state) {
        std::uint64_t s = 0;
        for (std::uint64_t k : p.order)
            s += m.find(p.ids[k])->second->value;
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * N);
}

// Erase every object, in random order (the objects go back to the pool, not deleted). Each
// variant is handed the object and reads its ID.

void BM_ContainerErase(benchmark::State& state)
{
    const Pool& p = pool(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        // Kept on the heap so that it can be destroyed by reset() while the timer is paused. By
        // then each object has been removed, so none of the pool's objects is left in it.
        auto c = std::make_unique<List>();
        fill(*c, p);
        state.ResumeTiming();
        for (std::uint64_t k : p.order)
            c->remove(p.objects[k].get());
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * N);
}

void BM_VectorErase(benchmark::State& state)
{
    const Pool& p = pool(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        VectorIndex v;
        v.sparse = state.range(0) != 0;
        for (std::uint64_t i = 0; i < N; ++i)
            v.insert(p.ids[i], p.objects[i].get());
        state.ResumeTiming();
        for (std::uint64_t k : p.order)
            v.erase(p.objects[k]->getID());
        benchmark::DoNotOptimize(v.byId.data());
    }
    state.SetItemsProcessed(state.iterations() * N);
}

void BM_MapErase(benchmark::State& state)
{
    const Pool& p = pool(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        // On the heap for the same reason: the map's destruction falls into the paused part.
        auto m = std::make_unique<Map>();
        for (std::uint64_t i = 0; i < N; ++i)
            m->emplace(p.ids[i], p.objects[i].get());
        state.ResumeTiming();
        for (std::uint64_t k : p.order)
            m->erase(p.objects[k]->getID());
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * N);
}

// A full iteration, summing one field of every object.

void BM_ContainerIterate(benchmark::State& state)
{
    const Pool& p = pool(state.range(0) != 0);
    List c;
    fill(c, p);
    for (auto _ : state) {
        std::uint64_t s = 0;
        for (const Obj& o : c)
            s += o.value;
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * N);
    drain(c, p);
}

// The same through the interface's iteration protocol.
void BM_ContainerIterateInterface(benchmark::State& state)
{
    const Pool& p = pool(state.range(0) != 0);
    List c;
    fill(c, p);
    // Calls through this reference use only what the interface offers, in contrast to the typed
    // loop of BM_ContainerIterate.
    const IContainer& ic = c;
    for (auto _ : state) {
        std::uint64_t s = 0;
        // The iterator is an opaque handle: it is acquired once per pass, tested with atEnd()
        // before each get(), and given back with release() when the pass is over.
        IContainer::IOpaqueIterator* it = ic.acquire();
        for (; !ic.atEnd(it); ic.increment(it))
            s += static_cast<const Obj*>(ic.get(it))->value;
        ic.release(it);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * N);
    drain(c, p);
}

void BM_VectorIterate(benchmark::State& state)
{
    const Pool& p = pool(state.range(0) != 0);
    VectorIndex v;
    v.sparse = state.range(0) != 0;
    for (std::uint64_t i = 0; i < N; ++i)
        v.insert(p.ids[i], p.objects[i].get());
    // Nothing is erased here, so the null tests in sum() all find an object, yet their cost is
    // part of the time.
    for (auto _ : state)
        benchmark::DoNotOptimize(v.sum());
    state.SetItemsProcessed(state.iterations() * N);
}

void BM_MapIterate(benchmark::State& state)
{
    const Pool& p = pool(state.range(0) != 0);
    Map m;
    for (std::uint64_t i = 0; i < N; ++i)
        m.emplace(p.ids[i], p.objects[i].get());
    for (auto _ : state) {
        std::uint64_t s = 0;
        for (const auto& e : m)
            s += e.second->value;
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * N);
}

// Argument: 0 dense IDs, 1 sparse IDs.
#define KELVOR_BOTH(name)                                                                          \
    BENCHMARK(name)->ArgName("sparse")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)
// Each line registers two runs, sparse:0 and sparse:1, whose value reaches the function as
// state.range(0). Variants of one operation are listed together so that their results appear side
// by side.
KELVOR_BOTH(BM_ContainerInsert);
KELVOR_BOTH(BM_VectorInsert);
KELVOR_BOTH(BM_MapInsert);
KELVOR_BOTH(BM_ContainerFind);
KELVOR_BOTH(BM_VectorFind);
KELVOR_BOTH(BM_MapFind);
KELVOR_BOTH(BM_ContainerErase);
KELVOR_BOTH(BM_VectorErase);
KELVOR_BOTH(BM_MapErase);
KELVOR_BOTH(BM_ContainerIterate);
KELVOR_BOTH(BM_ContainerIterateInterface);
KELVOR_BOTH(BM_VectorIterate);
KELVOR_BOTH(BM_MapIterate);

} // namespace
