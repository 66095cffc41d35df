// FArray: the growth rule, inline versus heap storage, element lifetime and the operations
// that may be handed an element of the same array.
#include "utility/src/farray.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

using kelvor::FArray;

namespace {

// Compares raw byte addresses: the elements count as inline when data() lies within the bytes of
// the array object itself. The range is half-open, so storage starting right behind the object
// counts as heap.
template <typename A>
bool onInlineBuffer(const A& a)
{
    auto p = reinterpret_cast<const char*>(a.data());
    auto self = reinterpret_cast<const char*>(&a);
    return p >= self && p < self + sizeof(A);
}

// The text is far longer than the buffer std::string keeps inside itself, so each element owns
// heap memory. An element destroyed twice, leaked or copied bytewise is then a real memory error
// and not a silent success.
std::string text(int i)
{
    return "element number " + std::to_string(i) + " with a long enough text for the heap";
}

// Copies into a std::vector so that arrays with different inline sizes S, which are different
// types, can be compared with one ==.
template <std::uint64_t S>
std::vector<std::string> contents(const FArray<std::string, S>& a)
{
    return std::vector<std::string>(a.begin(), a.end());
}

} // namespace

TEST(FArray, SizedConstructionFollowsTheGrowthRule)
{
    struct Case {
        std::uint64_t n;
        std::uint64_t capacity;
    };
    // Up to 32 elements stay inline. Above that the capacity doubles until it covers n, as in 33
    // to 64 or 524289 to 1048576. From 1048576 on it grows by steps of 1000000 instead: 1048577
    // gives 2048576, and 2048577 gives 3048576. The pairs sit on both sides of each boundary.
    const Case cases[] = {{0, 32},          {1, 32},          {32, 32},
                          {33, 64},         {64, 64},         {65, 128},
                          {128, 128},       {524289, 1048576}, {1048576, 1048576},
                          {1048577, 2048576}, {2048577, 3048576}};
    for (const Case& c : cases) {
        FArray<int, 32> a(c.n, 7);
        EXPECT_EQ(a.allocated(), c.capacity) << "n = " << c.n;
        EXPECT_EQ(a.size(), c.n);
        EXPECT_EQ(a.end() - a.begin(), static_cast<std::ptrdiff_t>(c.n));
        EXPECT_EQ(onInlineBuffer(a), c.n <= 32) << "n = " << c.n;
        // With n = 0 there is no last element, and the unsigned c.n - 1 would wrap to the largest
        // index.
        if (c.n > 0) {
            EXPECT_EQ(a[c.n - 1], 7);
        }
    }
}

TEST(FArray, ThirtyThirdPushMovesToHeapInOrder)
{
    FArray<std::string, 32> a;
    EXPECT_EQ(a.allocated(), 32u);
    std::vector<std::string> expected;
    for (int i = 0; i < 32; ++i) {
        a.push_back(text(i));
        expected.push_back(text(i));
    }
    EXPECT_TRUE(onInlineBuffer(a));
    // The inline buffer is full with 32 elements, so this push doubles the capacity to 64 and has
    // to carry every string over in order.
    a.push_back(text(32));
    expected.push_back(text(32));
    EXPECT_FALSE(onInlineBuffer(a));
    EXPECT_EQ(a.allocated(), 64u);
    EXPECT_EQ(contents(a), expected);
}

TEST(FArray, ClearKeepsHeapCapacityAndResetReturnsInline)
{
    FArray<std::string, 32> a(40, text(1));
    ASSERT_EQ(a.allocated(), 64u);
    // clear() destroys the elements but keeps the block of 64, unlike reset() below, which gives
    // it up and returns to the inline 32.
    a.clear();
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.allocated(), 64u);
    EXPECT_FALSE(onInlineBuffer(a));
    a.push_back(text(2)); // reuses the heap storage
    EXPECT_EQ(a.allocated(), 64u);
    a.reset();
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.allocated(), 32u);
    EXPECT_TRUE(onInlineBuffer(a));
}

TEST(FArray, SmallCapacityGrowsToEight)
{
    FArray<int, 16> a;
    // Drops the capacity to 0 although the object still has room for 16. The next push then grows
    // from 0 to the minimum of 8, and as 8 fits into the inline 16, no heap block is taken.
    a.changeAllocated(0);
    EXPECT_EQ(a.allocated(), 0u);
    a.push_back(1);
    EXPECT_EQ(a.allocated(), 8u);
    EXPECT_TRUE(onInlineBuffer(a));

    FArray<int, 2> b{1, 2};
    b.push_back(3); // from max(2, 8)
    EXPECT_EQ(b.allocated(), 8u);
    EXPECT_EQ((std::vector<int>(b.begin(), b.end())), (std::vector<int>{1, 2, 3}));
}

