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
    std::mutex lock;
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    std::atomic<int> deleted{0};
};

class Note : public IFCommand
{
public:
    Note(Journal& journal, int number, bool throws = false)
        : m_journal(journal), m_number(number), m_throws(throws)
    {
    }
    ~Note() override { ++m_journal.deleted; }
    int32_t Execute() override
    {
        {
            std::lock_guard<std::mutex> lock(m_journal.lock);
            m_journal.ran.push_back(m_number);
            m_journal.threads.push_back(std::this_thread::get_id());
        }
        if (m_throws)
            throw std::runtime_error("listener failed");
        return 0;
    }

private:
    Journal& m_journal;
    int m_number;
    bool m_throws;
};

// Holds the event thread until the test lets it go.
class Gate : public IFCommand
{
public:
    Gate(std::promise<void>& entered, std::shared_future<void> open)
        : m_entered(entered), m_open(std::move(open))
    {
    }
    int32_t Execute() override
    {
        m_entered.set_value();
        m_open.wait();
        return 0;
    }

private:
    std::promise<void>& m_entered;
    std::shared_future<void> m_open;
};

class Done : public IFCommand
{
public:
    explicit Done(std::promise<void>& done) : m_done(done) {}
    int32_t Execute() override
    {
        m_done.set_value();
        return 0;
    }

private:
    std::promise<void>& m_done;
};

TEST(EventHandlerTest, RunsEventsInPostingOrderOnItsOwnThreadAndSurvivesAThrowingOne)
{
    Journal journal;
    CEventHandler handler;
    ASSERT_TRUE(handler.Start());
    EXPECT_TRUE(handler.Start());
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(handler.Post(new Note(journal, i, i == 10), 0));
    std::promise<void> done;
    handler.Post(new Done(done), 0);
    done.get_future().wait();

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
    EXPECT_EQ(journal.deleted, 6);
    EXPECT_FALSE(handler.Post(nullptr, 0));
    handler.Stop();
}

TEST(EventHandlerTest, PostWithoutAThreadIsRefused)
{
    Journal journal;
    CEventHandler handler;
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
