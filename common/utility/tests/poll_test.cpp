// The Poll flag protocol and the poll service: first check, raising by hand and by the
// raiser thread, inactive polls, and a failing interrupt check.
#include "utility/src/poll.h"

#include "utility/src/pollservice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ps = kelvor::pollservice;
using kelvor::Poll;

namespace {
struct PollStop : std::runtime_error {
    PollStop() : std::runtime_error("interrupt") {}
};

class PollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ps::setRaiserEnabled(false);
        ps::setInterruptHook([this](bool suppress) {
            ++checks;
            if (throwing)
                throw PollStop();
            (void)suppress;
        });
    }
    void TearDown() override
    {
        ps::setInterruptHook(nullptr);
        ps::setRaiserEnabled(true);
    }
    std::atomic<int> checks{0};
    bool throwing = false;
};
} // namespace

TEST_F(PollTest, ANewPollRunsTheFullCheckOnItsFirstTest)
{
    Poll p(true);
    EXPECT_TRUE(p.raised());
    p();
    EXPECT_EQ(checks, 1);
    p();
    p.interruptCheck();
    EXPECT_EQ(checks, 1);
    ps::raiseAll();
    p();
    p();
    EXPECT_EQ(checks, 2);
}

TEST_F(PollTest, AnInactivePollNeverRegistersNorChecks)
{
    const size_t before = ps::registeredCount();
    {
        Poll p(false);
        EXPECT_EQ(ps::registeredCount(), before);
        ps::raiseAll();
        p();
        EXPECT_EQ(checks, 0);
    }
    {
        Poll a, b;
        EXPECT_EQ(ps::registeredCount(), before + 2);
    }
    EXPECT_EQ(ps::registeredCount(), before);
}

TEST_F(PollTest, AFailedCheckIsRepeatedAndCanBeSuppressed)
{
    Poll p;
    throwing = true;
    EXPECT_THROW(p(), PollStop);
    EXPECT_TRUE(p.raised()); // still due
    EXPECT_NO_THROW(p(true, false));
    EXPECT_FALSE(p.raised());
    EXPECT_EQ(checks, 2);
    throwing = false;
    ps::setInterruptHook(nullptr);
    ps::raiseAll();
    p(); // no hook: nothing to check
    EXPECT_FALSE(p.raised());
}

TEST_F(PollTest, TheRaiserRaisesRegisteredFlags)
{
    ps::setRaiserEnabled(true);
    EXPECT_TRUE(ps::raiserEnabled());
    Poll p;
    p();
    ASSERT_EQ(checks, 1);
    // Well over the 25 ms cadence; the loop ends as soon as the flag is raised.
    for (int i = 0; i < 400 && !p.raised(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(p.raised());
    ps::setRaiserEnabled(false);
    EXPECT_FALSE(ps::raiserEnabled());
}

// Unchecked flags: the raiser leaves them raised and sleeps; the next check wakes it and the
// flag is raised again.
TEST_F(PollTest, TheRaiserSleepsWhileNobodyChecks)
{
    ps::setRaiserEnabled(true);
    Poll p;
    for (int i = 0; i < 400 && !ps::raiserIdle(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(ps::raiserIdle());
    EXPECT_TRUE(p.raised());
    p();
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(p.raised());
    for (int i = 0; i < 400 && !p.raised(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(p.raised());
    ps::setRaiserEnabled(false);
}

// Polls made and destroyed on several threads while the raiser runs (for the sanitizers).
TEST_F(PollTest, PollsComeAndGoOnManyThreadsWhileRaised)
{
    ps::setRaiserEnabled(true);
    const size_t before = ps::registeredCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 300; ++i) {
                Poll p;
                p();
                if (i % 50 == 0)
                    ps::raiseAll();
                p();
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(ps::registeredCount(), before);
    EXPECT_GE(checks, 1200);
}

// Full checks run on several threads while the hook is replaced and removed (for the
// sanitizers: a replaced hook may still be running); afterwards only the last hook set is called.
TEST_F(PollTest, TheHookCanBeReplacedWhileOtherThreadsCheck)
{
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&stop] {
            while (!stop)
                ps::privateInterruptCheck(true);
        });
    }
    for (int i = 0; i < 300; ++i) {
        if (i % 7 == 0)
            ps::setInterruptHook(nullptr);
        else
            ps::setInterruptHook([&calls](bool) { ++calls; });
        std::this_thread::yield();
    }
    stop = true;
    for (auto& t : threads)
        t.join();
    std::atomic<int> last{0};
    ps::setInterruptHook([&last](bool) { ++last; });
    const int before = calls;
    ps::privateInterruptCheck(false);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(calls, before);
}
