/*
 * Posts notifications to a manager and checks that its observers receive them on another thread,
 * that a removed observer gets no more, and that stopping drops the queue. Because delivery is
 * asynchronous, the observers here guard their counters with a mutex and signal condition
 * variables, and the tests wait on those before they check a count. The last tests turn to the
 * application object, which is itself an observer: it marks an error as handled and passes it to a
 * UI callback, called directly in one test and through its own manager in the other.
 */
#include "shell/XfNotificationManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "foundation/XpThread.h"
#include "shell/CfApplication.h"
#include "shell/XfNotificationError.h"
#include "shell/XfNotificationInternal.h"
#include "shell/XfNotificationProgress.h"

namespace
{

// Counts what reaches it and lets the test wait for a number of deliveries.
class CountingObserver : public IXfNotificationObserver
{
public:
    // Runs on a delivery thread, so the count and the thread id change together under the lock
    // that the test's readers take.
    void OnNotification(XpSharedPtr<XfNotification>) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++count_;
        onThread_ = XpGetCurrentThreadId();
        changed_.notify_all();
    }
    // The condition is checked before waiting, so deliveries that came earlier count too. After 30
    // seconds the answer is false, and a lost delivery fails the test instead of hanging it.
    bool WaitFor(int count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return count_ >= count; });
    }
    int Count()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }
    XpThreadId Thread()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return onThread_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
    XpThreadId onThread_ = 0;
};

// The returned pointer takes over the new object, so each call gives an independent notification
// that has not been handled.
XpSharedPtr<XfNotification> MakeError()
{
    auto* error = new XfNotificationError({}, {}, 0, {});
    error->SetMessage(XpString(L"Can't load Strings.xml"));
    return XpSharedPtr<XfNotification>(error);
}

TEST(XfNotificationManagerTest, DeliversOnAnotherThreadToEveryObserver)
{
    CountingObserver first;
    CountingObserver second;
    // Declared after the observers, so it is destroyed before them and never holds a pointer to
    // one that is gone.
    XfNotificationManager manager;
    manager.AddObserver(&first);
    manager.AddObserver(&second);
    manager.Post(MakeError());
    manager.Post(XpSharedPtr<XfNotification>(new XfNotificationProgress()));
    ASSERT_TRUE(first.WaitFor(2));
    // Both posts must have reached the second observer before it is removed, or its final count
    // could fall short of 2.
    ASSERT_TRUE(second.WaitFor(2));
    EXPECT_NE(first.Thread(), XpGetCurrentThreadId());
    manager.RemoveObserver(&second);
    manager.Post(MakeError());
    ASSERT_TRUE(first.WaitFor(3));
    manager.Stop();
    EXPECT_EQ(second.Count(), 2);
}

TEST(XfNotificationManagerTest, ErrorNotificationIsWaitableWithErrorFlags)
{
    XpSharedPtr<XfNotification> notification = MakeError();
    // The cast is unchecked and relies on MakeError building an XfNotificationError.
    auto* error = static_cast<XfNotificationError*>(notification.Get());
    EXPECT_EQ(error->GetKind(), kXfNotificationError);
    EXPECT_TRUE(error->IsWaitable());
    EXPECT_EQ(error->GetFlags(), 0x3001);
    EXPECT_NE(error->GetWaitSemaphore(), nullptr);
}

// Holds the plain delivery thread inside an observer while the test queues more, so the
// queue is known to be full when the manager is destroyed.
class BlockingObserver : public IXfNotificationObserver
{
public:
    void OnNotification(XpSharedPtr<XfNotification>) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ++calls_;
        entered_.notify_all();
        // Waiting gives up the mutex, so the test can still call the other methods while the
        // delivery thread is held here. Once released_ is set, later calls pass straight through.
        release_.wait(lock, [&] { return released_; });
    }
    void WaitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Testing calls_ covers a delivery that arrived before the wait began.
        entered_.wait(lock, [&] { return calls_ > 0; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        release_.notify_all();
    }
    int Calls()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }

private:
    std::mutex mutex_;
    std::condition_variable entered_;
    std::condition_variable release_;
    int calls_ = 0;
    bool released_ = false;
};

TEST(XfNotificationManagerTest, StoppingDropsWhatIsStillQueued)
{
    BlockingObserver observer;
    {
        XfNotificationManager manager;
        manager.AddObserver(&observer);
        manager.Post(XpSharedPtr<XfNotification>(new XfNotificationProgress()));
        // The first notification has left the queue and is held in the observer, so the hundred
        // that follow have to queue behind it.
        observer.WaitEntered();
        for (int i = 0; i < 100; ++i)
            manager.Post(XpSharedPtr<XfNotification>(new XfNotificationProgress()));
        // The stop is requested while the thread is still held. In the other order it could take
        // further notifications before it saw the request, and the count would vary.
        manager.RequestStop();
        // The observer has to let go before the block ends, since the manager is destroyed there
        // with its delivery still inside the call.
        observer.Release();
    }
    // Read after the manager is gone: only the held notification arrived, none of the hundred.
    EXPECT_EQ(observer.Calls(), 1);
}

// Records what the framework object hands to its UI plug.
std::atomic<int> handedOver{0};
// Returning true tells the application that the UI took the notification. The count is atomic
// because a handler may be called from a delivery thread.
bool CountHandOver(XpSharedPtr<XfNotification>, uintptr_t)
{
    ++handedOver;
    return true;
}

TEST(XfApplicationNotificationTest, HandledNotificationsReachTheUiOnceExceptInternalOnes)
{
    // The counter is global, so it is reset before the handler is set.
    handedOver = 0;
    CfApplication application;
    application.SetUIHandler(&CountHandOver, 0);
    XpSharedPtr<XfNotification> error = MakeError();
    application.OnNotification(error);
    EXPECT_TRUE(error->IsHandled());
    // The error is already marked as handled, so this second call is not passed on and the count
    // stays at 1.
    application.OnNotification(error);
    EXPECT_EQ(handedOver.load(), 1);
    XpSharedPtr<XfNotification> internal(new XfNotificationInternal());
    application.OnNotification(internal);
    // Internal notifications are passed on each time: 1 from the error plus 2 gives 3.
    application.OnNotification(internal);
    EXPECT_EQ(handedOver.load(), 3);
}

TEST(XfApplicationNotificationTest, PostedErrorIsHandledWithoutUiHandler)
{
    CfApplication application;
    XpSharedPtr<XfNotification> error = MakeError();
    application.GetNotificationManager().Post(error);
    // Polls for up to 3000 * 10 ms, about 30 seconds, and ends early once the delivery thread has
    // marked the error.
    for (int i = 0; i < 3000 && !error->IsHandled(); ++i)
        XpThread::Sleep(10);
    EXPECT_TRUE(error->IsHandled());
    // Being handled doesn't depend on a UI handler; with none set, Deliver answers false.
    EXPECT_FALSE(application.Deliver(error));
}

} // namespace
