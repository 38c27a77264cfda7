#pragma once
// The listeners of one kind of notification: distinct pointers, not owned. Listeners are
// added and removed on one thread (the UI thread, mostly) while notifications run on
// others (handler, worker and event threads), and a listener is often destroyed right
// after its removal. So:
// - a notification calls the members of a snapshot taken when it starts, each only if
//   it is still a member when its turn comes, and without holding the lock, so a
//   listener may add or remove listeners (itself included) or notify again;
// - no call of a listener starts once its removal has returned, and Remove waits until
//   no other thread is inside a call of it, so the listener may go away at once. A
//   listener must therefore never wait for a thread that may be removing it.
// - a thread that is inside a notification of the same set, or inside a call of the
//   same listener object through any set, does not wait in Remove. Two listeners of one
//   set removing each other would otherwise wait for each other; and a listener that
//   leaves one set when another set tells it to (a marker's listener leaving the marker
//   when the marker manager reports its removal) may be running under a lock that the
//   other thread's call needs. Such a caller is inside a call itself, so the listener is
//   alive; it must not destroy the listener on the strength of that removal.
// The calls go by pointer value, ascending or descending as the owner asks.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <type_traits>
#include <vector>

namespace XpListenerSetCalls
{

// The listener objects this thread is calling now, through any set, innermost last.
inline std::vector<const void*>& OnThisThread()
{
    thread_local std::vector<const void*> calls;
    return calls;
}

// One object seen through different listener interfaces is one entry.
template <class Listener> const void* Identity(Listener* listener)
{
    if constexpr (std::is_polymorphic_v<Listener>)
        return dynamic_cast<const void*>(listener);
    else
        return listener;
}

inline bool IsInsideCallOf(const void* identity)
{
    for (const void* calling : OnThisThread())
    {
        if (calling == identity)
            return true;
    }
    return false;
}

} // namespace XpListenerSetCalls

template <class Listener> class XpListenerSet
{
public:
    enum class Order
    {
        Ascending,
        Descending
    };

    explicit XpListenerSet(Order order = Order::Ascending) : order_(order) {}
    XpListenerSet(const XpListenerSet&) = delete;
    XpListenerSet& operator=(const XpListenerSet&) = delete;
    // Drops the pointers without calling anything.
    ~XpListenerSet() = default;

    // A listener already present is not added twice; null is ignored.
    void Add(Listener* listener)
    {
        if (listener == nullptr)
            return;
        std::lock_guard<std::mutex> lock(mutex_);
        members_.insert(listener);
    }

    // Null or a listener that is not a member changes nothing, but a call of it still in
    // flight is waited for as well.
    void Remove(Listener* listener)
    {
        if (listener == nullptr)
            return;
        const bool insideItsCall =
            XpListenerSetCalls::IsInsideCallOf(XpListenerSetCalls::Identity(listener));
        std::unique_lock<std::mutex> lock(mutex_);
        members_.erase(listener);
        const std::thread::id self = std::this_thread::get_id();
        if (insideItsCall || IsNotifying(self))
            return;
        callEnded_.wait(lock, [&] { return !OtherThreadCalls(listener, self); });
    }

    // Removes every listener, as Remove does each.
    void Clear()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        members_.clear();
        const std::thread::id self = std::this_thread::get_id();
        if (IsNotifying(self))
            return;
        // No call starts any more; those running elsewhere are of live listeners.
        std::vector<Listener*> awaited;
        for (const auto& entry : running_)
        {
            Listener* listener = entry.second.listener;
            if (listener != nullptr && entry.second.thread != self &&
                !XpListenerSetCalls::IsInsideCallOf(XpListenerSetCalls::Identity(listener)))
                awaited.push_back(listener);
        }
        for (Listener* listener : awaited)
            callEnded_.wait(lock, [&] { return !OtherThreadCalls(listener, self); });
    }

    bool Contains(Listener* listener) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return members_.count(listener) != 0;
    }

    int GetCount() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int>(members_.size());
    }

    // Calls call(listener) for every member, as described above. A call that throws ends
    // the notification; the set stays consistent.
    template <class Call> void Fire(Call&& call) const
    {
        Notification notification(*this);
        for (Listener* listener : notification.Snapshot())
        {
            if (!notification.BeginCall(listener))
                continue;
            CallScope scope(notification);
            call(listener);
        }
    }

private:
    // Which listener a running notification is calling right now, if any.
    struct RunningCall
    {
        std::thread::id thread;
        Listener* listener = nullptr;
    };

    // Registers a running notification for its lifetime, also when a listener throws.
    class Notification
    {
    public:
        explicit Notification(const XpListenerSet& set) : set_(set)
        {
            std::lock_guard<std::mutex> lock(set_.mutex_);
            if (set_.order_ == Order::Ascending)
                snapshot_.assign(set_.members_.begin(), set_.members_.end());
            else
                snapshot_.assign(set_.members_.rbegin(), set_.members_.rend());
            if (snapshot_.empty())
                return;
            ticket_ = set_.nextTicket_++;
            set_.running_.emplace(ticket_, RunningCall{std::this_thread::get_id(), nullptr});
            registered_ = true;
        }

        ~Notification()
        {
            if (!registered_)
                return;
            std::lock_guard<std::mutex> lock(set_.mutex_);
            set_.running_.erase(ticket_);
            set_.callEnded_.notify_all();
        }

        Notification(const Notification&) = delete;
        Notification& operator=(const Notification&) = delete;

        const std::vector<Listener*>& Snapshot() const { return snapshot_; }

        // False when the listener was removed since the snapshot was taken.
        bool BeginCall(Listener* listener)
        {
            std::lock_guard<std::mutex> lock(set_.mutex_);
            if (set_.members_.count(listener) == 0)
                return false;
            set_.running_[ticket_].listener = listener;
            // Still under the lock: a Remove of it on another thread sees the call.
            XpListenerSetCalls::OnThisThread().push_back(XpListenerSetCalls::Identity(listener));
            return true;
        }

        void EndCall()
        {
            XpListenerSetCalls::OnThisThread().pop_back();
            std::lock_guard<std::mutex> lock(set_.mutex_);
            set_.running_[ticket_].listener = nullptr;
            set_.callEnded_.notify_all();
        }

    private:
        const XpListenerSet& set_;
        std::vector<Listener*> snapshot_;
        uint64_t ticket_ = 0;
        bool registered_ = false;
    };

    // Ends the call it was made for, also when the listener throws.
    class CallScope
    {
    public:
        explicit CallScope(Notification& notification) : notification_(notification) {}
        ~CallScope() { notification_.EndCall(); }
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        Notification& notification_;
    };

    bool IsNotifying(std::thread::id thread) const
    {
        for (const auto& entry : running_)
        {
            if (entry.second.thread == thread)
                return true;
        }
        return false;
    }

    bool OtherThreadCalls(Listener* listener, std::thread::id self) const
    {
        for (const auto& entry : running_)
        {
            if (entry.second.listener == listener && entry.second.thread != self)
                return true;
        }
        return false;
    }

    const Order order_;
    mutable std::mutex mutex_;
    mutable std::condition_variable callEnded_;
    std::set<Listener*> members_;
    // Running notifications by ticket.
    mutable std::map<uint64_t, RunningCall> running_;
    mutable uint64_t nextTicket_ = 0;
};
