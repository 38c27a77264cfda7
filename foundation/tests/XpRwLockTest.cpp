#include "foundation/XpRwLock.h"
#include "foundation/XpRwLockEx.h"

#include <atomic>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace
{

int OnOtherThread(const std::function<int()>& action)
{
    int result = -1;
    std::thread other([&] { result = action(); });
    other.join();
    return result;
}

TEST(XpRwLockTest, ReadersShareAndWriterExcludes)
{
    XpRwLock lock;
    ASSERT_EQ(lock.TryLockShared(), XP_S_OK);
    EXPECT_EQ(OnOtherThread(
                  [&]
                  {
                      const int result = lock.TryLockShared();
                      if (result == XP_S_OK)
                          lock.Unlock();
                      return result;
                  }),
              XP_S_OK);
    EXPECT_EQ(OnOtherThread([&] { return lock.TryLock(); }), XP_E_TIMEOUT);
    EXPECT_EQ(lock.Unlock(), XP_S_OK);

    ASSERT_EQ(lock.TryLock(), XP_S_OK);
    ASSERT_EQ(lock.TryLock(), XP_S_OK);
    EXPECT_EQ(OnOtherThread([&] { return lock.TryLockShared(); }), XP_E_TIMEOUT);
    EXPECT_EQ(lock.Unlock(), XP_S_OK);
    EXPECT_EQ(OnOtherThread([&] { return lock.TryLock(); }), XP_E_TIMEOUT);
    EXPECT_EQ(lock.Unlock(), XP_S_OK);
    EXPECT_EQ(lock.Unlock(), XP_E_NOT_OWNER);
}

TEST(XpRwLockTest, WriterThatGivesUpReleasesHeldBackReaders)
{
    XpRwLock lock;
    ASSERT_EQ(lock.TryLockShared(), XP_S_OK);
    // A writer queues behind our read and, while it waits, holds back a new reader.
    std::atomic<bool> writerGaveUp{false};
    std::thread writer(
        [&]
        {
            EXPECT_EQ(lock.TimedLock(1), XP_E_TIMEOUT);
            writerGaveUp = true;
        });
    // The writer waits once a new reader is held back; until then, it has not come yet.
    while (!writerGaveUp && OnOtherThread(
                                [&]
                                {
                                    const int result = lock.TryLockShared();
                                    if (result == XP_S_OK)
                                        lock.Unlock();
                                    return result;
                                }) == XP_S_OK)
        std::this_thread::yield();
    int readerResult = -1;
    std::thread reader(
        [&]
        {
            // Bounded, so a lost wake-up fails the test instead of hanging it; the bound is
            // far beyond the writer's second, which a busy machine may stretch.
            readerResult = lock.TimedLockShared(60);
            if (readerResult == XP_S_OK)
                lock.Unlock();
        });
    writer.join();
    reader.join();
    EXPECT_EQ(readerResult, XP_S_OK);
    lock.Unlock();
}

TEST(XpRwLockExTest, WriterNestsReadsAndSoleReaderUpgrades)
{
    XpRwLockEx lock;
    ASSERT_EQ(lock.TryLock(), XP_S_OK);
    EXPECT_EQ(lock.TryLockShared(), XP_S_OK);
    EXPECT_EQ(lock.Unlock(), XP_S_OK);
    EXPECT_EQ(OnOtherThread([&] { return lock.TryLockShared(); }), XP_E_TIMEOUT);
    EXPECT_EQ(lock.Unlock(), XP_S_OK);

    ASSERT_EQ(lock.TryLockShared(), XP_S_OK);
    EXPECT_EQ(lock.TryLock(), XP_S_OK);
    EXPECT_EQ(lock.Unlock(), XP_S_OK);
    EXPECT_EQ(OnOtherThread([&] { return lock.Unlock(); }), XP_E_NOT_OWNER);
    EXPECT_EQ(lock.Unlock(), XP_S_OK);
    EXPECT_EQ(lock.Unlock(), XP_E_NOT_OWNER);
}

TEST(XpRwLockExTest, SecondReaderBlocksUpgrade)
{
    XpRwLockEx lock;
    ASSERT_EQ(lock.TryLockShared(), XP_S_OK);
    XpRwLockEx* shared = &lock;
    std::thread otherReader(
        [shared]
        {
            ASSERT_EQ(shared->TryLockShared(), XP_S_OK);
            // Our own read plus another thread's: no upgrade.
            EXPECT_EQ(shared->TryLock(), XP_E_TIMEOUT);
            shared->Unlock();
        });
    otherReader.join();
    EXPECT_EQ(lock.TryLock(), XP_S_OK);
    lock.Unlock();
    lock.Unlock();
}

} // namespace