// An element of the array itself handed back while the array grows or shifts.
TEST(FArray, OwnElementsAsArgumentsSurviveGrowth)
{
    FArray<std::string, 32> a;
    for (int i = 0; i < 32; ++i)
        a.push_back(text(i));
    a.push_back(a[0]); // grows: the old a[0] is moved away
    EXPECT_EQ(a[32], text(0));
    EXPECT_EQ(a[0], text(0));

    FArray<std::string, 4> b{text(0), text(1), text(2), text(3)};
    // The argument is the last element, which itself moves from index 3 to 4 when the gap at index
    // 1 opens. Its value must be secured before the shift, or the new slot would get a moved-from
    // or wrong string.
    b.insert(std::uint64_t(1), b[3]); // grows and shifts
    EXPECT_EQ(contents(b), (std::vector<std::string>{text(0), text(3), text(1), text(2), text(3)}));

    FArray<std::string, 4> c{text(0), text(1), text(2), text(3)};
    // 4 + 3 elements exceed the inline 4, so the array grows while c[1] is still needed as the
    // source of three equal copies.
    c.emplace_n_back(3, c[1]);
    EXPECT_EQ(contents(c), (std::vector<std::string>{text(0), text(1), text(2), text(3), text(1),
                                                     text(1), text(1)}));
    // The reference points at an element that is itself removed. Closing the gaps puts text(2)
    // into c[1], so comparing against the live reference would from then on look for the wrong
    // value. Of 0, 1, 2, 3, 1, 1, 1 exactly 0, 2, 3 must remain.
    c.removeAll(c[1]);
    EXPECT_EQ(contents(c), (std::vector<std::string>{text(0), text(2), text(3)}));
}

TEST(FArray, CopiesHoldEqualElementsWithTheirOwnCapacity)
{
    FArray<std::string, 32> a;
    for (int i = 0; i < 10; ++i)
        a.push_back(text(i));
    FArray<std::string, 4> b(a);
    EXPECT_EQ(contents(b), contents(a));
    EXPECT_EQ(b.allocated(), 16u); // 8, then 16
    // The source is on the heap with capacity 16, yet the copy stays inline with 32: a copy takes
    // the elements, not the capacity.
    FArray<std::string, 32> c(b);
    EXPECT_EQ(c.allocated(), 32u);
    EXPECT_EQ(contents(c), contents(a));
    FArray<std::string, 32> d(40, "x");
    d = b;
    EXPECT_EQ(contents(d), contents(a));
    EXPECT_EQ(d.allocated(), 64u); // the capacity it had
    // Self-assignment through a reference: the elements must not be destroyed before they are
    // read.
    auto& same = d;
    d = same;
    EXPECT_EQ(contents(d), contents(a));
}

