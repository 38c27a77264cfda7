/*
 * Drives a command handler thread through its whole life: refusing before the start, running in
 * order, surviving a throw, and stopping with work still queued. The tests post CountingCommand
 * objects tied to a CommandCounters and compare created, executed and destroyed, so a leaked
 * command or one run by mistake shows up as a wrong number. Gates and polling fix the interleaving
 * between the test, the handler thread and a separate stopping thread. Whatever a command refers
 * to has to outlive its run, which is why the counters are declared ahead of the handler.
 */
#include "model/CEventHandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/XpMessageQueue.h"
#include "foundation/XpThread.h"
#include "model/MessageIds.h"
#include "model/tests/support/CountingCommand.h"
#include "model/tests/support/Gate.h"

namespace
{

// Polls with a one millisecond sleep and has no time limit, so a condition that never comes true
// hangs the test instead of failing it.
void WaitUntil(const std::function<bool()>& condition)
{
    while (!condition())
    {
        XpThread::Sleep(1);
    }
}

// Holds a handler inside a command while the test stops it.
struct BlockedHandler
{
    // Returns only once the posted command is running, so whatever the test posts next has to
    // queue behind it. The lambda captures this, so the object must stay in place until the
    // command has ended: tests open release and join the stopper before leaving the scope.
    BlockedHandler(CEventHandler& handler, CommandCounters& counters)
    {
        handler.Start();
        EXPECT_TRUE(handler.Post(new CountingCommand(counters,
                                                     [this]
                                                     {
                                                         started.Open();
                                                         release.Wait();
                                                         // Set after the wait, so true proves that the
                                                         // command ran to its end.
                                                         finished = true;
                                                     }),
                                 false));
        started.Wait();
    }

    Gate started;
    Gate release;
    std::atomic<bool> finished{false};
};

TEST(CEventHandlerTest, RefusesCommandsUnlessRunning)
{
    CommandCounters counters;
    CEventHandler handler;
    handler.Stop(); // before Start: nothing to do

    auto* early = new CountingCommand(counters);
    EXPECT_FALSE(handler.Post(early, false));
    delete early; // refused: still the caller's

    handler.Start();
    EXPECT_NE(handler.GetThreadId(), 0u);
    handler.Stop();
    handler.Stop(); // a second stop returns at once
    EXPECT_EQ(handler.GetThreadId(), 0u);

    handler.Start(); // a stopped handler is not started again
    auto* late = new CountingCommand(counters);
    // Posted with true where early used false: the refusal must not depend on the second argument.
    EXPECT_FALSE(handler.Post(late, true));
    delete late;

    EXPECT_EQ(counters.executed, 0);
    EXPECT_EQ(counters.destroyed, counters.created);
}

// Handing a command over by unique_ptr leaves the caller nothing to clean up: a refused
// command is deleted at once, an accepted one by the handler, each exactly once.
TEST(CEventHandlerTest, OwningPostDeletesARefusedCommandAndHandsAnAcceptedOneToTheHandler)
{
    CommandCounters counters;
    {
        // The inner scope destroys the handler before the final counts are read, so commands it
        // deletes only on its way out are counted too.
        CEventHandler handler;
        EXPECT_FALSE(handler.Post(std::make_unique<CountingCommand>(counters), false));
        EXPECT_EQ(counters.destroyed.load(), 1) << "refused before the start";
        EXPECT_FALSE(handler.Post(std::unique_ptr<IFCommand>(), false)) << "nothing to post";

        handler.Start();
        EXPECT_TRUE(handler.Post(std::make_unique<CountingCommand>(counters), false));
        handler.Stop();
        EXPECT_FALSE(handler.Post(std::make_unique<CountingCommand>(counters), true));
    }
    // One refused before the start, one accepted, one refused after the stop; the empty pointer
    // adds nothing.
    EXPECT_EQ(counters.created.load(), 3);
    EXPECT_EQ(counters.destroyed.load(), 3);
}

TEST(CEventHandlerTest, RunsCommandsInPostingOrderOnItsOwnThread)
{
    CommandCounters counters;
    CEventHandler handler;
    handler.Start();

    std::vector<int> order; // touched only by the handler thread until it has stopped
    std::atomic<XpThreadId> ranOn{0};
    for (int i = 0; i < 200; ++i)
    {
        // i is captured by value because the loop has usually moved on by the time the command
        // runs.
        ASSERT_TRUE(handler.Post(new CountingCommand(
                                     counters, [&order, i] { order.push_back(i); }, &ranOn),
                                 false));
    }
    Gate allDone;
    // Posted last, so its turn comes after the 200 others. Stopping without this wait could delete
    // some of them unrun.
    ASSERT_TRUE(handler.Post(new CountingCommand(counters, [&allDone] { allDone.Open(); }), false));
    allDone.Wait();
    handler.Stop();

    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
    }
    EXPECT_NE(ranOn.load(), XpGetCurrentThreadId());
    EXPECT_EQ(counters.executed, 201);
    EXPECT_EQ(counters.destroyed, 201);
}

