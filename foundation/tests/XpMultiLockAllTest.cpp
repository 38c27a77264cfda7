#include "foundation/XpMultiLockAll.h"

#include <thread>

#include <gtest/gtest.h>

#include "foundation/XpManualEvent.h"
#include "foundation/XpSemaphore.h"

namespace
{

TEST(XpMultiLockAllTest, TakesEveryFreeObjectAndGivesThemBackWhenItGoes)
{
    XpSemaphore wake;
    XpManualEvent event;
    XpSemaphore semaphore;
    event.SetState(true);
    semaphore.Unlock();
    {
        XpMultiLockAll lock(&wake, {&event, nullptr, &semaphore});
        EXPECT_EQ(lock.GetResult(), XP_S_OK);
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_EQ(semaphore.GetCount(), 0u);
    }
    EXPECT_EQ(semaphore.GetCount(), 1u);
    EXPECT_TRUE(event.IsSet());
}

// While one object is missing, the others stay free for everyone else: the waiter holds
// nothing until it can hold everything.
TEST(XpMultiLockAllTest, HoldsNothingWhileItWaitsForTheLastObject)
{
    XpSemaphore wake;
    XpSemaphore first;
    XpSemaphore second;
    first.Unlock();
    XpSemaphore firstTakenByOther;
    std::thread other(
        [&]
        {
            // Takes `first` while the waiter waits, gives it back, then frees `second`.
            ASSERT_EQ(first.Lock(), XP_S_OK);
            firstTakenByOther.Unlock();
            first.Unlock();
            second.Unlock();
        });
    XpMultiLockAll lock(&wake, {&first, &second});
    other.join();
    EXPECT_EQ(firstTakenByOther.GetCount(), 1u);
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_EQ(first.GetCount(), 0u);
    EXPECT_EQ(second.GetCount(), 0u);
}

// Two waiters that list the same objects in opposite orders never end up each holding
// one; a deadlock hangs the test.
TEST(XpMultiLockAllTest, WaitersInOppositeOrdersDoNotDeadlock)
{
    XpSemaphore a;
    XpSemaphore b;
    a.Unlock();
    b.Unlock();
    auto run = [](XpComboSyncObject* x, XpComboSyncObject* y)
    {
        for (int round = 0; round < 300; ++round)
        {
            XpSemaphore wake;
            XpMultiLockAll lock(&wake, {x, y});
            EXPECT_TRUE(lock.IsLocked());
        }
    };
    std::thread forward(run, &a, &b);
    std::thread backward(run, &b, &a);
    forward.join();
    backward.join();
    EXPECT_EQ(a.GetCount(), 1u);
    EXPECT_EQ(b.GetCount(), 1u);
}

TEST(XpMultiLockAllTest, WithoutAWakeObjectItTakesAndGivesBackNothing)
{
    XpSemaphore semaphore;
    semaphore.Unlock();
    {
        XpMultiLockAll lock(nullptr, {&semaphore});
        EXPECT_EQ(lock.GetResult(), XP_E_INVALID_HANDLE);
        EXPECT_FALSE(lock.IsLocked());
    }
    EXPECT_EQ(semaphore.GetCount(), 1u);
}

} // namespace
