// Tests of poly::vector over the constitutive-model base: block sizes, placement, insert, erase,
// replacement and destruction, with fake models of chosen size and alignment.
#include "models/src/constitutivemodel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

using models::ConstitutiveModel;
using models::ModelVector;
using Elem = ModelVector::elem_ptr;

// The tests read descriptors directly through begin().get() and expect two slots to take 80 bytes,
// so a changed layout shows here first, at compile time.
static_assert(sizeof(Elem) == 40, "a descriptor is five 64-bit words");
static_assert(sizeof(ModelVector) == 40, "the vector is five 64-bit fields");

// What the fake models did: destructor calls by id, live objects, class allocations, and the
// id whose copy is to fail.
struct Log {
    std::vector<int> destroyed;
    int live = 0;
    int classNew = 0;
    // -1 lets copies succeed, as the tests number their models from 1.
    int failCopyOf = -1;
};
// Global, because models are copied and destroyed inside the vector, where a test cannot hand them
// a log. SetUp starts each test with a fresh one.
Log log;

class TestModel : public ConstitutiveModel {
public:
    explicit TestModel(int id) : ConstitutiveModel(0), id_(id) { ++log.live; }
    // Throws before the live count goes up, because no destructor runs for an object whose
    // constructor threw; counted earlier, it would show as a leak. The base starts from 0 and
    // copy() then takes over the base state and the id.
    TestModel(const TestModel& other) : ConstitutiveModel(0)
    {
        if (other.id_ == log.failCopyOf)
            throw std::runtime_error("copy failed");
        ++log.live;
        copy(&other);
    }
    ~TestModel() override
    {
        --log.live;
        log.destroyed.push_back(id_);
        id_ = -1; // a use after destruction shows as id -1
    }
    // Requires the source to be a TestModel, as the cast is not checked at run time.
    void copy(const ConstitutiveModel* source) override
    {
        ConstitutiveModel::copy(source);
        id_ = static_cast<const TestModel*>(source)->id_;
    }
    // Counts heap objects made with a plain new expression, as in clone(). This declaration also
    // hides the global placement form, so code that constructs a model in place has to write
    // ::new.
    static void* operator new(std::size_t size)
    {
        ++log.classNew;
        return ConstitutiveModel::operator new(size);
    }
    static void operator delete(void* p, std::size_t size) noexcept
    {
        ConstitutiveModel::operator delete(p, size);
    }
    int id() const { return id_; }

    // The rest of the model interface, which these tests do not use.
    std::string getName() const override { return "test"; }
    std::string getFullName() const override { return "Test"; }
    models::uint32 getMinorVersion() const override { return models::minorVersion; }
    std::string getProperties() const override { return {}; }
    std::string getStates() const override { return {}; }
    base::Property getProperty(models::uint32) const override { return 0.0; }
    double getConfinedModulus() const override { return 0.0; }
    double getShearModulus() const override { return 0.0; }
    double getBulkModulus() const override { return 0.0; }

private:
    int id_;
};

// A model class of exactly N bytes and alignment A.
template <std::size_t N, std::size_t A = 8> class alignas(A) Fake final : public TestModel {
public:
    explicit Fake(int id) : TestModel(id) {}
    Fake(const Fake& other) : TestModel(other) {}
    // Passes itself as its own concrete type, so the vector learns the size and alignment that a
    // reference to the base does not carry. An index of -1 appends; 0 and up replaces that
    // element.
    void addToStorage(ModelVector* vector, int index) override
    {
        vector->addToStorage(*this, index);
    }
    // An id that no test expects: if the vector copied elements through clone() instead of the
    // copy constructor, -2 would turn up in ids().
    Fake* clone() const override { return new Fake(-2); }

private:
    // Fills the class up to N bytes. N must exceed sizeof(TestModel), or the unsigned subtraction
    // gives no usable array length.
    char pad_[N - sizeof(TestModel)] = {};
};

using M104 = Fake<104>;
using M136 = Fake<136>;
using M384 = Fake<384>;
using M640 = Fake<640>;
using M64A32 = Fake<64, 32>;
static_assert(sizeof(M104) == 104 && sizeof(M640) == 640 && alignof(M384) == 8);
static_assert(sizeof(M64A32) == 64 && alignof(M64A32) == 32);

