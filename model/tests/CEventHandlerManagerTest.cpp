/*
 * Drives the real event dispatcher with its threads running, to check posting order on the serial
 * handler, the choice among pool handlers, and a stop that races with posting threads. Tests post
 * CountingCommand objects whose work opens gates or records what happened, then stop the manager
 * before comparing commands created with commands destroyed. The second argument of Post picks the
 * route: true for the pool, false for the serial handler. Gates force the interleaving a test
 * needs, and polling covers states that no gate announces.
 */
#include "model/CEventHandlerManager.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "foundation/XpThread.h"
#include "model/tests/support/CountingCommand.h"
#include "model/tests/support/Gate.h"

namespace
{

// Polls every millisecond without a time limit, so a condition that never comes true hangs the
// test instead of failing it.
void WaitUntil(const std::function<bool()>& condition)
{
    while (!condition())
    {
        XpThread::Sleep(1);
    }
}

// Which pool handler a thread id belongs to; -1 for none.
int PoolIndexOf(const CEventHandlerManager& manager, XpThreadId thread)
{
    for (int i = 0; i < CEventHandlerManager::kPoolSize; ++i)
    {
        if (manager.GetPoolSlot(i).GetHandler().GetThreadId() == thread)
        {
            return i;
        }
    }
    return -1;
}

// Reads the slots one after another, so the answer holds only while nobody else is posting.
bool WholePoolIdle(const CEventHandlerManager& manager)
{
    for (int i = 0; i < CEventHandlerManager::kPoolSize; ++i)
    {
        if (!manager.GetPoolSlot(i).IsIdle())
        {
            return false;
        }
    }
    return true;
}

TEST(CEventHandlerManagerTest, SerialCommandsRunOneAtATimeInPostingOrder)
{
    // Declared before the manager and so destroyed after it; the commands count into this object.
    CommandCounters counters;
    CEventHandlerManager manager;
    manager.Start();

    std::vector<int> order; // only the serial handler touches it until the stop
    std::atomic<int> running{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> offThread{0};
    XpThreadId serialThread = manager.GetSerialHandler().GetThreadId();
    const int count = 300;
    for (int i = 0; i < count; ++i)
    {
        // Pool commands in between must neither delay the order nor share the thread.
        ASSERT_TRUE(manager.Post(new CountingCommand(counters), true));
        ASSERT_TRUE(manager.Post(new CountingCommand(counters,
                                                     [&, i]
                                                     {
                                                         // Goes above 1 only if two of these bodies overlap;
                                                         // the pool commands carry no work and do not touch
                                                         // it.
                                                         if (++running > 1)
                                                         {
                                                             ++overlaps;
                                                         }
                                                         if (XpGetCurrentThreadId() != serialThread)
                                                         {
                                                             ++offThread;
                                                         }
                                                         order.push_back(i);
                                                         --running;
                                                     }),
                                 false));
    }
    // Posted last on the serial route, so once it runs all 300 numbered commands have run.
    // Stopping without this wait could leave some of them unexecuted.
    Gate serialDone;
    ASSERT_TRUE(
        manager.Post(new CountingCommand(counters, [&serialDone] { serialDone.Open(); }), false));
    serialDone.Wait();
    manager.Stop();

    ASSERT_EQ(order.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        ASSERT_EQ(order[static_cast<size_t>(i)], i);
    }
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(offThread, 0);
    EXPECT_EQ(counters.destroyed, counters.created);
}

TEST(CEventHandlerManagerTest, IdlePoolSendsEveryCommandToTheFirstHandler)
{
    CommandCounters counters;
    CEventHandlerManager manager;
    manager.Start();
    for (int i = 0; i < 5; ++i)
    {
        // The previous command opens its gate from inside its work, when its handler is still
        // busy. Posting straight away could find handler 0 occupied and go to another one.
        WaitUntil([&manager] { return WholePoolIdle(manager); });
        std::atomic<XpThreadId> ranOn{0};
        Gate done;
        ASSERT_TRUE(manager.Post(new CountingCommand(
                                     counters, [&done] { done.Open(); }, &ranOn),
                                 true));
        done.Wait();
        EXPECT_EQ(PoolIndexOf(manager, ranOn), 0) << "command " << i;
    }
    manager.Stop();
    EXPECT_EQ(counters.destroyed, counters.created);
}

TEST(CEventHandlerManagerTest, BusyPoolTakesTurns)
{
    CommandCounters counters;
    CEventHandlerManager manager;
    manager.Start();

    // Occupy the handlers one by one: each new command finds the next one idle.
    Gate release;
    for (int i = 0; i < CEventHandlerManager::kPoolSize; ++i)
    {
        std::atomic<XpThreadId> ranOn{0};
        Gate started;
        ASSERT_TRUE(manager.Post(new CountingCommand(
                                     counters,
                                     [&started, &release]
                                     {
                                         started.Open();
                                         release.Wait();
                                     },
                                     &ranOn),
                                 true));
        // The handler must be inside its command before the next post, or it could still look
        // idle. Command 0 blocks handler 0, command 1 then lands on handler 1, and so on.
        started.Wait();
        EXPECT_EQ(PoolIndexOf(manager, ranOn), i);
    }

    const int queued = 4;
    // Starts as zeros, so a command that recorded no thread would match no handler and give index
    // -1 below.
    std::array<std::atomic<XpThreadId>, queued> ranOn{};
    for (int i = 0; i < queued; ++i)
    {
        ASSERT_TRUE(
            manager.Post(new CountingCommand(counters, {}, &ranOn[static_cast<size_t>(i)]), true));
    }
    // Let the dispatcher hand all four on while every handler is still busy.
    Gate dispatched;
    ASSERT_TRUE(
        manager.Post(new CountingCommand(counters, [&dispatched] { dispatched.Open(); }), false));
    // Opening the release gate before this point could let a handler go idle and take a command
    // out of turn.
    dispatched.Wait();
    // Thread ids are copied while the handlers run, because they may no longer be readable after
    // Stop.
    std::array<XpThreadId, CEventHandlerManager::kPoolSize> poolThreads{};
    for (int i = 0; i < CEventHandlerManager::kPoolSize; ++i)
    {
        poolThreads[static_cast<size_t>(i)] = manager.GetPoolSlot(i).GetHandler().GetThreadId();
    }
    release.Open();
    // Everything has been posted by now, so the created count is final and this waits for the four
    // queued commands too.
    WaitUntil([&] { return counters.executed == counters.created; });
    manager.Stop();

    // The turn is kept for the whole process, so only the rotation is certain here; in
    // a fresh process the first busy command goes to handler 1.
    std::vector<int> indexes;
    for (auto& thread : ranOn)
    {
        int index = -1;
        for (int i = 0; i < CEventHandlerManager::kPoolSize; ++i)
        {
            if (poolThreads[static_cast<size_t>(i)] == thread.load())
            {
                index = i;
            }
        }
        indexes.push_back(index);
    }
    ASSERT_NE(indexes[0], -1);
    for (int i = 1; i < queued; ++i)
    {
        // Positions are checked relative to the first one: with a pool of 3 and a first index of
        // 1, the others must be 2, 0 and 1.
        EXPECT_EQ(indexes[static_cast<size_t>(i)],
                  (indexes[0] + i) % CEventHandlerManager::kPoolSize)
            << "command " << i;
    }
    EXPECT_EQ(counters.destroyed, counters.created);
}

TEST(CEventHandlerManagerTest, StopWhilePostingDeletesEveryCommandExactlyOnce)
{
    CommandCounters counters;
    CEventHandlerManager manager;
    manager.Start();

    // Keeps one serial command running across the start of Stop, so the stop has to deal with a
    // command in progress.
    Gate release;
    std::atomic<bool> blockedFinished{false};
    Gate blockedStarted;
    ASSERT_TRUE(manager.Post(new CountingCommand(counters,
                                                 [&]
                                                 {
                                                     blockedStarted.Open();
                                                     release.Wait();
                                                     blockedFinished = true;
                                                 }),
                             false));
    blockedStarted.Wait();

    std::atomic<bool> go{false};
    std::atomic<int> refused{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
    {
        posters.emplace_back(
            [&, t]
            {
                WaitUntil([&go] { return go.load(); });
                for (int i = 0; i < 500; ++i)
                {
                    std::function<void()> work;
                    // Takes in i = 0, 7, 14 up to 497, which is 72 of each poster's 500 commands;
                    // the rest have empty work.
                    if (i % 7 == 0)
                    {
                        work = Throwing();
                    }
                    auto* command = new CountingCommand(counters, work);
                    // Adding t makes neighbouring posters use opposite routes for the same i. A
                    // refused command still belongs to the caller, which must delete it; an
                    // accepted one belongs to the manager, and deleting it here would destroy it
                    // twice.
                    if (!manager.Post(command, (i + t) % 2 == 0))
                    {
                        ++refused;
                        delete command;
                    }
                }
            });
    }
    go = true;
    WaitUntil([&counters] { return counters.created > 200; });
    // Needs its own thread: a Stop that waits for the blocked command would never return here,
    // since this thread opens the gate.
    std::thread stopper([&manager] { manager.Stop(); });
    // Releasing earlier could let the blocked command end before the stop has begun.
    WaitUntil([&manager] { return manager.IsStopping(); });
    release.Open();
    stopper.join();
    // The counters are settled only after the posters end, as they may still be creating and
    // deleting refused commands.
    for (auto& poster : posters)
    {
        poster.join();
    }

    EXPECT_TRUE(blockedFinished);
    EXPECT_EQ(manager.GetSerialHandler().GetThreadId(), 0u);
    // Commands still queued at the stop may be deleted without running, so only destruction has to
    // match creation exactly.
    EXPECT_LE(counters.executed, counters.created);
    EXPECT_EQ(counters.destroyed, counters.created);
}

} // namespace
