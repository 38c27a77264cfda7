/*
 * Follows a thread handle from empty to started to joined and back to empty, using a worker that
 * blocks on an event until the test releases it. The worker's return value comes back through
 * Join, and its finished flag shows that the owner really waited.
 */
#include "foundation/XpOwnedThread.h"

#include <atomic>

#include <gtest/gtest.h>

#include "foundation/XpError.h"
#include "foundation/XpManualEvent.h"

namespace
{

struct Work
{
    XpManualEvent release;
    std::atomic<bool> finished{false};
};

int FinishAfterRelease(void* argument)
{
    auto* work = static_cast<Work*>(argument);
    work->release.Lock();
    work->finished = true;
    return 5;
}

TEST(XpOwnedThreadTest, TheOwnerJoinsAndTheHandleIsEmptyAfterwards)
{
    Work work;
    XpOwnedThread thread;
    EXPECT_EQ(thread.Join(), XP_E_INVALID_HANDLE);
    EXPECT_EQ(thread.GetThreadId(), 0u);
    ASSERT_TRUE(thread.Start(&FinishAfterRelease, &work));
    EXPECT_NE(thread.GetThreadId(), 0u);
    EXPECT_FALSE(thread.IsCurrentThread());
    // The first thread is still blocked on the event here, so this second start meets a handle in
    // use.
    EXPECT_FALSE(thread.Start(&FinishAfterRelease, &work)) << "one thread per handle";
    work.release.SetState(true);
    EXPECT_EQ(thread.Join(), 5);
    EXPECT_TRUE(work.finished);
    EXPECT_FALSE(thread.IsStarted());
    EXPECT_EQ(thread.Join(), XP_E_INVALID_HANDLE);
}

// An owner that forgets to join must neither go silently nor leave its thread running on
// the memory it frees.
TEST(XpOwnedThreadTest, AThreadLeftAtTheOwnersEndIsReportedAndWaitedFor)
{
    Work work;
    testing::internal::CaptureStderr();
    {
        XpOwnedThread thread;
        ASSERT_TRUE(thread.Start(&FinishAfterRelease, &work));
        // The release must come before the scope ends, because the handle's destructor waits for
        // the thread and would otherwise wait for ever.
        work.release.SetState(true);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "trailmark: thread: its owner ended without joining it; waiting for it\n");
    EXPECT_TRUE(work.finished);
}

} // namespace
