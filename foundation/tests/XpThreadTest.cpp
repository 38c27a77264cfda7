/*
 * Exercises thread creation, joining, self-detection, priority and deletion through small thread
 * functions that report back by return value or shared struct. Where a thread needs its own object
 * pointer, the test creates the thread, stores the pointer and then sets a manual event the thread
 * is waiting on. The test body joins the threads it creates, except in the self-delete case, where
 * the thread destroys the object.
 */
#include "foundation/XpThread.h"

#include <atomic>

#include <gtest/gtest.h>

#include "foundation/XpError.h"
#include "foundation/XpManualEvent.h"

namespace
{

int ReturnSeven(void*)
{
    return 7;
}

TEST(XpThreadTest, JoinReturnsTheFunctionsResult)
{
    XpThread* thread = XpThread::Create(&ReturnSeven, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(thread->GetThreadId(), 0u);
    EXPECT_NE(thread->GetThreadId(), XpGetCurrentThreadId());
    EXPECT_EQ(XpThread::Join(thread), 7);
}

TEST(XpThreadTest, JoinOfNullIsInvalidHandle)
{
    EXPECT_EQ(XpThread::Join(nullptr), XP_E_INVALID_HANDLE);
}

struct SelfJoin
{
    XpManualEvent go;
    // Stored after Create returns, when the thread may already be running, so the thread reads it
    // only once go is set.
    std::atomic<XpThread*> self{nullptr};
    int joinResult = 0;
    bool wasCurrent = false;
};

int JoinItself(void* argument)
{
    auto* state = static_cast<SelfJoin*>(argument);
    state->go.Lock();
    state->wasCurrent = XpThread::IsCurrentThread(state->self.load());
    state->joinResult = XpThread::Join(state->self.load());
    return 3;
}

TEST(XpThreadTest, JoiningItselfIsRefusedAtOnce)
{
    SelfJoin state;
    XpThread* thread = XpThread::Create(&JoinItself, &state);
    ASSERT_NE(thread, nullptr);
    state.self = thread;
    state.go.SetState(true);
    EXPECT_FALSE(XpThread::IsCurrentThread(thread));
    // The 3 shows that the refused inner join left the thread joinable. The plain fields of state
    // are read only after this join.
    EXPECT_EQ(XpThread::Join(thread), 3);
    EXPECT_TRUE(state.wasCurrent);
    EXPECT_EQ(state.joinResult, XP_E_WAIT_FOR_SELF);
}

int WaitForEvent(void* argument)
{
    return static_cast<XpManualEvent*>(argument)->Lock() == XP_S_OK ? 1 : 2;
}

struct SelfDelete
{
    XpManualEvent go;
    XpManualEvent deleted;
    XpThread* self = nullptr;
};

// Never destroyed: the thread that deleted its own object may still run as the test ends.
SelfDelete& g_selfDelete = *new SelfDelete;

int DeleteItself(void*)
{
    g_selfDelete.go.Lock();
    delete g_selfDelete.self;
    g_selfDelete.deleted.SetState(true);
    return 0;
}

TEST(XpThreadTest, AThreadDeletingItsOwnObjectIsReportedAndEndsByItself)
{
    // Capturing starts before go is set, because the message is written during the delete on the
    // other thread.
    testing::internal::CaptureStderr();
    g_selfDelete.self = XpThread::Create(&DeleteItself, nullptr);
    ASSERT_NE(g_selfDelete.self, nullptr);
    g_selfDelete.go.SetState(true);
    EXPECT_EQ(g_selfDelete.deleted.Lock(), XP_S_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "trailmark: thread: deleted by its own thread before a join\n");
}

TEST(XpThreadTest, LowerPriorityOfRunningThread)
{
    XpManualEvent release;
    XpThread* thread = XpThread::Create(&WaitForEvent, &release);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->LowerPriority(), XP_S_OK);
    release.SetState(true);
    EXPECT_EQ(XpThread::Join(thread), 1);
}

} // namespace
