// The storage of element vectors: blocks of every size are whole and aligned, large blocks
// given back are kept within their limits and handed out again at the size asked for, and
// lists large enough to live in such blocks keep their values through growth, copy on write
// and reuse.
#include "tavi/src/elementstore.h"
#include "tavi/src/parameter.h"

#include "shared/src/archive.h"
#include "shared/src/archivetexts.h"
#include "shared/src/stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace storage = tavi::storage;
using tavi::List;
using tavi::Parameter;

namespace {

// Under the address sanitizer every block is a heap block, which the sanitizer checks.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool mapsLarge = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool mapsLarge = false;
#else
constexpr bool mapsLarge = true;
#endif
#else
constexpr bool mapsLarge = true;
#endif

constexpr std::size_t unit = storage::mapUnit;

// Writes a pattern over every byte of the block and reads it back.
bool wholeBlock(void* p, std::size_t bytes)
{
    auto* c = static_cast<unsigned char*>(p);
    for (std::size_t i = 0; i < bytes; i += 509)
        c[i] = static_cast<unsigned char>(i * 7);
    c[bytes - 1] = 0x5a;
    for (std::size_t i = 0; i < bytes; i += 509)
        if (c[i] != static_cast<unsigned char>(i * 7) && i != bytes - 1)
            return false;
    return c[bytes - 1] == 0x5a;
}

TEST(ElementStore, BlocksAreWholeAndAligned)
{
    storage::releaseKept();
    const std::size_t sizes[] = {1,
                                 72,
                                 storage::largeBlock - 8,
                                 storage::largeBlock,
                                 storage::largeBlock + 1,
                                 unit - 1,
                                 unit,
                                 3 * unit + 5};
    for (std::size_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        void* p = storage::allocate(bytes);
        ASSERT_NE(p, nullptr);
        const auto address = reinterpret_cast<std::uintptr_t>(p);
        EXPECT_EQ(address % alignof(std::max_align_t), 0u);
        if (mapsLarge && bytes >= storage::largeBlock) {
            EXPECT_EQ(address % (bytes >= unit ? unit : storage::pageUnit), 0u);
        }
        EXPECT_TRUE(wholeBlock(p, bytes));
        storage::deallocate(p, bytes);
    }
    storage::releaseKept();
    EXPECT_EQ(storage::keptCount(), 0u);
}

TEST(ElementStore, LargeBlocksAreKeptAndReusedAtTheSizeAsked)
{
    if (!mapsLarge)
        GTEST_SKIP() << "large blocks are heap blocks under the address sanitizer";
    storage::releaseKept();

    // Given back: kept.
    void* a = storage::allocate(4 * unit);
    storage::deallocate(a, 4 * unit);
    EXPECT_EQ(storage::keptCount(), 1u);
    EXPECT_EQ(storage::keptSize(), 4 * unit);

    // Asked for at most twice smaller: the kept block, cut to the size asked for (rounded up
    // to whole units), so that it goes back at that size.
    void* b = storage::allocate(3 * unit - 100);
    EXPECT_EQ(b, a);
    EXPECT_EQ(storage::keptCount(), 0u);
    EXPECT_TRUE(wholeBlock(b, 3 * unit - 100));
    storage::deallocate(b, 3 * unit - 100);
    EXPECT_EQ(storage::keptSize(), 3 * unit);

    // A kept block of 3 units and a request: taken when large enough and at most twice the
    // size asked for.
    struct Case {
        std::size_t bytes_;
        bool reused_;
    };
    const Case cases[] = {{4 * unit, false}, {3 * unit, true}, {2 * unit, true},
                          {2 * unit - storage::pageUnit, true}, {unit, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes_);
        storage::releaseKept();
        void* k = storage::allocate(3 * unit);
        storage::deallocate(k, 3 * unit);
        void* p = storage::allocate(c.bytes_);
        EXPECT_EQ(p == k, c.reused_);
        EXPECT_EQ(storage::keptCount(), c.reused_ ? 0u : 1u);
        EXPECT_TRUE(wholeBlock(p, c.bytes_));
        storage::deallocate(p, c.bytes_);
    }
    storage::releaseKept();

    // The limits: at most keptBlocks blocks (of a size that many of fit in keptBytes), at most
    // keptBytes bytes together.
    static_assert((storage::keptBlocks + 2) * storage::largeBlock <= storage::keptBytes);
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < storage::keptBlocks + 2; ++i)
        blocks.push_back(storage::allocate(storage::largeBlock));
    for (void* p : blocks)
        storage::deallocate(p, storage::largeBlock);
    EXPECT_EQ(storage::keptCount(), storage::keptBlocks);
    storage::releaseKept();

