/*
 * Post puts a notification into the channel that its waitable flag selects and wakes that
 * channel's thread, which loops in Run: Take blocks for the next entry, Deliver calls the
 * observers, then the reference is dropped. Both threads share the observer list, the enabled set
 * and the deferred deletions, each under its own mutex, and no two of these locks are held
 * together. A count of running deliveries across both channels decides when removed observers can
 * be deleted.
 */
#include "shell/XfNotificationManager.h"

#include <algorithm>

#include "foundation/XpThread.h"

XfNotificationManager::XfNotificationManager()
{
    // The threads start in the constructor's body, when the locks, lists and both channels that
    // the loops use already exist.
    plain_.thread.Start(&XfNotificationManager::PlainLoop, this);
    prompt_.thread.Start(&XfNotificationManager::PromptLoop, this);
}

XfNotificationManager::~XfNotificationManager()
{
    Stop();
    DeleteDeferred();
}

void XfNotificationManager::Stop()
{
    // Both are told first, so neither delivers on while the other is joined.
    RequestStop();
    StopChannel(prompt_);
    StopChannel(plain_);
}

void XfNotificationManager::RequestStop()
{
    {
        // The flag is set under the channel's mutex so that it cannot change between Take's test
        // and its wait, where the wake-up would be lost.
        std::lock_guard<std::mutex> lock(plain_.mutex);
        plain_.stop = true;
    }
    {
        std::lock_guard<std::mutex> lock(prompt_.mutex);
        prompt_.stop = true;
    }
    plain_.ready.notify_all();
    prompt_.ready.notify_all();
}

void XfNotificationManager::StopChannel(Channel& channel)
{
    channel.ready.notify_all();
    // A delivery that stops the manager cannot wait for its own thread.
    channel.thread.Join();
    // Declared outside the locked block, so the notifications are released after the mutex is
    // free. Releasing the last reference to a waitable one also wakes the sender waiting on its
    // semaphore.
    std::deque<XpSharedPtr<XfNotification>> dropped;
    {
        std::lock_guard<std::mutex> lock(channel.mutex);
        dropped.swap(channel.queue);
    }
}

void XfNotificationManager::AddObserver(IXfNotificationObserver* observer)
{
    if (observer == nullptr)
        return;
    {
        // Enabled before it is listed: in the other order a delivery could copy the observer from
        // the list and then skip it as disabled.
        std::lock_guard<std::mutex> lock(enabledMutex_);
        enabled_.insert(observer);
    }
    std::lock_guard<std::mutex> lock(observersMutex_);
    // Adding an observer twice lists it once, so it gets each notification once, and one removal
    // is enough.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void XfNotificationManager::RemoveObserver(IXfNotificationObserver* observer)
{
    {
        // Disabling comes first, so a delivery working on an older copy of the list skips the
        // observer from here on. A call already running is not waited for, which is why deletion
        // goes through DeleteObserverLater.
        std::lock_guard<std::mutex> lock(enabledMutex_);
        enabled_.erase(observer);
    }
    std::lock_guard<std::mutex> lock(observersMutex_);
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void XfNotificationManager::DeleteObserverLater(IXfNotificationObserver* observer)
{
    if (observer == nullptr)
        return;
    RemoveObserver(observer);
    bool idle = false;
    {
        // The entry is added and the count read under one lock: either no delivery runs and this
        // call deletes, or the delivery that later brings the count to zero finds the entry. An
        // observer may therefore pass itself while it is being called.
        std::lock_guard<std::mutex> lock(deferredMutex_);
        deferred_.push_back(observer);
        idle = runningDeliveries_ == 0;
    }
    if (idle)
        DeleteDeferred();
}

void XfNotificationManager::Post(const XpSharedPtr<XfNotification>& notification)
{
    if (!notification)
        return;
    Channel& channel = notification->IsWaitable() ? prompt_ : plain_;
    {
        std::lock_guard<std::mutex> lock(channel.mutex);
        // Tested under the same lock that StopChannel takes to empty the queue, so nothing can
        // enter the queue after that.
        if (channel.stop)
            return;
        channel.queue.push_back(notification);
    }
    // One wake-up is enough, as a single thread waits on each channel.
    channel.ready.notify_one();
}

int XfNotificationManager::PlainLoop(void* manager)
{
    auto* self = static_cast<XfNotificationManager*>(manager);
    self->Run(self->plain_);
    self->DeleteDeferred();
    return 0;
}

int XfNotificationManager::PromptLoop(void* manager)
{
    auto* self = static_cast<XfNotificationManager*>(manager);
    self->Run(self->prompt_);
    return 0;
}

void XfNotificationManager::Run(Channel& channel)
{
    XpSharedPtr<XfNotification> notification;
    while (Take(channel, &notification))
    {
        Deliver(notification);
        // Without this the loop would keep the delivered notification alive while Take blocks for
        // the next one, and a sender waiting on its semaphore would stay blocked.
        notification.Reset();
        XpThread::Yield();
    }
}

// Waits for the next notification; false once the channel is told to stop, which wins
// over anything still queued.
bool XfNotificationManager::Take(Channel& channel, XpSharedPtr<XfNotification>* notification)
{
    std::unique_lock<std::mutex> lock(channel.mutex);
    channel.ready.wait(lock, [&channel] { return channel.stop || !channel.queue.empty(); });
    if (channel.stop)
        return false;
    *notification = channel.queue.front();
    channel.queue.pop_front();
    return true;
}

void XfNotificationManager::Deliver(const XpSharedPtr<XfNotification>& notification)
{
    std::vector<IXfNotificationObserver*> observers;
    {
        std::lock_guard<std::mutex> lock(observersMutex_);
        observers = observers_;
    }
    {
        std::lock_guard<std::mutex> lock(deferredMutex_);
        // Raised before the first IsEnabled test, so an observer that passes the test is not
        // deleted while it is called. If both channels deliver, the count is 2; the first to
        // finish leaves 1 and deletes nothing, the second reaches 0 and deletes.
        ++runningDeliveries_;
    }
    for (IXfNotificationObserver* observer : observers)
    {
        if (IsEnabled(observer))
            observer->OnNotification(notification);
    }
    bool idle = false;
    {
        std::lock_guard<std::mutex> lock(deferredMutex_);
        idle = --runningDeliveries_ == 0;
    }
    if (idle)
        DeleteDeferred();
}

bool XfNotificationManager::IsEnabled(IXfNotificationObserver* observer)
{
    std::lock_guard<std::mutex> lock(enabledMutex_);
    return enabled_.count(observer) != 0;
}

void XfNotificationManager::DeleteDeferred()
{
    std::vector<IXfNotificationObserver*> doomed;
    {
        std::lock_guard<std::mutex> lock(deferredMutex_);
        // Tested again because a delivery may have begun since the caller saw the count at zero;
        // the entries then wait for that delivery to end.
        if (runningDeliveries_ != 0)
            return;
        // The swap gives each entry to one caller only, and lets observer destructors run without
        // the lock, so they may defer further observers themselves.
        doomed.swap(deferred_);
    }
    for (IXfNotificationObserver* observer : doomed)
        delete observer;
}
