#pragma once
// Delivers notifications asynchronously: waitable ones through the prompt queue, the
// others through the plain queue, each drained first in first out by a thread of its own
// that calls every enabled observer. Observers are called without a lock of the manager
// held, on a copy of the list, so an observer may add or remove observers while it is
// called; one removed meanwhile is skipped. Stopping does not deliver what is still
// queued.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

#include "foundation/XpOwnedThread.h"
#include "foundation/XpSharedPtr.h"
#include "shell/IXfNotificationObserver.h"

class XfNotificationManager
{
public:
    // Starts the plain and then the prompt delivery thread.
    XfNotificationManager();
    // Stops and joins both threads; queued notifications are released undelivered.
    virtual ~XfNotificationManager();
    XfNotificationManager(const XfNotificationManager&) = delete;
    XfNotificationManager& operator=(const XfNotificationManager&) = delete;

    void AddObserver(IXfNotificationObserver* observer);
    void RemoveObserver(IXfNotificationObserver* observer);
    // Takes the observer off the lists and deletes it once no delivery runs.
    void DeleteObserverLater(IXfNotificationObserver* observer);
    void Post(const XpSharedPtr<XfNotification>& notification);
    // Tells both threads to end without delivering more; later posts are dropped.
    void RequestStop();
    // RequestStop, then joins both threads (the destructor does it too).
    void Stop();

private:
    struct Channel
    {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<XpSharedPtr<XfNotification>> queue;
        bool stop = false;
        XpOwnedThread thread;
    };

    static int PlainLoop(void* manager);
    static int PromptLoop(void* manager);
    void Run(Channel& channel);
    bool Take(Channel& channel, XpSharedPtr<XfNotification>* notification);
    void Deliver(const XpSharedPtr<XfNotification>& notification);
    bool IsEnabled(IXfNotificationObserver* observer);
    void DeleteDeferred();
    static void StopChannel(Channel& channel);

    std::mutex observersMutex_;
    std::vector<IXfNotificationObserver*> observers_;
    std::mutex enabledMutex_;
    std::set<IXfNotificationObserver*> enabled_;
    std::mutex deferredMutex_;
    std::vector<IXfNotificationObserver*> deferred_;
    int runningDeliveries_ = 0;
    Channel plain_;
    Channel prompt_;
};
