// The growing mapped buffer: appends keep what came before across growth (past the size where
// huge pages are asked for), alignment pads, truncation and clearing.
#include "module/src/mappedbuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace kelvor::test {
namespace {

TEST(MappedBufferTest, AppendsKeepTheirBytesAsTheBufferGrows)
{
    MappedBuffer b;
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.data(), nullptr);
    // Records of odd sizes, each filled with a byte of its own, to 5 MB.
    std::size_t records = 0;
    std::size_t total = 0;
    while (total < (std::size_t(5) << 20)) {
        const std::size_t n = 1 + records % 977;
        char* p = b.append(n);
        EXPECT_EQ(p, b.data() + total);
        std::memset(p, int(records % 251), n);
        total += n;
        ++records;
    }
    EXPECT_EQ(b.size(), total);
    EXPECT_GE(b.capacity(), total);
    std::size_t at = 0;
    for (std::size_t i = 0; i < records; ++i) {
        const std::size_t n = 1 + i % 977;
        for (std::size_t k = 0; k < n; k += 97)
            ASSERT_EQ(static_cast<unsigned char>(b.data()[at + k]), i % 251) << i;
        at += n;
    }
}

TEST(MappedBufferTest, AlignmentTruncationAndClearing)
{
    struct Case {
        std::size_t before, bytes, align, start;
    };
    for (const Case c : {Case{0, 4, 8, 0}, Case{1, 2, 2, 2}, Case{3, 8, 8, 8}, Case{8, 8, 8, 8},
                         Case{9, 1, 1, 9}, Case{5, 24, 4, 8}}) {
        MappedBuffer b;
        if (c.before)
            b.append(c.before);
        char* p = b.append(c.bytes, c.align);
        EXPECT_EQ(std::size_t(p - b.data()), c.start) << c.before << " " << c.align;
        EXPECT_EQ(b.size(), c.start + c.bytes);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % c.align, 0u);
    }
    MappedBuffer b;
    std::memcpy(b.append(6), "abcdef", 6);
    b.truncate(10); // not below the size: nothing
    EXPECT_EQ(b.size(), 6u);
    b.truncate(3);
    std::memcpy(b.append(2), "xy", 2);
    EXPECT_EQ(std::string(b.data(), b.size()), "abcxy");
    MappedBuffer other;
    other.swap(b);
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(std::string(other.data(), other.size()), "abcxy");
    other.clear();
    EXPECT_EQ(other.size(), 0u);
    std::memcpy(other.append(1), "z", 1);
    EXPECT_EQ(other.data()[0], 'z');
}

} // namespace
} // namespace kelvor::test