    const std::size_t big = storage::keptBytes / 2 + unit;
    void* x = storage::allocate(big);
    void* y = storage::allocate(big);
    storage::deallocate(x, big);
    storage::deallocate(y, big);
    EXPECT_EQ(storage::keptCount(), 1u);
    EXPECT_LE(storage::keptSize(), storage::keptBytes);
    storage::releaseKept();
}

// The value at position i of the test list: integers, floats, texts longer than a small-string
// buffer and nested lists, so that growth moves every kind of element.
Parameter valueAt(std::int64_t i)
{
    switch (i % 4) {
    case 0: return Parameter(i);
    case 1: return Parameter(double(i) + 0.5);
    case 2: return Parameter(IString("element number " + std::to_string(i) + " of the list"));
    default: {
        List inner;
        inner.append(Parameter(i));
        return Parameter(inner);
    }
    }
}

bool holdsValues(const List& l, std::int64_t n, std::int64_t changed)
{
    if (l.size() != std::uint64_t(n))
        return false;
    for (std::int64_t i = 0; i < n; ++i) {
        const Parameter& e = l[std::uint64_t(i)];
        const Parameter want = i == changed ? Parameter(-1) : valueAt(i);
        if (e.type() != want.type())
            return false;
        if (e.is(tavi::ParameterType::List)) {
            if (e.asList()[0].asInt() != want.asList()[0].asInt())
                return false;
        } else if (e.tostring() != want.tostring()) {
            return false;
        }
    }
    return true;
}

TEST(ElementStore, LargeListsKeepTheirValues)
{
    // 40000 values of 72 bytes: the last growths and the copy are large blocks.
    const std::int64_t n = 40000;
    storage::releaseKept();
    for (int round = 0; round < 2; ++round) { // the second round runs in reused blocks
        SCOPED_TRACE(round);
        List l;
        for (std::int64_t i = 0; i < n; ++i)
            l.push() = valueAt(i);
        ASSERT_TRUE(holdsValues(l, n, -1));

        List copy = l;
        copy.getForSet(n - 1).setInt(-1);
        EXPECT_TRUE(holdsValues(l, n, -1));
        EXPECT_TRUE(holdsValues(copy, n, n - 1));

        const List sized(std::uint64_t(n) * 2);
        EXPECT_EQ(sized.size(), std::uint64_t(n) * 2);
        EXPECT_TRUE(sized[std::uint64_t(n) * 2 - 1].is(tavi::ParameterType::Int));
    }
    if (mapsLarge) {
        EXPECT_GT(storage::keptCount(), 0u);
    }
    storage::releaseKept();
}

} // namespace

// A list freed while a restore's SpareTexts is open on its thread gives the blocks of its texts
// to it; a list still shared gives nothing, and one freed on another thread frees its texts.
TEST(ElementStore, FreedListsGiveTheirTextsToTheOpenSpareTexts)
{
    const std::string text = "a text of 20 letters";
    const auto makeList = [&] {
        List list(3);
        list.getForSet(0).setDouble(1.5);
        list.getForSet(1).setString(IString(text));
        list.getForSet(2).setString(IString("ab"));
        return list;
    };
    shared::StreamBuffer buffer;
    kelvor::Archive2 archive(buffer, kelvor::Archive2::State::Restore, kelvor::Archive2::Text,
                             kelvor::Archive2::Save);
    kelvor::SpareTexts spare(archive);
    List list = makeList();
    const char* block = list.at(1).asString().data();
    List copy = list;
    list = List();
    std::string probe;
    spare.lend(probe, text.size());
    EXPECT_NE(probe.data(), block);
    EXPECT_EQ(copy.at(1).asString(), text);
    copy = List();
    spare.lend(probe, text.size());
    EXPECT_EQ(probe.data(), block);

    List elsewhere = makeList();
    const char* otherBlock = elsewhere.at(1).asString().data();
    std::thread([&] { elsewhere = List(); }).join();
    std::string second;
    spare.lend(second, text.size());
    EXPECT_NE(second.data(), otherBlock);
}
