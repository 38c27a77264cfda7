/*
 * Checks how ListenerSet delivers a call: once to each listener, in pointer order, and undisturbed
 * by listeners that leave, throw or are added and removed by another thread meanwhile. Fire takes
 * a function and applies it to each listener, so the tests can record either the values heard or
 * the listeners themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "cartela/ListenerSet.h"

namespace
{

using Cartela::Map::ListenerSet;

struct Listener
{
    virtual ~Listener() = default;
    virtual void Hear(int value) = 0;
};

struct Counter : Listener
{
    void Hear(int value) override { heard.push_back(value); }
    std::vector<int> heard;
};

TEST(ListenerSetTest, AddingTwiceDeliversOnceAndRemovingAnAbsentListenerChangesNothing)
{
    ListenerSet<Listener> set;
    Counter a;
    Counter b;
    set.Add(&a);
    set.Add(&a);
    set.Add(nullptr);
    set.Remove(&b);
    set.Fire([](Listener* listener) { listener->Hear(7); });
    EXPECT_EQ(a.heard, std::vector<int>{7});
    EXPECT_TRUE(b.heard.empty());
}

TEST(ListenerSetTest, PassOrderFollowsPointerOrder)
{
    Counter listeners[3];
    std::vector<Listener*> ascending{&listeners[0], &listeners[1], &listeners[2]};
    std::sort(ascending.begin(), ascending.end());
    for (auto order :
         {ListenerSet<Listener>::Order::Ascending, ListenerSet<Listener>::Order::Descending})
    {
        ListenerSet<Listener> set(order);
        // Both runs add in ascending order, so the reversed result of the second one cannot come
        // from the order of insertion.
        for (Listener* listener : ascending)
            set.Add(listener);
        std::vector<Listener*> calls;
        set.Fire([&calls](Listener* listener) { calls.push_back(listener); });
        std::vector<Listener*> expected = ascending;
        if (order == ListenerSet<Listener>::Order::Descending)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(calls, expected);
    }
}

// A listener may leave the set while it is being called, and a throwing listener does
// not keep the others from hearing the event.
TEST(ListenerSetTest, ListenersMayRemoveThemselvesOrThrowDuringAFire)
{
    ListenerSet<Listener> set;
    // Calls back into the set from inside a Fire, which would hang if Fire held a plain mutex
    // while calling listeners.
    struct Leaver : Listener
    {
        explicit Leaver(ListenerSet<Listener>& owner) : set(owner) {}
        void Hear(int) override
        {
            ++calls;
            set.Remove(this);
        }
        ListenerSet<Listener>& set;
        int calls = 0;
    } leaver(set);
    struct Thrower : Listener
    {
        // Throws an int, so catching only std::exception inside Fire would not be enough.
        void Hear(int) override { throw 1; }
    } thrower;
    Counter counter;
    set.Add(&leaver);
    set.Add(&thrower);
    set.Add(&counter);
    set.Fire([](Listener* listener) { listener->Hear(1); });
    set.Fire([](Listener* listener) { listener->Hear(2); });
    // The second Fire no longer reaches the leaver, while the counter hears both despite the
    // thrower.
    EXPECT_EQ(leaver.calls, 1);
    EXPECT_EQ(counter.heard, (std::vector<int>{1, 2}));
}

TEST(ListenerSetTest, ChangesFromOtherThreadsWhileFiringAreSafe)
{
    ListenerSet<Listener> set;
    Counter stable;
    set.Add(&stable);
    std::atomic<bool> done{false};
    std::thread changer(
        [&]
        {
            // These listeners die with the thread. Each pass removes all it added, and done is set
            // only after the last Fire, so none is called after its end.
            std::vector<Counter> others(16);
            while (!done)
            {
                for (Counter& other : others)
                    set.Add(&other);
                for (Counter& other : others)
                    set.Remove(&other);
            }
        });
    for (int i = 0; i < 2000; ++i)
        set.Fire([](Listener* listener) { listener->Hear(0); });
    done = true;
    changer.join();
    // Never removed, so it must hear every one of the 2000 calls whatever the other thread does.
    EXPECT_EQ(stable.heard.size(), 2000u);
}

} // namespace
