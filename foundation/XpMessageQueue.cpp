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
    bool Post(const XpMsg& msg)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            return false;
        m_messages.push_back(msg);
        m_changed.notify_all();
        return true;
    }

    void RaiseQuit(int exitCode)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quitRaised = true;
        m_quitCode = exitCode;
        m_changed.notify_all();
    }

    bool Take(XpMsg* msg, bool remove)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return TakeLocked(msg, remove);
    }

    bool TakeWaiting(XpMsg* msg)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return HasMessageLocked(); });
        return TakeLocked(msg, true);
    }

    bool WaitForMessage(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto ready = [this] { return HasMessageLocked(); };
        if (timeoutMs < 0)
        {
            m_changed.wait(lock, ready);
            return true;
        }
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }

    void SetDiscardHandler(XpMessageQueue::DiscardHandler handler)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_discard = handler;
    }

    // Refuses every later post, then hands what is left to the discard handler outside
    // the lock, since a handler may well post elsewhere.
    void Close()
    {
        std::deque<XpMsg> left;
        XpMessageQueue::DiscardHandler discard = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
            left.swap(m_messages);
            discard = m_discard;
        }
        if (discard == nullptr)
            return;
        for (const XpMsg& msg : left)
            discard(msg);
    }

private:
    bool HasMessageLocked() const { return !m_messages.empty() || m_quitRaised; }

    bool TakeLocked(XpMsg* msg, bool remove)
    {
        if (!m_messages.empty())
        {
            *msg = m_messages.front();
            if (remove)
                m_messages.pop_front();
            return true;
        }
        if (!m_quitRaised)
            return false;
        msg->message = XP_WM_QUIT;
        msg->wParam = static_cast<uintptr_t>(m_quitCode);
        msg->lParam = 0;
        if (remove)
            m_quitRaised = false;
        return true;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<XpMsg> m_messages;
    bool m_quitRaised = false;
    int m_quitCode = 0;
    bool m_closed = false;
    XpMessageQueue::DiscardHandler m_discard = nullptr;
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
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queues[thread] = std::move(queue);
    }

    void Remove(XpThreadId thread, const ThreadQueue* queue)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_queues.find(thread);
        if (found != m_queues.end() && found->second.get() == queue)
            m_queues.erase(found);
    }

    std::shared_ptr<ThreadQueue> Find(XpThreadId thread)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_queues.find(thread);
        return found == m_queues.end() ? nullptr : found->second;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<XpThreadId, std::shared_ptr<ThreadQueue>> m_queues;
};

// Lives in thread-local storage; its destructor runs as the thread ends, which is what
// makes posts to an ended thread fail.
class QueueHolder
{
public:
    ~QueueHolder()
    {
        if (!m_queue)
            return;
        QueueRegistry::Instance().Remove(m_threadId, m_queue.get());
        m_queue->Close();
    }

    ThreadQueue& Get()
    {
        if (!m_queue)
        {
            m_threadId = XpGetCurrentThreadId();
            m_queue = std::make_shared<ThreadQueue>();
            QueueRegistry::Instance().Add(m_threadId, m_queue);
        }
        return *m_queue;
    }

private:
    XpThreadId m_threadId = 0;
    std::shared_ptr<ThreadQueue> m_queue;
};

ThreadQueue& OwnQueue()
{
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
