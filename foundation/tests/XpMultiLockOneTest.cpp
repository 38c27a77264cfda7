#include "foundation/XpMultiLockOne.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/XpManualEvent.h"
#include "foundation/XpSemaphore.h"

namespace
{

TEST(XpMultiLockOneTest, TakesSemaphoreRaisedLater)
{
    XpSemaphore wake;
    XpManualEvent event;
    XpSemaphore semaphore;
    std::thread raiser(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            semaphore.Unlock();
        });
    XpMultiLockOne lock(&wake, &event, &semaphore);
    raiser.join();
    EXPECT_EQ(lock.GetResult(), XP_S_OK);
    EXPECT_EQ(lock.GetIndex(), 1);
    EXPECT_EQ(lock.GetAcquired(), &semaphore);
    EXPECT_EQ(semaphore.GetCount(), 0u);
}

TEST(XpMultiLockOneTest, FirstInListWinsWhenBothAreFree)
{
    XpSemaphore wake;
    XpManualEvent event;
    XpSemaphore semaphore;
    event.SetState(true);
    semaphore.Unlock();
    XpMultiLockOne lock(&wake, &event, &semaphore);
    EXPECT_EQ(lock.GetIndex(), 0);
    EXPECT_EQ(lock.GetAcquired(), &event);
    // Taking the event consumes nothing; the semaphore keeps its count.
    EXPECT_TRUE(event.IsSet());
    EXPECT_EQ(semaphore.GetCount(), 1u);
}

TEST(XpMultiLockOneTest, ManyRoundsAgainstARacingSignaller)
{
    // Each round a signal arrives while the waiter may be between its try and its
    // wait; a lost wake-up hangs the test.
    XpManualEvent never;
    XpSemaphore work;
    for (int round = 0; round < 200; ++round)
    {
        XpSemaphore wake;
        std::thread signaller([&] { work.Unlock(); });
        XpMultiLockOne lock(&wake, &never, &work);
        signaller.join();
        EXPECT_EQ(lock.GetIndex(), 1);
    }
    EXPECT_EQ(work.GetCount(), 0u);
}

} // namespace
