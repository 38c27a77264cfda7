/*
 * Tests per-thread message queues: posting by thread id, waiting, peeking, quitting and what
 * becomes of messages left behind. Worker threads run inside QueueThread, which makes the queue
 * before it gives out the id, so a post from the test cannot come too early. Tests that need no
 * second receiver use the queue of the test's own thread and take out what they posted. Results
 * that a worker writes into the test's locals are read only after Join.
 */
#include "foundation/XpMessageQueue.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/XpManualEvent.h"

namespace
{

// A worker thread with a queue, started the way handler threads start: the queue exists
// before the starter learns the thread id.
class QueueThread
{
public:
    // Returns only after the new thread has made its queue and stored its id, so Id() can be read
    // without a lock. The body runs on after that, at the same time as the test.
    template <class Body> explicit QueueThread(Body body)
    {
        thread_ = std::thread(
            [this, body]
            {
                // Must come before the signal: a post to a thread without a queue fails.
                XpMessageQueue::Create();
                id_ = XpGetCurrentThreadId();
                ready_.SetState(true);
                body();
            });
        ready_.Lock();
    }
    // The body refers to locals of the test, so the thread has to end before they go; destroying a
    // joinable std::thread would also end the process.
    ~QueueThread() { Join(); }

    void Join()
    {
        if (thread_.joinable())
            thread_.join();
    }
    XpThreadId Id() const { return id_; }

private:
    XpManualEvent ready_;
    XpThreadId id_ = 0;
    std::thread thread_;
};

TEST(XpMessageQueueTest, PostsArriveInOrderAndQuitEndsTheLoop)
{
    std::vector<XpMsg> received;
    bool quitSeen = false;
    XpMsg quit;
    QueueThread worker(
        [&]
        {
            XpMsg msg;
            // Get returns false for the quit message but still fills msg, which is how the exit
            // code 5 can be read after the loop.
            while (XpMessageQueue::Get(&msg))
                received.push_back(msg);
            quitSeen = true;
            quit = msg;
        });
    EXPECT_TRUE(XpMessageQueue::Post(worker.Id(), XP_WM_USER + 100, 11, -1));
    EXPECT_TRUE(XpMessageQueue::Post(worker.Id(), XP_WM_APP + 3, 22, 33));
    EXPECT_TRUE(XpMessageQueue::Post(worker.Id(), XP_WM_QUIT, 5, 0));
    worker.Join();

    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, 0x464u);
    EXPECT_EQ(received[0].wParam, 11u);
    EXPECT_EQ(received[0].lParam, -1);
    EXPECT_EQ(received[1].message, XP_WM_APP + 3);
    EXPECT_EQ(received[1].lParam, 33);
    EXPECT_TRUE(quitSeen);
    EXPECT_EQ(quit.message, XP_WM_QUIT);
    EXPECT_EQ(quit.wParam, 5u);
}

TEST(XpMessageQueueTest, PostToThreadWithoutQueueOrEndedThreadFails)
{
    std::atomic<XpThreadId> plainId{0};
    XpManualEvent release;
    std::thread plain(
        [&]
        {
            plainId = XpGetCurrentThreadId();
            // Keeps the thread alive during the post, so that the post fails for want of a queue
            // and not because the thread has ended.
            release.Lock();
        });
    while (plainId == 0)
        std::this_thread::yield();
    EXPECT_FALSE(XpMessageQueue::Post(plainId.load(), XP_WM_USER, 0, 0));
    release.SetState(true);
    plain.join();

    XpThreadId endedId = 0;
    {
        QueueThread worker([] {});
        // The empty body returns at once, and the end of this scope joins the thread, so the id is
        // that of an ended thread below.
        endedId = worker.Id();
    }
    EXPECT_FALSE(XpMessageQueue::Exists(endedId));
    EXPECT_FALSE(XpMessageQueue::Post(endedId, XP_WM_USER, 0, 0));
}

TEST(XpMessageQueueTest, PeekLooksWithoutWaitingAndRemovesOnRequest)
{
    XpMsg msg;
    EXPECT_FALSE(XpMessageQueue::Peek(&msg, true));
    // Peek made the queue, so posts to this thread now succeed.
    ASSERT_TRUE(XpMessageQueue::Post(XpGetCurrentThreadId(), XP_WM_USER + 1, 1, 2));
    // Without removal the message stays, so the next Peek finds the same one.
    ASSERT_TRUE(XpMessageQueue::Peek(&msg, false));
    EXPECT_EQ(msg.message, XP_WM_USER + 1);
    ASSERT_TRUE(XpMessageQueue::Peek(&msg, true));
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_FALSE(XpMessageQueue::Peek(&msg, true));
}

