#include "foundation/XpListenerSet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace
{

using namespace std::chrono_literals;

// Only ends a hung test; no verdict depends on it.
constexpr auto kDeadline = 30s;

struct Listener
{
    virtual ~Listener() = default;
    virtual void Hear() = 0;
};

// What a removal and the call it races with saw; outlives the listener.
struct Race
{
    std::promise<void> entered;
    std::atomic<bool> removing{false};
    std::atomic<bool> removalReturned{false};
    std::atomic<bool> calledAfterRemoval{false};
};

// Stays in its call until the removal has begun, and a while longer: a removal that does
// not wait for it returns meanwhile, and the listener is destroyed under the running call.
class SlowListener : public Listener
{
public:
    explicit SlowListener(Race& race) : race_(race) {}

    void Hear() override
    {
        // Taken before anything can destroy the listener, so that its fault is seen.
        Race& race = race_;
        race.entered.set_value();
        const auto giveUp = std::chrono::steady_clock::now() + kDeadline;
        while (!race.removing && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        for (int i = 0; i < 50 && !race.removalReturned; ++i)
            std::this_thread::sleep_for(1ms);
        race.calledAfterRemoval = race.removalReturned.load();
        if (!race.calledAfterRemoval)
            ++calls_;
    }

private:
    Race& race_;
    int calls_ = 0;
};

// The program removes a listener and destroys it at once, while the event thread may be
// calling it from a snapshot taken before: the removal must wait for that call.
TEST(XpListenerSetTest, RemovalWaitsForACallInFlightOnAnotherThread)
{
    struct Case
    {
        const char* how;
        std::function<void(XpListenerSet<Listener>&, Listener*)> remove;
    };
    const Case cases[] = {
        {"Remove", [](XpListenerSet<Listener>& set, Listener* l) { set.Remove(l); }},
        {"Clear", [](XpListenerSet<Listener>& set, Listener*) { set.Clear(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        XpListenerSet<Listener> set;
        Race race;
        auto* listener = new SlowListener(race);
        set.Add(listener);
        std::thread events([&set] { set.Fire([](Listener* l) { l->Hear(); }); });
        ASSERT_EQ(race.entered.get_future().wait_for(kDeadline), std::future_status::ready);
        race.removing = true;
        c.remove(set, listener);
        race.removalReturned = true;
        delete listener;
        events.join();
        EXPECT_FALSE(race.calledAfterRemoval);
        EXPECT_EQ(set.GetCount(), 0);
    }
}

struct ManagerListener
{
    virtual ~ManagerListener() = default;
    virtual void OnItemRemoved() = 0;
};

struct ItemListener
{
    virtual ~ItemListener() = default;
    virtual void OnItemSelected() = 0;
};

// A model manager listening to a map manager and to each of its items: when the map
// manager reports an item's removal, the model leaves the item's set while it holds its
// list lock, and the event thread's call of the same model object through the item's set
// needs that lock. Waiting there would never end.
TEST(XpListenerSetTest, ListenerLeavingAnotherSetFromInsideItsCallDoesNotWait)
{
    XpListenerSet<ManagerListener> manager;
    XpListenerSet<ItemListener> item;
    std::timed_mutex listLock;
    std::promise<void> selecting;
    std::atomic<bool> selectionGotTheLock{false};
    struct Model : ManagerListener, ItemListener
    {
        void OnItemRemoved() override { item->Remove(this); }
        void OnItemSelected() override
        {
            selecting->set_value();
            if (lock->try_lock_for(kDeadline))
            {
                *gotLock = true;
                lock->unlock();
            }
        }
        XpListenerSet<ItemListener>* item;
        std::timed_mutex* lock;
        std::promise<void>* selecting;
        std::atomic<bool>* gotLock;
    } model;
    model.item = &item;
    model.lock = &listLock;
    model.selecting = &selecting;
    model.gotLock = &selectionGotTheLock;
    manager.Add(&model);
    item.Add(&model);

    listLock.lock();
    std::thread events([&item] { item.Fire([](ItemListener* l) { l->OnItemSelected(); }); });
    ASSERT_EQ(selecting.get_future().wait_for(kDeadline), std::future_status::ready);
    manager.Fire([](ManagerListener* l) { l->OnItemRemoved(); });
    listLock.unlock();
    events.join();
    EXPECT_TRUE(selectionGotTheLock) << "the removal waited for a call that waited for it";
    EXPECT_FALSE(item.Contains(&model));
}

} // namespace
