// StreamCount counts without keeping bytes and checks for interrupts; StreamProgress reports
// whole percents of its total.
#include "utility/src/streamcount.h"

#include "utility/src/pollservice.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {
class StreamCountTest : public ::testing::Test {
protected:
    // With the raiser thread off, flags rise only on a new poll or through raiseAll(), which makes
    // the number of checks exact.
    void SetUp() override { kelvor::pollservice::setRaiserEnabled(false); }
    void TearDown() override
    {
        // The hook may capture locals of the test by reference, so it must be gone before another
        // test can trigger a check.
        kelvor::pollservice::setInterruptHook(nullptr);
        kelvor::pollservice::setRaiserEnabled(true);
    }
};

struct Stop : std::runtime_error {
    Stop() : std::runtime_error("interrupt") {}
};

class Percents : public utility::StreamProgress {
public:
    using utility::StreamProgress::StreamProgress;
    // Keeps each reported value, so repeated and skipped reports both show.
    void progress(int percent) override { seen.push_back(percent); }
    std::vector<int> seen;
};
} // namespace

TEST_F(StreamCountTest, CountsWritesAndReadsWithoutCopying)
{
    int checks = 0;
    kelvor::pollservice::setInterruptHook([&](bool) { ++checks; });
    // Taken as a baseline because other polls may be registered already; only the difference
    // belongs to this stream.
    const size_t before = kelvor::pollservice::registeredCount();
    {
        utility::StreamCount c;
        EXPECT_EQ(kelvor::pollservice::registeredCount(), before + 1);
        EXPECT_EQ(c.mode(), shared::IStream::Write);
        char buffer[7] = {'u', 'n', 't', 'o', 'u', 'c', 'h'};
        EXPECT_EQ(c.write("0123456789", 10), 10u);
        EXPECT_EQ(c.write("01234", 5), 5u);
        EXPECT_EQ(c.read(buffer, 7), 7u);
        // The read reports 7 bytes but leaves the buffer alone. The array has no terminating zero,
        // so the length is passed.
        EXPECT_EQ(std::string(buffer, 7), "untouch");
        // Reads and writes go into one count: 10 + 5 + 7 = 22. The position stays 0 all the same.
        EXPECT_EQ(c.count(), 22u);
        EXPECT_EQ(c.getPos(), 0u);
        EXPECT_FALSE(c.atEnd());
        EXPECT_FALSE(c.setPos(5));
        EXPECT_FALSE(c.flush());
        // Only the first transfer ran the full check; raising the flags runs it once more.
        EXPECT_EQ(checks, 1);
        kelvor::pollservice::raiseAll();
        c.write("x", 1);
        c.write("x", 1);
        EXPECT_EQ(checks, 2);
    }
    EXPECT_EQ(kelvor::pollservice::registeredCount(), before);
}

TEST_F(StreamCountTest, AnInterruptAbandonsTheMeasurement)
{
    kelvor::pollservice::setInterruptHook([](bool) { throw Stop(); });
    utility::StreamCount c;
    EXPECT_THROW(c.write("abc", 3), Stop);
    // The bytes are counted before the interrupt check throws, so the 3 of the abandoned write are
    // included.
    EXPECT_EQ(c.count(), 3u);
}

TEST_F(StreamCountTest, ProgressReportsWholePercentsOnChange)
{
    shared::StreamBuffer target;
    // The total is 200 bytes, so each write of 10 bytes is 5 percent.
    Percents p(&target, 200);
    for (int i = 0; i < 8; ++i)
        p.write("0123456789", 10); // 5, 10, ... 40 %
    p.write("x", 1);               // 40.5 %: unchanged
    // 81 + 119 = 200 bytes completes the total. The report jumps from 40 straight to 100, with no
    // steps between.
    p.write(std::string(119, 'y').data(), 119);
    EXPECT_EQ(p.seen, (std::vector<int>{5, 10, 15, 20, 25, 30, 35, 40, 100}));
    EXPECT_EQ(target.size(), 200u);
    // Back to the start, so that the read finds the 200 bytes just written.
    target.setPos(0);
    char b[100];
    EXPECT_EQ(p.read(b, 100), 100u);
    // The read adds to the same sum as the writes: 300 of 200 bytes are 150 percent.
    EXPECT_EQ(p.seen.back(), 150); // more than the total is passed on as it is
    EXPECT_EQ(p.transferred(), 300u);
}
