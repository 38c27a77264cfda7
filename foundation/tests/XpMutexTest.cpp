/*
 * Exercises a mutex that belongs to a thread and counts its owner's locks. A second lock by the
 * owner succeeds at once, so whether the mutex is really taken can only be seen from another
 * thread; TryFromOtherThread makes that probe and gives back whatever it gained. The tests then
 * pair locks with unlocks and check the state between the steps.
 */
#include "foundation/XpMutex.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/XpManualEvent.h"

namespace
{

int TryFromOtherThread(XpMutex& mutex)
{
    int result = -1;
    std::thread other(
        [&]
        {
            result = mutex.TryLock();
            if (result == XP_S_OK)
                mutex.Unlock();
        });
    other.join();
    return result;
}

TEST(XpMutexTest, OwnerLocksTwiceAndMustUnlockTwice)
{
    XpMutex mutex;
    ASSERT_EQ(mutex.Lock(), XP_S_OK);
    ASSERT_EQ(mutex.TryLock(), XP_S_OK);
    EXPECT_EQ(TryFromOtherThread(mutex), XP_E_TIMEOUT);
    EXPECT_EQ(mutex.Unlock(), XP_S_OK);
    // Two locks less one unlock leave one hold, so the other thread is still refused; only the
    // second unlock lets it in.
    EXPECT_EQ(TryFromOtherThread(mutex), XP_E_TIMEOUT);
    EXPECT_EQ(mutex.Unlock(), XP_S_OK);
    EXPECT_EQ(TryFromOtherThread(mutex), XP_S_OK);
}

TEST(XpMutexTest, OnlyNoLimitOrNoWaitAccepted)
{
    XpMutex mutex;
    EXPECT_EQ(mutex.TimedLock(5), XP_E_INVALID_HANDLE);
    EXPECT_EQ(mutex.TimedLock(-2), XP_E_INVALID_HANDLE);
    EXPECT_EQ(mutex.TimedLock(0), XP_S_OK);
    EXPECT_EQ(mutex.Unlock(), XP_S_OK);
}

TEST(XpMutexTest, UnlockByNonOwnerFailsAndChangesNothing)
{
    XpMutex mutex;
    EXPECT_EQ(mutex.Unlock(), XP_E_NOT_OWNER);

    ASSERT_EQ(mutex.Lock(), XP_S_OK);
    int otherUnlock = -1;
    std::thread other([&] { otherUnlock = mutex.Unlock(); });
    other.join();
    EXPECT_EQ(otherUnlock, XP_E_NOT_OWNER);
    // Still ours: another thread cannot take it, and one unlock of ours releases it.
    EXPECT_EQ(TryFromOtherThread(mutex), XP_E_TIMEOUT);
    EXPECT_EQ(mutex.Unlock(), XP_S_OK);
    EXPECT_EQ(mutex.Unlock(), XP_E_NOT_OWNER);
}

TEST(XpMutexTest, WaiterGetsMutexWhenOwnerReleases)
{
    XpMutex mutex;
    ASSERT_EQ(mutex.Lock(), XP_S_OK);
    std::atomic<bool> acquired{false};
    std::thread waiter(
        [&]
        {
            if (mutex.Lock() == XP_S_OK)
            {
                acquired = true;
                mutex.Unlock();
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A waiter that starts late cannot fail this check; only a lock granted while the owner still
    // holds the mutex can.
    EXPECT_FALSE(acquired.load());
    EXPECT_EQ(mutex.Unlock(), XP_S_OK);
    waiter.join();
    EXPECT_TRUE(acquired.load());
}

} // namespace
