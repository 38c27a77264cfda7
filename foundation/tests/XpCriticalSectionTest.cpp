/*
 * Checks a lock that its owner may take again, first through direct calls and then through a
 * scoped holder. Ownership belongs to a thread: a release from another thread, or one release too
 * many, is refused with an error code and changes nothing. The last test lets two threads compete
 * for one section and looks for any overlap.
 */
#include "foundation/XpCriticalSection.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/XpSingleLock.h"

namespace
{

TEST(XpCriticalSectionTest, ReentrantForOwnerAndTryLockUnsupported)
{
    XpCriticalSection section;
    // The section is free here, so the refusal is not about contention, and nothing is held after
    // it.
    EXPECT_EQ(section.TryLock(), XP_E_LOCK_NOT_SUPPORTED);
    EXPECT_FALSE(section.IsHeldByCurrentThread());

    EXPECT_EQ(section.Lock(), XP_S_OK);
    EXPECT_EQ(section.Lock(), XP_S_OK);
    // Two entries need two releases, so the section is still held after the first one.
    EXPECT_EQ(section.Unlock(), XP_S_OK);
    EXPECT_TRUE(section.IsHeldByCurrentThread());
    EXPECT_EQ(section.Unlock(), XP_S_OK);
    EXPECT_FALSE(section.IsHeldByCurrentThread());
}

TEST(XpCriticalSectionTest, UnlockByOtherThreadIsRefused)
{
    XpCriticalSection section;
    ASSERT_EQ(section.Lock(), XP_S_OK);
    // Starts as success, so the expected error can only come from the call in the other thread.
    int otherResult = XP_S_OK;
    std::thread other([&] { otherResult = section.Unlock(); });
    other.join();
    EXPECT_EQ(otherResult, XP_E_NOT_OWNER);
    EXPECT_TRUE(section.IsHeldByCurrentThread());
    EXPECT_EQ(section.Unlock(), XP_S_OK);
    EXPECT_EQ(section.Unlock(), XP_E_NOT_OWNER);
}

TEST(XpCriticalSectionTest, SingleLockEntersAndLeaves)
{
    XpCriticalSection section;
    {
        XpSingleLock lock(&section);
        EXPECT_EQ(lock.GetResult(), XP_S_OK);
        EXPECT_TRUE(section.IsHeldByCurrentThread());
    }
    EXPECT_FALSE(section.IsHeldByCurrentThread());

    // A null section is accepted and reported as success.
    XpSingleLock nothing(nullptr);
    EXPECT_EQ(nothing.GetResult(), XP_S_OK);
}

TEST(XpCriticalSectionTest, ExcludesOtherThreads)
{
    XpCriticalSection section;
    // A plain int on purpose: only the lock keeps increments from being lost, and 2 * 20000 must
    // give 40000.
    int counter = 0;
    std::atomic<bool> overlap{false};
    std::atomic<int> inside{0};
    auto work = [&]
    {
        for (int i = 0; i < 20000; ++i)
        {
            XpSingleLock lock(&section);
            // fetch_add returns the value before the addition, so anything but 0 means the other
            // thread is inside too.
            if (inside.fetch_add(1) != 0)
                overlap = true;
            ++counter;
            inside.fetch_sub(1);
        }
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
    EXPECT_FALSE(overlap.load());
    EXPECT_EQ(counter, 40000);
}

} // namespace