// The cast holds because the tests store nothing but Fake models in a vector.
std::vector<int> ids(const ModelVector& v)
{
    std::vector<int> out;
    for (const ConstitutiveModel& m : v)
        out.push_back(static_cast<const TestModel&>(m).id());
    return out;
}

// Element storage addresses as offsets into the element area.
std::vector<std::uint64_t> offsets(const ModelVector& v)
{
    std::vector<std::uint64_t> out;
    // data() gives the block's start, where the descriptors lie, and the start of the element
    // area. Counting from the second makes the results independent of where the block was
    // allocated.
    const auto area = reinterpret_cast<std::uintptr_t>(v.data().second);
    for (auto it = v.begin(); it != v.end(); ++it)
        out.push_back(reinterpret_cast<std::uintptr_t>(it.get()->ptr.first) - area);
    return out;
}

class PolyVector : public ::testing::Test {
protected:
    void SetUp() override { log = Log(); }
    void TearDown() override { EXPECT_EQ(log.live, 0) << "objects leaked or destroyed twice"; }
};

TEST_F(PolyVector, GrowthSizesFollowTheWorkedExample)
{
    {
        ModelVector v;
        // An empty vector has no block, yet its alignment already reads 8, the value it also
        // returns to when emptied.
        EXPECT_EQ(v.capacity(), 0u);
        EXPECT_EQ(v.max_align(), 8u);
        EXPECT_EQ(v.data().first, nullptr);

        struct Step {
            std::uint64_t capacity;
            std::uint64_t area;
        };
        // The area is the alignment, the old elements and the new one, plus an average element,
        // rounded up, for each slot beyond the old count. Third push: 8 + 384 + 104 + 136 = 632, a
        // third of it is 211, and 4 - 2 slots add 422, giving 1054. Fourth: 632 + 640 = 1272, a
        // quarter is 318, and 8 - 3 slots add 1590, giving 2862. The first push gives 8 + 384 +
        // 384 = 776.
        const Step steps[] = {{1, 776}, {2, 744}, {4, 1054}, {8, 2862}};
        v.push_back(M384(1));
        v.push_back(M104(2));
        v.push_back(M136(3));
        // The third block: three elements packed from the area's start, 624 bytes used.
        EXPECT_EQ(v.capacities(), (std::pair<std::uint64_t, std::uint64_t>{4, 1054}));
        EXPECT_EQ(offsets(v), (std::vector<std::uint64_t>{0, 384, 488}));
        EXPECT_EQ(v.sizes(), (std::pair<std::uint64_t, std::uint64_t>{3, 624}));
        // Drops the records of the first three pushes, which include temporaries and copies from
        // outgrown blocks.
        log.destroyed.clear();
        // A free slot, but 624 + 640 passes the area's end: growth to 8.
        v.push_back(M640(4));
        EXPECT_EQ(log.destroyed, (std::vector<int>{1, 2, 3, 4}))
            << "old copies first to last, then the argument";
        EXPECT_EQ(v.capacities().first, steps[3].capacity);
        EXPECT_EQ(v.capacities().second, steps[3].area);
        EXPECT_EQ(ids(v), (std::vector<int>{1, 2, 3, 4}));

        // Replay one push at a time to see each block.
        ModelVector w;
        w.push_back(M384(1));
        EXPECT_EQ(w.capacities().first, steps[0].capacity);
        EXPECT_EQ(w.capacities().second, steps[0].area);
        w.push_back(M104(2));
        EXPECT_EQ(w.capacities().first, steps[1].capacity);
        EXPECT_EQ(w.capacities().second, steps[1].area);
        // Descriptor area: capacity slots of 40 bytes at the block's start.
        EXPECT_EQ(static_cast<char*>(w.data().second) - static_cast<char*>(w.data().first), 80);
        EXPECT_EQ(w.begin().get()[1].size(), 104u);
        EXPECT_EQ(w.begin().get()[1].align(), 8u);
    }
    EXPECT_EQ(log.classNew, 0) << "elements never come from the class allocation operator";
}