TEST(CEventHandlerTest, ThrowingCommandIsDeletedAndTheNextOneRuns)
{
    CommandCounters counters;
    CEventHandler handler;
    handler.Start();
    Gate nextRan;
    ASSERT_TRUE(handler.Post(new CountingCommand(counters, Throwing()), false));
    ASSERT_TRUE(handler.Post(new CountingCommand(counters, [&nextRan] { nextRan.Open(); }), false));
    nextRan.Wait();
    handler.Stop();

    // The throwing command counts as executed too.
    EXPECT_EQ(counters.executed, 2);
    EXPECT_EQ(counters.destroyed, 2);
}

TEST(CEventHandlerTest, StopLetsTheRunningCommandFinishAndDeletesTheQueuedOnesUnrun)
{
    CommandCounters counters;
    CEventHandler handler;
    BlockedHandler blocked(handler, counters);
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_TRUE(handler.Post(new CountingCommand(counters), false));
    }

    // Stop waits for the running command, which only this test can release, so calling it on the
    // test's own thread would deadlock.
    std::thread stopper([&handler] { handler.Stop(); });
    // Without this wait the next Post could come before the stop and be accepted, and the test
    // would then delete a command the handler owns.
    WaitUntil([&handler] { return handler.IsStopping(); });
    auto* refused = new CountingCommand(counters);
    EXPECT_FALSE(handler.Post(refused, false)) << "a stopping handler takes no new commands";
    delete refused;
    blocked.release.Open();
    stopper.join();

    EXPECT_TRUE(blocked.finished);
    EXPECT_EQ(counters.executed, 1);
    // One blocked, five queued and one refused make seven, of which only the blocked one ran.
    EXPECT_EQ(counters.created, 7);
    EXPECT_EQ(counters.destroyed, 7);
}

TEST(CEventHandlerTest, CommandThatSlipsInBehindTheQuitIsDeletedUnrun)
{
    CommandCounters counters;
    CEventHandler handler;
    BlockedHandler blocked(handler, counters);

    std::thread stopper([&handler] { handler.Stop(); });
    WaitUntil([&handler] { return handler.IsStopping(); });
    // What a Post that passed its checks just before the stop would have queued.
    ASSERT_TRUE(XpMessageQueue::Post(handler.GetThreadId(), kMsgRunCommand,
                                     reinterpret_cast<uintptr_t>(new CountingCommand(counters)),
                                     0));
    // Released only now, so the extra message is in the queue before the handler thread can get to
    // it.
    blocked.release.Open();
    stopper.join();

    EXPECT_EQ(counters.executed, 1);
    EXPECT_EQ(counters.destroyed, counters.created);
}

// Global because the pump is a plain function without a context argument, and atomic because the
// stopping thread counts while the handler thread reads.
std::atomic<int> g_pumpCalls{0};

void PumpThatThrowsFirst()
{
    if (++g_pumpCalls == 1)
    {
        throw std::runtime_error("a window handler failed");
    }
}

TEST(CEventHandlerTest, StopServesTheCallerAndWaitsForTheThreadEvenWhenServingThrows)
{
    CommandCounters counters;
    CEventHandler handler;
    handler.Start();
    std::atomic<bool> finished{false};
    Gate started;
    // The command can only finish once the stopping thread has served its own messages
    // a few times, as a command blocked on the UI thread would.
    ASSERT_TRUE(handler.Post(new CountingCommand(counters,
                                                 [&]
                                                 {
                                                     started.Open();
                                                     // Call 1 throws, so reaching 3 takes two more calls
                                                     // after the exception. A Stop that gave up serving
                                                     // at the throw would leave this command waiting.
                                                     WaitUntil([] { return g_pumpCalls >= 3; });
                                                     finished = true;
                                                 }),
                             false));
    started.Wait();

    handler.SetCallerPump(&PumpThatThrowsFirst, 1);
    handler.Stop();

    EXPECT_TRUE(finished) << "Stop returned while the handler thread still ran";
    EXPECT_GE(g_pumpCalls, 3);
    EXPECT_EQ(handler.GetThreadId(), 0u);
    EXPECT_EQ(counters.destroyed, counters.created);
}

} // namespace
