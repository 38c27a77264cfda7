/*
 * Checks an event that stays signalled until it is reset, through timed, untimed and non-blocking
 * waits and through several threads blocked on it at once.
 */
#include "foundation/XpManualEvent.h"

#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace
{

TEST(XpManualEventTest, UnsignalledWaitTimesOut)
{
    XpManualEvent event;
    EXPECT_EQ(event.TryLock(), XP_E_TIMEOUT);
    const auto start = std::chrono::steady_clock::now();
    // The argument counts seconds: the wait must last about one, with 100 ms of slack.
    EXPECT_EQ(event.TimedLock(1), XP_E_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

TEST(XpManualEventTest, StaysSetUntilReset)
{
    XpManualEvent event;
    event.SetState(true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(event.TimedLock(0), XP_S_OK);
    EXPECT_EQ(event.Lock(), XP_S_OK);
    event.SetState(false);
    EXPECT_EQ(event.TryLock(), XP_E_TIMEOUT);
    // Unlock signals the event again after the reset, as IsSet shows next.
    EXPECT_EQ(event.Unlock(), XP_S_OK);
    EXPECT_TRUE(event.IsSet());
}

TEST(XpManualEventTest, SetWakesEveryWaiter)
{
    XpManualEvent event;
    std::vector<int> results(3, -1);
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&, i] { results[i] = event.Lock(); });
    // Gives the threads time to block in Lock first; a late one still finds the event set.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    event.SetState(true);
    for (std::thread& waiter : waiters)
        waiter.join();
    for (int result : results)
        EXPECT_EQ(result, XP_S_OK);
}

} // namespace