TEST_F(PolyVector, HigherAlignmentGrowsEvenWithRoom)
{
    ModelVector v;
    for (int i = 1; i <= 3; ++i)
        v.push_back(M104(i));
    // The three models use 312 of the 534 bytes, so a 64-byte model would fit behind them even
    // after moving up to 320 for its alignment.
    ASSERT_EQ(v.capacities(), (std::pair<std::uint64_t, std::uint64_t>{4, 534}));
    v.push_back(M64A32(4)); // a slot and room are free, but 32 > 8
    EXPECT_EQ(v.capacity(), 8u);
    // With the alignment raised to 32, each old 104-byte element counts as 128, the next multiple
    // of 32. That gives 32 + 384 = 416 before the new element, and 1080 bytes in all.
    EXPECT_EQ(v.max_align(), 32u);
    // M' = 32: U = 32 + 3 * 128, r = 64, v = (416 + 64 + 3) / 4 = 120, five spare slots.
    EXPECT_EQ(v.capacities().second, 416u + 64u + 5u * 120u);
    for (auto it = v.begin(); it != v.end(); ++it)
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(it.get()->ptr.first) % 32, 0u);
    EXPECT_EQ(ids(v), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(PolyVector, InsertRebuildsWithExactCapacity)
{
    ModelVector v;
    v.push_back(M104(1));
    v.push_back(M136(2));
    v.push_back(M384(3));
    // One slot is free here, yet the insert below builds a new block with room for exactly the old
    // elements and the new one: 3 + 1 = 4.
    ASSERT_EQ(v.capacity(), 4u);

    auto it = v.insert(v.cbegin(), M640(9));
    EXPECT_EQ(it, v.begin());
    EXPECT_EQ(ids(v), (std::vector<int>{9, 1, 2, 3}));
    EXPECT_EQ(v.capacity(), 4u);
    EXPECT_EQ(v.size(), 4u) << "no free slot after an insert before the end";
    // U = 8 + 104 + 136 + 384, r = 640, v = (632 + 640 + 3) / 4 = 318, one spare slot.
    EXPECT_EQ(v.capacities().second, 632u + 640u + 318u);
    // Packed afresh in the new order: 640, then 640 + 104 = 744, then 744 + 136 = 880.
    EXPECT_EQ(offsets(v), (std::vector<std::uint64_t>{0, 640, 744, 880}));

    // The insert gives up the old block, so the earlier iterator is no longer valid and is
    // assigned again from the result. Position 2 counts in the old order, which puts 8 between 1
    // and 2.
    it = v.insert(v.cbegin() + 2, M104(8));
    EXPECT_EQ(it - v.begin(), 2);
    EXPECT_EQ(ids(v), (std::vector<int>{9, 1, 8, 2, 3}));
    EXPECT_EQ(v.capacity(), 5u);

    it = v.insert(v.cend(), M104(7)); // at the end: a push, which grows (no free slot)
    EXPECT_EQ(it - v.begin(), 5);
    // A push into a full block doubles the capacity, 5 to 10, whereas the insert before it went
    // from 4 to 5.
    EXPECT_EQ(v.capacity(), 10u);
    EXPECT_EQ(ids(v), (std::vector<int>{9, 1, 8, 2, 3, 7}));
}

TEST_F(PolyVector, InsertFailureLeavesTheVectorUnchanged)
{
    ModelVector v;
    for (int i = 1; i <= 4; ++i)
        v.push_back(M104(i));
    // Offsets and block address are taken before the attempts, since equal ids alone would not
    // show that the old block was kept.
    const auto before = offsets(v);
    const void* block = v.data().first;
    struct Case {
        int failOn;
        std::uint64_t index;
        std::vector<int> destroyed;
    };
    // With position 3 and a failure on 3, copies of 1 and 2 exist and are undone as 2, 1. With
    // position 1 and a failure on 4, the new block already holds 1, 9, 2 and 3, and they go in
    // that order.
    const Case cases[] = {
        // While copying the elements before the position: clones undone last to first.
        {3, 3, {2, 1}},
        // While copying those behind the new one: everything built, first to last.
        {4, 1, {1, 9, 2, 3}},
    };
    for (const Case& c : cases) {
        log.destroyed.clear();
        log.failCopyOf = c.failOn;
        EXPECT_THROW(v.insert(v.cbegin() + static_cast<std::ptrdiff_t>(c.index), M104(9)),
                     std::runtime_error);
        log.failCopyOf = -1;
        // The temporary argument M104(9) is destroyed too; drop it from the record.
        std::erase(log.destroyed, 9);
        // The record cannot tell the temporary 9 from its copy in the new block, so 9 is dropped
        // on both sides and the second row is compared as 1, 2, 3.
        std::vector<int> expected = c.destroyed;
        std::erase(expected, 9);
        EXPECT_EQ(log.destroyed, expected) << "fail on " << c.failOn;
        EXPECT_EQ(ids(v), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(offsets(v), before);
        EXPECT_EQ(v.data().first, block);
    }
}

TEST_F(PolyVector, EraseLastMovesNothing)
{
    ModelVector v;
    v.push_back(M384(1));
    v.push_back(M104(2));
    v.push_back(M136(3));
    auto it = v.erase(v.cend() - 1);
    // There is no later element to take the erased one's place, so the returned iterator is end().
    EXPECT_EQ(it, v.end());
    EXPECT_EQ(offsets(v), (std::vector<std::uint64_t>{0, 384}));
    EXPECT_EQ(v.capacity(), 4u);
    EXPECT_EQ(v.begin().get()[2].cf, nullptr) << "the slot is cleared";
    v.push_back(M136(4)); // placed behind the new last element, in the kept block
    EXPECT_EQ(offsets(v), (std::vector<std::uint64_t>{0, 384, 488}));
    EXPECT_EQ(ids(v), (std::vector<int>{1, 2, 4}));
}

TEST_F(PolyVector, EraseMovesLaterElementsOnlyWhileTheyFit)
{
    ModelVector v;
    v.push_back(M136(1));
    v.push_back(M104(2));
    v.push_back(M384(3));
    v.push_back(M104(4));
    // Packed without gaps: 136, then 136 + 104 = 240, then 240 + 384 = 624.
    ASSERT_EQ(offsets(v), (std::vector<std::uint64_t>{0, 136, 240, 624}));
    log.destroyed.clear();

    auto it = v.erase(v.cbegin());
    EXPECT_EQ(it, v.begin());
    // 2 fits into [0, 136); then the gap is [104, 240), too small for 3, so 3 and 4 stay.
    EXPECT_EQ(offsets(v), (std::vector<std::uint64_t>{0, 240, 624}));
    // The descriptors close up even where the storage does not: 3 needs 384 bytes and the gap
    // before it has 136, yet the order has no hole.
    EXPECT_EQ(ids(v), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(log.destroyed, (std::vector<int>{1, 2})) << "the erased one, then 2's old copy";
    EXPECT_EQ(v.begin().get()[3].cf, nullptr);
    EXPECT_EQ(v.capacity(), 4u);

    ModelVector w;
    w.push_back(M384(1));
    w.push_back(M104(2));
    w.push_back(M136(3));
    w.erase(w.cbegin());
    // 2 moves to 0 within the freed 384 bytes. The gap then runs from 104 to 488, and the 136
    // bytes of 3 fit into it.
    EXPECT_EQ(offsets(w), (std::vector<std::uint64_t>{0, 104})) << "both fit and move down";
    EXPECT_EQ(ids(w), (std::vector<int>{2, 3}));

    // A range before the end: one element at a time.
    w.push_back(M104(4));
    w.erase(w.cbegin(), w.cbegin() + 2);
    EXPECT_EQ(ids(w), (std::vector<int>{4}));
}

TEST_F(PolyVector, EmptiedByEraseKeepsTheBlockAndResetsTheAlignment)
{
    ModelVector v;
    v.push_back(M64A32(1));
    ASSERT_EQ(v.max_align(), 32u);
    const auto caps = v.capacities();
    // The block stays for later pushes, but no stored element needs an alignment of 32 any more,
    // so the value falls back to 8.
    v.erase(v.cbegin());
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(v.max_align(), 8u);
    EXPECT_EQ(v.capacities(), caps);
}

TEST_F(PolyVector, AddToStorageAppendsOrReplaces)
{
    ModelVector v;
    M104(1).addToStorage(&v, -1);
    M136(2).addToStorage(&v, -1);
    M384(3).addToStorage(&v, -1);
    EXPECT_EQ(ids(v), (std::vector<int>{1, 2, 3}));

    struct Case {
        int index;
        int id;
        std::vector<int> expected;
    };
    const Case cases[] = {{0, 4, {4, 2, 3}}, {1, 5, {4, 5, 3}}, {2, 6, {4, 5, 6}}};
    for (const Case& c : cases) {
        // The new model is larger than each one it replaces, so the elements behind it may need
        // other places; their ids must still come out unchanged and in order.
        M640(c.id).addToStorage(&v, c.index);
        EXPECT_EQ(ids(v), c.expected) << "index " << c.index;
    }
    EXPECT_EQ(v.size(), 3u);

    // A model of the vector itself handed back, to its own or another index.
    v[2].addToStorage(&v, 0);
    // The source lies in the vector being changed, so it has to be copied before its storage is
    // given up or reused. Index 0 now holds a copy of 6 and the original stays at index 2.
    EXPECT_EQ(ids(v), (std::vector<int>{6, 5, 6}));
    v[1].addToStorage(&v, 1);
    EXPECT_EQ(ids(v), (std::vector<int>{6, 5, 6}));
}

TEST_F(PolyVector, ReplacingTheOnlyElementResetsTheAlignment)
{
    ModelVector v;
    v.push_back(M64A32(1));
    const void* block = v.data().first;
    v.addToStorage(M104(2), 0);
    // The replaced element was the one that needed 32, so the maximum now follows the replacement
    // alone.
    EXPECT_EQ(v.max_align(), 8u);
    EXPECT_EQ(v.data().first, block) << "the copy fits the kept block";
    EXPECT_EQ(offsets(v), (std::vector<std::uint64_t>{0}));
    EXPECT_EQ(ids(v), (std::vector<int>{2}));
}

TEST_F(PolyVector, DestructionIsFirstToLast)
{
    {
        ModelVector empty;
    }
    EXPECT_TRUE(log.destroyed.empty());
    {
        ModelVector v;
        for (int i = 1; i <= 3; ++i)
            v.push_back(M136(i));
        // Leaves out temporaries and copies from outgrown blocks, so the record holds just the
        // final destruction.
        log.destroyed.clear();
    }
    EXPECT_EQ(log.destroyed, (std::vector<int>{1, 2, 3}));
}

TEST_F(PolyVector, CopyMoveAndIterators)
{
    ModelVector v;
    v.push_back(M104(1));
    v.push_back(M640(2));
    v.push_back(M64A32(3));

    ModelVector copy(v);
    EXPECT_EQ(ids(copy), ids(v));
    // The copy gets one slot per element, although v itself grew 1, 2, 4.
    EXPECT_EQ(copy.capacity(), 3u);
    EXPECT_EQ(copy.max_align(), 32u);
    EXPECT_NE(copy.data().first, v.data().first);

    ModelVector moved(std::move(copy));
    EXPECT_TRUE(copy.empty());
    // The block was handed over, which leaves a vector without storage that can still be assigned
    // to, as below.
    EXPECT_EQ(copy.data().first, nullptr);
    EXPECT_EQ(ids(moved), (std::vector<int>{1, 2, 3}));

    copy = moved;
    moved = ModelVector();
    // copy has elements of its own, so emptying moved by assignment does not affect them.
    EXPECT_EQ(ids(copy), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(moved.empty());

    ModelVector::const_iterator first = v.begin();
    EXPECT_EQ(v.end() - first, 3);
    EXPECT_TRUE(first < v.end() && first + 3 == v.cend());
    // Indexing an iterator gives the element itself, not its descriptor, so the address equals
    // that of back().
    EXPECT_EQ(&first[2], &v.back());
    EXPECT_EQ(static_cast<const TestModel&>(*v.rbegin()).id(), 3);
    EXPECT_THROW(v.at(3), std::out_of_range);
}

} // namespace
