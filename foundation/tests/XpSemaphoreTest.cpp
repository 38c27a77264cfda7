/*
 * Drives XpSemaphore through its count: Unlock adds one, a successful lock takes one, and a lock
 * at zero fails or waits. The cases cover the default start at zero, a maximum, a timed wait that
 * runs out, a wait served from another thread, and a scoped XpSingleLock that returns what it
 * took.
 */
#include "foundation/XpSemaphore.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/XpSingleLock.h"

namespace
{

TEST(XpSemaphoreTest, EachUnlockLetsOneLockThrough)
{
    XpSemaphore semaphore;
    EXPECT_EQ(semaphore.TryLock(), XP_E_TIMEOUT);
    EXPECT_EQ(semaphore.Unlock(), XP_S_OK);
    EXPECT_EQ(semaphore.TimedLock(0), XP_S_OK);
    EXPECT_EQ(semaphore.TimedLock(0), XP_E_TIMEOUT);

    semaphore.Unlock();
    semaphore.Unlock();
    EXPECT_EQ(semaphore.GetCount(), 2u);
    EXPECT_EQ(semaphore.TryLock(), XP_S_OK);
    EXPECT_EQ(semaphore.TryLock(), XP_S_OK);
    EXPECT_EQ(semaphore.TryLock(), XP_E_TIMEOUT);
}

TEST(XpSemaphoreTest, MaximumCapsTheCountButUnlockStillSucceeds)
{
    XpSemaphore semaphore(1);
    EXPECT_EQ(semaphore.Unlock(), XP_S_OK);
    // The count is already at its maximum of 1, so this adds nothing and still reports success.
    EXPECT_EQ(semaphore.Unlock(), XP_S_OK);
    EXPECT_EQ(semaphore.GetCount(), 1u);
}

TEST(XpSemaphoreTest, TimedLockTimesOutThenWakesOnUnlock)
{
    XpSemaphore semaphore;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(semaphore.TimedLock(1), XP_E_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));

    std::thread releaser(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            semaphore.Unlock();
        });
    // Whether this arrives before or after the other thread's Unlock, it takes that one count, so
    // zero is left.
    EXPECT_EQ(semaphore.Lock(), XP_S_OK);
    releaser.join();
    EXPECT_EQ(semaphore.GetCount(), 0u);
}

TEST(XpSemaphoreTest, SingleLockOnSemaphoreGivesCountBack)
{
    XpSemaphore semaphore;
    semaphore.Unlock();
    {
        XpSingleLock lock(&semaphore);
        EXPECT_EQ(lock.GetResult(), XP_S_OK);
        EXPECT_EQ(semaphore.GetCount(), 0u);
    }
    EXPECT_EQ(semaphore.GetCount(), 1u);
}

} // namespace