TEST(XpMessageQueueTest, PostQuitComesAfterPendingMessages)
{
    XpMessageQueue::Create();
    EXPECT_TRUE(XpMessageQueue::Exists(XpGetCurrentThreadId()));
    ASSERT_TRUE(XpMessageQueue::Post(XpGetCurrentThreadId(), XP_WM_USER + 7, 0, 0));
    XpMessageQueue::PostQuit(9);
    XpMsg msg;
    EXPECT_TRUE(XpMessageQueue::Get(&msg));
    EXPECT_EQ(msg.message, XP_WM_USER + 7);
    // Peek without removal leaves the quit request in place.
    ASSERT_TRUE(XpMessageQueue::Peek(&msg, false));
    EXPECT_EQ(msg.message, XP_WM_QUIT);
    EXPECT_FALSE(XpMessageQueue::Get(&msg));
    EXPECT_EQ(msg.wParam, 9u);
    // Get took the quit message out although it returned false, so nothing is left.
    EXPECT_FALSE(XpMessageQueue::Peek(&msg, true));
}

TEST(XpMessageQueueTest, WaitTimesOutOrSeesAPost)
{
    EXPECT_FALSE(XpMessageQueue::Wait(0));
    EXPECT_FALSE(XpMessageQueue::Wait(20));
    const XpThreadId self = XpGetCurrentThreadId();
    std::thread poster([self] { XpMessageQueue::Post(self, XP_WM_USER + 2, 0, 0); });
    // A negative time waits without limit; the post may come before or during the wait, and either
    // must end it.
    EXPECT_TRUE(XpMessageQueue::Wait(-1));
    poster.join();
    XpMsg msg;
    EXPECT_TRUE(XpMessageQueue::Peek(&msg, true));
    EXPECT_EQ(msg.message, XP_WM_USER + 2);
}

std::atomic<int> g_discarded{0};

// Owns the payload: each message carries a heap int in lParam, which nobody else frees once it has
// been posted.
void CountDiscarded(const XpMsg& msg)
{
    delete reinterpret_cast<int*>(msg.lParam);
    g_discarded.fetch_add(1);
}

TEST(XpMessageQueueTest, MessagesLeftAtThreadEndGoToDiscardHandler)
{
    XpManualEvent posted;
    QueueThread worker(
        [&]
        {
            XpMessageQueue::SetDiscardHandler(&CountDiscarded);
            // The worker never reads its queue and stays until all three posts are in, so they are
            // still pending when it ends.
            posted.Lock();
        });
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(XpMessageQueue::Post(worker.Id(), XP_WM_USER + 100, 0,
                                         reinterpret_cast<intptr_t>(new int(i))));
    posted.SetState(true);
    worker.Join();
    // The sanitizer build reports the payloads as leaks if they were dropped unseen.
    EXPECT_EQ(g_discarded.load(), 3);
}

TEST(XpMessageQueueTest, ManyPostersOneReceiver)
{
    constexpr int kPosters = 4;
    constexpr int kEach = 500;
    // Only the receiver touches these until it is joined, so they need no lock.
    std::vector<int> lastSeen(kPosters, -1);
    bool inOrder = true;
    int count = 0;
    QueueThread receiver(
        [&]
        {
            XpMsg msg;
            while (XpMessageQueue::Get(&msg))
            {
                const int poster = static_cast<int>(msg.wParam);
                // Order is checked for each poster by itself, as the posters interleave freely.
                // Starting from -1, the first value must be 0; after 1 only 2 is accepted, so a
                // lost, repeated or swapped message clears inOrder.
                if (msg.lParam != lastSeen[poster] + 1)
                    inOrder = false;
                lastSeen[poster] = static_cast<int>(msg.lParam);
                ++count;
            }
        });
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p)
    {
        posters.emplace_back(
            [&, p]
            {
                for (int i = 0; i < kEach; ++i)
                    XpMessageQueue::Post(receiver.Id(), XP_WM_USER, static_cast<uintptr_t>(p), i);
            });
    }
    // Quit ends the receiver's loop, so it may be posted only after all 4 * 500 = 2000 messages
    // are queued.
    for (std::thread& poster : posters)
        poster.join();
    XpMessageQueue::Post(receiver.Id(), XP_WM_QUIT, 0, 0);
    receiver.Join();
    EXPECT_EQ(count, kPosters * kEach);
    EXPECT_TRUE(inOrder);
}

} // namespace
