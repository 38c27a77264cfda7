/*
 * Checks how XpSharedPtr and XpWeakPtr share one object: it dies exactly once, when its last owner
 * goes, while weak pointers may outlive it and then lock to empty. Tracked objects add to an
 * atomic counter from their destructor, so a missing or repeated destruction shows as a wrong
 * number. The last tests race releases, locks and copies on several threads, where the result must
 * not depend on who comes first.
 */
#include "foundation/XpSharedPtr.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// Counts its own destructions, so a test sees double frees and leaks of the object.
struct Tracked
{
    explicit Tracked(std::atomic<int>* destroyed) : destroyed(destroyed) {}
    virtual ~Tracked() { destroyed->fetch_add(1); }
    // Belongs to the test and must outlive the object, since the destructor writes to it; the
    // tests therefore declare the counter before the pointers.
    std::atomic<int>* destroyed;
};

struct DerivedTracked : Tracked
{
    using Tracked::Tracked;
};

TEST(XpSharedPtrTest, EmptyPointerOwnsNothingAndLocksEmpty)
{
    XpSharedPtr<Tracked> empty;
    EXPECT_TRUE(empty.IsNull());
    EXPECT_EQ(empty.UseCount(), 0);
    XpWeakPtr<Tracked> weak(empty);
    EXPECT_TRUE(weak.Lock().IsNull());
    XpWeakPtr<Tracked> defaultWeak;
    EXPECT_TRUE(defaultWeak.Lock().IsNull());
    EXPECT_TRUE(defaultWeak.Expired());
}

TEST(XpSharedPtrTest, SelfAssignmentKeepsObjectAndCount)
{
    std::atomic<int> destroyed{0};
    XpSharedPtr<Tracked> first(new Tracked(&destroyed));
    XpSharedPtr<Tracked> copy(first);
    EXPECT_EQ(first.UseCount(), 2);

    first = first;
    EXPECT_EQ(first.UseCount(), 2);
    // Both sides own the same object, so the reference given up and the one taken cancel out: the
    // count stays 2 and nothing is destroyed.
    first = copy;
    EXPECT_EQ(first.UseCount(), 2);
    EXPECT_EQ(destroyed.load(), 0);
    EXPECT_EQ(first.Get(), copy.Get());
}

TEST(XpSharedPtrTest, AssignmentReleasesPreviousObject)
{
    std::atomic<int> destroyed{0};
    XpSharedPtr<Tracked> a(new Tracked(&destroyed));
    XpSharedPtr<Tracked> b(new Tracked(&destroyed));
    // a was the sole owner of its first object, so that one dies here, and b's object gains a
    // second owner.
    a = b;
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(b.UseCount(), 2);
}

TEST(XpSharedPtrTest, ResetLeavesOtherOwners)
{
    std::atomic<int> destroyed{0};
    XpSharedPtr<Tracked> a(new Tracked(&destroyed));
    XpSharedPtr<Tracked> b(a);
    a.Reset();
    EXPECT_TRUE(a.IsNull());
    EXPECT_EQ(destroyed.load(), 0);
    EXPECT_EQ(b.UseCount(), 1);
    b.Reset();
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(XpSharedPtrTest, LastOwnerDestroysAtOnceWhileWeakRemains)
{
    std::atomic<int> destroyed{0};
    XpWeakPtr<Tracked> weak;
    {
        XpSharedPtr<Tracked> owner(new Tracked(&destroyed));
        weak = owner;
        XpSharedPtr<Tracked> locked = weak.Lock();
        EXPECT_EQ(locked.Get(), owner.Get());
        EXPECT_EQ(owner.UseCount(), 2);
    }
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_TRUE(weak.Expired());
    EXPECT_TRUE(weak.Lock().IsNull());
    // Building an owner straight from an expired weak pointer throws, whereas Lock gives an empty
    // pointer.
    EXPECT_THROW(XpSharedPtr<Tracked>{weak}, XpSharedPtrDetail::tagBadWeakPtr);

    XpWeakPtr<Tracked> copyOfDead(weak);
    XpWeakPtr<Tracked> assigned;
    assigned = weak;
    EXPECT_TRUE(assigned.Lock().IsNull());
    // The counter goes with the last weak pointer; the sanitizer build sees a leak or
    // a double delete here.
}

TEST(XpSharedPtrTest, DerivedConvertsToBaseAndDestroysOnce)
{
    std::atomic<int> destroyed{0};
    {
        XpSharedPtr<DerivedTracked> derived(new DerivedTracked(&destroyed));
        XpSharedPtr<Tracked> base(derived);
        EXPECT_EQ(base.UseCount(), 2);
    }
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(XpSharedPtrTest, ConcurrentLastReleasesDestroyExactlyOnce)
{
    constexpr int kRounds = 2000;
    std::atomic<int> destroyed{0};
    for (int round = 0; round < kRounds; ++round)
    {
        XpSharedPtr<Tracked> original(new Tracked(&destroyed));
        // Owners on the heap let each thread release by delete. Once original has let go, the two
        // deletes race for the last release, and exactly one of them must destroy the object.
        auto* a = new XpSharedPtr<Tracked>(original);
        auto* b = new XpSharedPtr<Tracked>(original);
        original.Reset();
        std::thread ta([a] { delete a; });
        std::thread tb([b] { delete b; });
        ta.join();
        tb.join();
    }
    EXPECT_EQ(destroyed.load(), kRounds);
}

TEST(XpSharedPtrTest, LockRacingLastReleaseNeverRevives)
{
    constexpr int kRounds = 2000;
    std::atomic<int> destroyed{0};
    for (int round = 0; round < kRounds; ++round)
    {
        auto* owner = new XpSharedPtr<Tracked>(new Tracked(&destroyed));
        // Made before the thread starts, since *owner may be gone at any moment after that.
        XpWeakPtr<Tracked> weak(*owner);
        std::thread dropper([owner] { delete owner; });
        XpSharedPtr<Tracked> locked = weak.Lock();
        // Either the lock won (and holds a live object) or it lost and got nothing.
        if (locked)
        {
            EXPECT_EQ(locked->destroyed, &destroyed);
        }
        dropper.join();
        // If the lock won, this is the last owner and the object dies here; otherwise the dropper
        // has already destroyed it. With the dropper joined first, the total is round + 1 either
        // way.
        locked.Reset();
        EXPECT_EQ(destroyed.load(), round + 1);
    }
}

TEST(XpSharedPtrTest, CopiesOnManyThreads)
{
    std::atomic<int> destroyed{0};
    {
        XpSharedPtr<Tracked> shared(new Tracked(&destroyed));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
        {
            threads.emplace_back(
                [shared]
                {
                    for (int i = 0; i < 10000; ++i)
                    {
                        XpSharedPtr<Tracked> copy(shared);
                        XpWeakPtr<Tracked> weak(copy);
                        XpSharedPtr<Tracked> again = weak.Lock();
                        EXPECT_FALSE(again.IsNull());
                    }
                });
        }
        for (std::thread& thread : threads)
            thread.join();
        // Each thread's lambda owned a copy of shared. Those copies are gone once the threads are
        // joined, so only this owner is left.
        EXPECT_EQ(shared.UseCount(), 1);
    }
    EXPECT_EQ(destroyed.load(), 1);
}

} // namespace
