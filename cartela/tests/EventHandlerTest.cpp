/*
 * Checks that CEventHandler runs posted commands one after another on a thread of its own, and
 * that it deletes each of them whether it ran or not. Notes report their run and their deletion to
 * a Journal owned by the test. A Gate blocks the event thread until the test opens it, and a Done
 * signals that the queue has got that far, so no test depends on sleeping. The commands refer to
 * promises and journals on the test's stack, which must live until the handler has finished with
 * them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "cartela/CEventHandler.h"
#include "cartela/IFCommand.h"

namespace
{

using Cartela::Map::CEventHandler;
using Cartela::Map::IFCommand;

// Records its number when run and counts its deletion, run or not.
struct Journal
{
    // Guards the two vectors. The deletion count is atomic instead, because a command may be
    // deleted on the event thread, by Stop or by a refused Post.
    std::mutex lock;
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    std::atomic<int> deleted{0};
};

class Note : public IFCommand
{
public:
    Note(Journal& journal, int number, bool throws = false)
        : journal_(journal), number_(number), throws_(throws)
    {
    }
    ~Note() override { ++journal_.deleted; }
    int32_t Execute() override
    {
        {
            std::lock_guard<std::mutex> lock(journal_.lock);
            journal_.ran.push_back(number_);
            journal_.threads.push_back(std::this_thread::get_id());
        }
        // Thrown after the entry is made and the lock released, so a failing command still shows
        // up in the journal.
        if (throws_)
            throw std::runtime_error("listener failed");
        return 0;
    }

private:
    Journal& journal_;
    int number_;
    bool throws_;
};

// Holds the event thread until the test lets it go.
class Gate : public IFCommand
{
public:
    Gate(std::promise<void>& entered, std::shared_future<void> open)
        : entered_(entered), open_(std::move(open))
    {
    }
    int32_t Execute() override
    {
        // Signals first, then blocks: once the test sees the promise, the event thread is known to
        // be inside this command.
        entered_.set_value();
        open_.wait();
        return 0;
    }

private:
    std::promise<void>& entered_;
    std::shared_future<void> open_;
};

class Done : public IFCommand
{
public:
    explicit Done(std::promise<void>& done) : done_(done) {}
    int32_t Execute() override
    {
        done_.set_value();
        return 0;
    }

private:
    std::promise<void>& done_;
};

TEST(EventHandlerTest, RunsEventsInPostingOrderOnItsOwnThreadAndSurvivesAThrowingOne)
{
    Journal journal;
    CEventHandler handler;
    ASSERT_TRUE(handler.Start());
    EXPECT_TRUE(handler.Start());
    // Number 10 throws after noting itself, so a complete list from 0 to 49 shows that the thread
    // went on with 11.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(handler.Post(new Note(journal, i, i == 10), 0));
    std::promise<void> done;
    handler.Post(new Done(done), 0);
    done.get_future().wait();

    // The journal is read without its lock: Done was posted last, so every Note has finished
    // writing by the time it signals.
    std::vector<int> expected;
    for (int i = 0; i < 50; ++i)
        expected.push_back(i);
    EXPECT_EQ(journal.ran, expected);
    for (std::thread::id thread : journal.threads)
    {
        EXPECT_EQ(thread, journal.threads.front());
        EXPECT_NE(thread, std::this_thread::get_id());
    }
    handler.Stop();
    EXPECT_EQ(journal.deleted, 50);
}

TEST(EventHandlerTest, StopDeletesQueuedEventsUnrunAndLaterPostsAreRefusedAndFreed)
{
    Journal journal;
    CEventHandler handler;
    ASSERT_TRUE(handler.Start());
    std::promise<void> entered;
    std::promise<void> open;
    handler.Post(new Gate(entered, open.get_future().share()), 0);
    // Without this wait the notes might be queued before the gate holds the thread, and Stop would
    // have no certain backlog.
    entered.get_future().wait();
    for (int i = 0; i < 5; ++i)
        handler.Post(new Note(journal, i), 0);

    std::thread stopper([&handler] { handler.Stop(); });
    // Stop has to wait for the running event; let it finish only once Stop is under way.
    while (!handler.IsStopping())
        std::this_thread::yield();
    open.set_value();
    stopper.join();

    EXPECT_TRUE(journal.ran.empty());
    EXPECT_EQ(journal.deleted, 5);
    EXPECT_FALSE(handler.IsRunning());
    EXPECT_FALSE(handler.Post(new Note(journal, 9), 0));
    // Five queued notes deleted by Stop plus the one just refused make six.
    EXPECT_EQ(journal.deleted, 6);
    EXPECT_FALSE(handler.Post(nullptr, 0));
    handler.Stop();
}

TEST(EventHandlerTest, PostWithoutAThreadIsRefused)
{
    Journal journal;
    CEventHandler handler;
    // Post takes ownership even when it refuses, so the caller must not delete or use the command
    // afterwards.
    EXPECT_FALSE(handler.Post(new Note(journal, 1), 0));
    EXPECT_EQ(journal.deleted, 1);
    handler.Stop();
    handler.Stop();
}

// A listener that asks for a manager (which starts the thread) while the main program is
// stopping the thread must not wait for the stop that waits for it.
TEST(EventHandlerTest, StartFromTheEventThreadDuringStopDoesNotDeadlock)
{
    CEventHandler handler;
    ASSERT_TRUE(handler.Start());
    std::promise<void> entered;
    std::promise<void> open;
    struct Restarter : IFCommand
    {
        Restarter(CEventHandler& h, std::promise<void>& in, std::shared_future<void> go)
            : handler(h), entered(in), open(std::move(go))
        {
        }
        int32_t Execute() override
        {
            entered.set_value();
            open.wait();
            // The test opens the gate only after IsStopping turns true, so this call meets a Stop
            // that is waiting for this very thread.
            handler.Start();
            return 0;
        }
        CEventHandler& handler;
        std::promise<void>& entered;
        std::shared_future<void> open;
    };
    auto* restarter = new Restarter(handler, entered, open.get_future().share());
    handler.Post(restarter, 0);
    entered.get_future().wait();
    std::thread stopper([&handler] { handler.Stop(); });
    while (!handler.IsStopping())
        std::this_thread::yield();
    open.set_value();
    stopper.join();
    EXPECT_FALSE(handler.IsRunning());
}

} // namespace
