#include "foundation/XpListenerSet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace
{

using namespace std::chrono_literals;

// Only ends a hung test; no verdict depends on it.
constexpr auto kDeadline = 30s;

// A thread that hangs cannot be joined: the test ends the process and says why.
void FinishesOrEnd(std::future<void>& done, const char* what)
{
    if (done.wait_for(kDeadline) == std::future_status::ready)
        return;
    std::fprintf(stderr, "hung: %s\n", what);
    std::_Exit(1);
}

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

// Two listeners in two sets, each removing the other from inside its own call while the
// other's call runs on another thread: each removal would wait for the other's call, which
// waits in its own removal. One of them must go on.
TEST(XpListenerSetTest, ListenersRemovingEachOtherFromTwoSetsOnTwoThreadsDoNotWait)
{
    XpListenerSet<Listener> firstSet;
    XpListenerSet<Listener> secondSet;
    std::promise<void> firstEntered;
    std::promise<void> secondEntered;
    std::shared_future<void> firstIn = firstEntered.get_future().share();
    std::shared_future<void> secondIn = secondEntered.get_future().share();
    struct Remover : Listener
    {
        Remover(std::promise<void>& in, std::shared_future<void> otherIn)
            : in_(in), otherIn_(otherIn)
        {
        }
        void Hear() override
        {
            in_.set_value();
            if (otherIn_.wait_for(kDeadline) == std::future_status::ready)
                otherSet_->Remove(other_);
        }
        std::promise<void>& in_;
        std::shared_future<void> otherIn_;
        XpListenerSet<Listener>* otherSet_ = nullptr;
        Listener* other_ = nullptr;
    };
    Remover first(firstEntered, secondIn);
    Remover second(secondEntered, firstIn);
    first.otherSet_ = &secondSet;
    first.other_ = &second;
    second.otherSet_ = &firstSet;
    second.other_ = &first;
    firstSet.Add(&first);
    secondSet.Add(&second);

    const auto fire = [](XpListenerSet<Listener>& set) {
        return std::async(std::launch::async, [&set] { set.Fire([](Listener* l) { l->Hear(); }); });
    };
    std::future<void> firstDone = fire(firstSet);
    std::future<void> secondDone = fire(secondSet);
    FinishesOrEnd(firstDone, "the first listener's removal of the second never returned");
    FinishesOrEnd(secondDone, "the second listener's removal of the first never returned");
    EXPECT_FALSE(firstSet.Contains(&first));
    EXPECT_FALSE(secondSet.Contains(&second));
}

// A listener that adds itself back during the call a removal on another thread waits for:
// once the removal has returned the listener is no member and is never called again, as
// its owner destroys it then.
TEST(XpListenerSetTest, ListenerAddingItselfBackDuringARemovalStaysRemoved)
{
    struct Rejoiner : Listener
    {
        void Hear() override
        {
            if (removalReturned)
            {
                calledAfterRemoval = true;
                return;
            }
            if (rejoined.exchange(true))
                return;
            entered.set_value();
            // Back in once the removal has taken it out, while the removal waits.
            const auto giveUp = std::chrono::steady_clock::now() + kDeadline;
            while (set->Contains(this) && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
            set->Add(this);
        }
        XpListenerSet<Listener>* set = nullptr;
        std::promise<void> entered;
        std::atomic<bool> rejoined{false};
        std::atomic<bool> removalReturned{false};
        std::atomic<bool> calledAfterRemoval{false};
    };
    XpListenerSet<Listener> set;
    Rejoiner listener;
    listener.set = &set;
    set.Add(&listener);
    std::future<void> events =
        std::async(std::launch::async, [&set] { set.Fire([](Listener* l) { l->Hear(); }); });
    ASSERT_EQ(listener.entered.get_future().wait_for(kDeadline), std::future_status::ready);
    set.Remove(&listener);
    listener.removalReturned = true;
    FinishesOrEnd(events, "the call that added itself back never ended");
    EXPECT_FALSE(set.Contains(&listener));
    set.Fire([](Listener* l) { l->Hear(); });
    EXPECT_FALSE(listener.calledAfterRemoval);
}

} // namespace
