/*
 * Gives each thread that asks for one a message queue that other threads can post to by thread id.
 * A post looks the queue up in the registry and appends under the queue's own mutex; the owner
 * reaches the same queue through OwnQueue, without the registry. The registry and the thread's
 * holder share ownership, so a queue found by a poster outlives its thread until that post is
 * done.
 */
#include "foundation/XpMessageQueue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace
{

// One thread's queue. Posters reach it through the registry; the owning thread through
// its thread-local holder, which closes it when the thread ends.
class ThreadQueue
{
public:
    // closed_ is tested under the same lock that Close takes, so a poster that found the queue
    // just before its thread ended cannot add a message after the last sweep.
    bool Post(const XpMsg& msg)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closed_)
            return false;
        messages_.push_back(msg);
        changed_.notify_all();
        return true;
    }

    // There is one flag and one code, so a second request made before the first is taken replaces
    // its exit code.
    void RaiseQuit(int exitCode)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quitRaised_ = true;
        quitCode_ = exitCode;
        changed_.notify_all();
    }

    bool Take(XpMsg* msg, bool remove)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return TakeLocked(msg, remove);
    }

    bool TakeWaiting(XpMsg* msg)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate covers messages that came before the wait as well as spurious wakes. The
        // lock is held again on return, so TakeLocked is sure to find something.
        changed_.wait(lock, [this] { return HasMessageLocked(); });
        return TakeLocked(msg, true);
    }

    bool WaitForMessage(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        auto ready = [this] { return HasMessageLocked(); };
        if (timeoutMs < 0)
        {
            changed_.wait(lock, ready);
            return true;
        }
        // The result is the predicate's value at the end, so a message that arrives just at the
        // limit still counts. A timeout of 0 only tests it.
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }

    void SetDiscardHandler(XpMessageQueue::DiscardHandler handler)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        discard_ = handler;
    }

    // Refuses every later post, then hands what is left to the discard handler outside
    // the lock, since a handler may well post elsewhere.
    void Close()
    {
        std::deque<XpMsg> left;
        XpMessageQueue::DiscardHandler discard = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
            // Only posted messages are moved out for the handler; a raised quit request is not
            // among them.
            left.swap(messages_);
            discard = discard_;
        }
        if (discard == nullptr)
            return;
        for (const XpMsg& msg : left)
            discard(msg);
    }

private:
    bool HasMessageLocked() const { return !messages_.empty() || quitRaised_; }

    // The caller must hold mutex_. Posted messages go first: after posting A, PostQuit(3) and
    // posting B, three removing calls give A, B and then XP_WM_QUIT with wParam 3.
    bool TakeLocked(XpMsg* msg, bool remove)
    {
        if (!messages_.empty())
        {
            *msg = messages_.front();
            if (remove)
                messages_.pop_front();
            return true;
        }
        if (!quitRaised_)
            return false;
        msg->message = XP_WM_QUIT;
        msg->wParam = static_cast<uintptr_t>(quitCode_);
        msg->lParam = 0;
        // Taking the request clears it, so a later Get blocks again until something new arrives.
        if (remove)
            quitRaised_ = false;
        return true;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<XpMsg> messages_;
    bool quitRaised_ = false;
    int quitCode_ = 0;
    bool closed_ = false;
    XpMessageQueue::DiscardHandler discard_ = nullptr;
};

// Thread id -> queue of every thread that has one. Leaked on purpose: threads may end
// (and unregister) while static objects are being destroyed at exit.
class QueueRegistry
{
public:
    static QueueRegistry& Instance()
    {
        static QueueRegistry* registry = new QueueRegistry;
        return *registry;
    }

    void Add(XpThreadId thread, std::shared_ptr<ThreadQueue> queue)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queues_[thread] = std::move(queue);
    }

    void Remove(XpThreadId thread, const ThreadQueue* queue)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = queues_.find(thread);
        // The entry goes only if it still points to this queue; one that Add has since replaced
        // under the same id must survive.
        if (found != queues_.end() && found->second.get() == queue)
            queues_.erase(found);
    }

    // Returns a shared pointer rather than a reference, because the owning thread may end and drop
    // its own share as soon as the lock is released.
    std::shared_ptr<ThreadQueue> Find(XpThreadId thread)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = queues_.find(thread);
        return found == queues_.end() ? nullptr : found->second;
    }

private:
    std::mutex mutex_;
    std::unordered_map<XpThreadId, std::shared_ptr<ThreadQueue>> queues_;
};

// Lives in thread-local storage; its destructor runs as the thread ends, which is what
// makes posts to an ended thread fail.
class QueueHolder
{
public:
    ~QueueHolder()
    {
        if (!queue_)
            return;
        // Removal comes first so that new lookups fail; Close then turns away posters that already
        // hold the queue. A discard handler that posts to this same thread therefore gets false.
        QueueRegistry::Instance().Remove(threadId_, queue_.get());
        queue_->Close();
    }

    ThreadQueue& Get()
    {
        if (!queue_)
        {
            threadId_ = XpGetCurrentThreadId();
            queue_ = std::make_shared<ThreadQueue>();
            QueueRegistry::Instance().Add(threadId_, queue_);
        }
        return *queue_;
    }

private:
    XpThreadId threadId_ = 0;
    std::shared_ptr<ThreadQueue> queue_;
};

ThreadQueue& OwnQueue()
{
    // One holder per thread, built on the first call there; the queue itself is made by Get.
    thread_local QueueHolder holder;
    return holder.Get();
}

} // namespace

void XpMessageQueue::Create()
{
    OwnQueue();
}

bool XpMessageQueue::Post(XpThreadId thread, unsigned int message, uintptr_t wParam,
                          intptr_t lParam)
{
    std::shared_ptr<ThreadQueue> queue = QueueRegistry::Instance().Find(thread);
    if (!queue)
        return false;
    return queue->Post(XpMsg{message, wParam, lParam});
}

bool XpMessageQueue::Get(XpMsg* msg)
{
    OwnQueue().TakeWaiting(msg);
    return msg->message != XP_WM_QUIT;
}

bool XpMessageQueue::Peek(XpMsg* msg, bool remove)
{
    return OwnQueue().Take(msg, remove);
}

void XpMessageQueue::PostQuit(int exitCode)
{
    OwnQueue().RaiseQuit(exitCode);
}

bool XpMessageQueue::Wait(int timeoutMs)
{
    return OwnQueue().WaitForMessage(timeoutMs);
}

void XpMessageQueue::SetDiscardHandler(DiscardHandler handler)
{
    OwnQueue().SetDiscardHandler(handler);
}

bool XpMessageQueue::Exists(XpThreadId thread)
{
    return QueueRegistry::Instance().Find(thread) != nullptr;
}
