// IMutexLocker: locking within a time limit, the time-out error, unlock and relock.
#include "shared/src/imutexlocker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kelvor {
namespace {

// Whether another thread could take the mutex now (it gives it back at once).
bool freeForOthers(QMutex& m)
{
    bool got = false;
    std::thread t([&] {
        got = m.tryLock();
        if (got)
            m.unlock();
    });
    t.join();
    return got;
}

TEST(IMutexLockerTest, HoldsTheMutexForItsScope)
{
    QMutex m;
    {
        IMutexLocker lock(&m, 30000, __LINE__, __FILE__);
        EXPECT_EQ(lock.mutex(), &m);
        EXPECT_FALSE(freeForOthers(m));
        lock.unlock();
        EXPECT_TRUE(freeForOthers(m));
        lock.relock(100, __LINE__, __FILE__);
        EXPECT_FALSE(freeForOthers(m));
    }
    EXPECT_TRUE(freeForOthers(m));
    {
        IMutexLocker plain(&m);
        EXPECT_FALSE(freeForOthers(m));
    }
    EXPECT_TRUE(freeForOthers(m));
    IMutexLocker none(nullptr, 10, 1, "x");
    EXPECT_EQ(none.mutex(), nullptr);
}

TEST(IMutexLockerTest, TimeOutNamesTheCallerAndHoldsNothing)
{
    QMutex m;
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        m.lock();
        held = true;
        while (!release)
            std::this_thread::yield();
        m.unlock();
    });
    while (!held)
        std::this_thread::yield();
    try {
        IMutexLocker lock(&m, 20, 3538, "common/kernel/src/rangeelementtavi");
        ADD_FAILURE() << "locked a held mutex";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Mutex timeout in 3538 / common/kernel/src/rangeelementtavi.");
    }
    release = true;
    holder.join();
    // The failed locker did not unlock the holder's lock or leave one of its own.
    EXPECT_TRUE(freeForOthers(m));
}

} // namespace
} // namespace kelvor