TEST(FArray, MovesHandOverHeapStorageAndMoveInlineElements)
{
    // Standard containers such as std::vector move their elements on growth only if the move
    // constructor cannot throw, and otherwise copy them.
    static_assert(std::is_nothrow_move_constructible_v<FArray<std::string, 4>>);
    static_assert(std::is_nothrow_move_assignable_v<FArray<std::string, 4>>);
    // n elements in the source; the target of the assignment holds m elements first.
    struct Case {
        int n;
        int m;
    };
    // With 4 inline slots, n = 4 is the last inline source and n = 5 the first on the heap. The
    // pairs with m > 0 cover the four mixes of inline and heap on the two sides of the assignment.
    const Case cases[] = {{0, 0}, {3, 0}, {4, 0}, {5, 0}, {40, 0}, {3, 2}, {3, 9}, {9, 2},
                          {9, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n = " << c.n << ", m = " << c.m);
        FArray<std::string, 4> source;
        for (int i = 0; i < c.n; ++i)
            source.push_back(text(i));
        const std::vector<std::string> expected = contents(source);
        // Recorded before the move, because afterwards the source is back on its own inline buffer
        // and no longer tells where its elements were.
        const bool heap = !onInlineBuffer(source);
        const std::string* storage = source.data();
        const auto capacity = source.allocated();

        FArray<std::string, 4> built(std::move(source));
        EXPECT_EQ(contents(built), expected);
        EXPECT_EQ(onInlineBuffer(built), !heap);
        EXPECT_EQ(built.allocated(), capacity);
        if (heap) {
            EXPECT_EQ(built.data(), storage); // handed over, not copied
        }
        EXPECT_TRUE(source.empty());
        EXPECT_TRUE(onInlineBuffer(source));
        EXPECT_EQ(source.allocated(), 4u);

        // The moved-from array is usable again; the assignment's target drops what it held.
        FArray<std::string, 4> target;
        for (int i = 0; i < c.m; ++i)
            target.push_back("old " + text(i));
        target = std::move(built);
        EXPECT_EQ(contents(target), expected);
        // For n = 3 and m = 9 the target starts on the heap and must end inline: it takes over the
        // kind of storage of the source and does not keep its own block.
        EXPECT_EQ(onInlineBuffer(target), !heap);
        EXPECT_TRUE(built.empty());
        EXPECT_TRUE(onInlineBuffer(built));
        built.push_back(text(99));
        EXPECT_EQ(contents(built), std::vector<std::string>{text(99)});
    }
    FArray<std::string, 4> self{text(1), text(2)};
    // Self-move must leave the array as it was. Releasing the target first would lose both
    // strings.
    auto& alias = self;
    self = std::move(alias);
    EXPECT_EQ(contents(self), (std::vector<std::string>{text(1), text(2)}));
}

TEST(FArray, ArrayOfArraysGrowsPastItsInlineSize)
{
    // Each inner array moves when the outer one grows: inline ones element by element, heap
    // ones by their storage.
    FArray<FArray<std::string, 2>, 3> outer;
    const int rows = 20;
    for (int r = 0; r < rows; ++r) {
        // Row r gets r % 5 + 1 strings, so the lengths run from 1 to 5 and the rows mix inline
        // storage (1 or 2 strings) with heap storage (3 to 5).
        FArray<std::string, 2> row;
        for (int i = 0; i <= r % 5; ++i)
            row.push_back(text(r * 10 + i));
        outer.push_back(row);
    }
    ASSERT_EQ(outer.size(), std::uint64_t(rows));
    EXPECT_FALSE(onInlineBuffer(outer));
    for (int r = 0; r < rows; ++r) {
        std::vector<std::string> expected;
        for (int i = 0; i <= r % 5; ++i)
            expected.push_back(text(r * 10 + i));
        EXPECT_EQ(contents(outer[r]), expected) << "row " << r;
        // An inline row must point into its present place inside the outer block. A data pointer
        // carried over bytewise would still refer to the old place and fail here.
        EXPECT_EQ(onInlineBuffer(outer[r]), r % 5 < 2) << "row " << r;
    }
    FArray<FArray<std::string, 2>, 3> copy(outer);
    // Shifts every row down by one, so the new first row equals copy[1]. The copy keeps its 20
    // rows, which shows that the two share nothing.
    outer.remove(0);
    EXPECT_EQ(contents(outer[0]), contents(copy[1]));
    EXPECT_EQ(copy.size(), std::uint64_t(rows));
}

TEST(FArray, ValueGivesFallbackPastTheEnd)
{
    FArray<int, 32> a{10, 20, 30};
    EXPECT_EQ(a.value(0, -1), 10);
    EXPECT_EQ(a.value(2u, -1), 30);
    EXPECT_EQ(a.value(std::uint64_t(3), -1), -1);
    // A negative index counts as out of range and gives the fallback; it does not reach in front
    // of the first element.
    EXPECT_EQ(a.value(-1, -5), -5);
    EXPECT_EQ(a.value(1000000, -1), -1);
}

TEST(FArray, EditingOperations)
{
    FArray<int, 4> a{1, 2, 3};
    EXPECT_EQ(a.find(2) - a.begin(), 1);
    EXPECT_EQ(a.find(9), a.end());
    a.insert(a.begin(), 0);
    a.insert(std::uint64_t(99), 4); // past the end appends
    EXPECT_EQ((std::vector<int>(a.begin(), a.end())), (std::vector<int>{0, 1, 2, 3, 4}));
    // The size is 5, so indexes 5 and 6 are filled with zeros, 9 goes to index 7 and the size
    // becomes 8. Within the size, as in put(0, 5) below, put only overwrites.
    a.put(7, 9); // fills with zeros up to index 7
    EXPECT_EQ((std::vector<int>(a.begin(), a.end())), (std::vector<int>{0, 1, 2, 3, 4, 0, 0, 9}));
    a.put(0, 5);
    a.remove(1);
    // An index past the end removes nothing.
    a.remove(100);
    EXPECT_EQ((std::vector<int>(a.begin(), a.end())), (std::vector<int>{5, 2, 3, 4, 0, 0, 9}));
    EXPECT_EQ(a.removeAll(0), 2u);
    a.pop_back();
    EXPECT_EQ((std::vector<int>(a.begin(), a.end())), (std::vector<int>{5, 2, 3, 4}));
    a.clip(2);
    // clip only shortens: 10 is above the size of 2 and changes nothing.
    a.clip(10);
    EXPECT_EQ(a.size(), 2u);
    EXPECT_EQ(a.front(), 5);
    EXPECT_EQ(a.back(), 2);
    a.resize(4, 8);
    // Without a fill value the new element is value-initialized, hence the 0 after the two eights.
    a.resize(5);
    EXPECT_EQ((std::vector<int>(a.constBegin(), a.constEnd())), (std::vector<int>{5, 2, 8, 8, 0}));
    EXPECT_EQ(a.emplace_back(6), 6);
    EXPECT_EQ(a.size(), 6u);
    EXPECT_EQ(static_cast<std::uint64_t>(a.end() - a.begin()), a.size());
}
