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
//   listener that adds itself again during the call a removal waits for is taken out
//   again before the removal returns: the removal came last.
// - a thread that is inside a notification of the same set, or inside a call of the
//   same listener object through any set, does not wait in Remove. Two listeners of one
//   set removing each other would otherwise wait for each other; and a listener that
//   leaves one set when another set tells it to (a marker's listener leaving the marker
//   when the marker manager reports its removal) may be running under a lock that the
//   other thread's call needs. Such a caller is inside a call itself, so the listener is
//   alive; it must not destroy the listener on the strength of that removal.
// - nor does a removal wait for a thread that is itself waiting, directly or through
//   others, for this one (two listeners in two sets, each removing the other from inside
//   its own call on two threads): of the waits that would close such a circle the last
//   one is not begun. That removal returns while the other thread's call still runs; its
//   caller is inside a call that the other thread waits for, and must not destroy the
//   listener on the strength of that removal either. The circle is seen among the sets
//   of one program or library; a library that keeps its own copy of this header sees its
//   own sets' waits.
// - a listener must never wait for a thread that may be removing it.
// The calls go by pointer value, ascending or descending as the owner asks.

#include <algorithm>
#include <atomic>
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

// Which threads wait in a removal for which calls on other threads, across every set.
// A waiter's entry names the calls themselves, and a call's end takes it out at once, so
// that a thread whose call just ended is never taken for one that is still awaited.
class Waits
{
public:
    struct Call
    {
        std::thread::id thread;
        const void* set;
        uint64_t ticket; // of the notification on that thread
    };

    static Waits& Instance()
    {
        static Waits waits;
        return waits;
    }

    // Registers `self` as waiting for `calls`, except for those of a thread that already
    // waits, directly or through others, for `self`: such threads are added to `skipped`
    // and never waited for. False when nothing is left to wait for.
    bool Begin(std::thread::id self, const std::vector<Call>& calls,
               std::set<std::thread::id>& skipped)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Call> awaited;
        for (const Call& call : calls)
        {
            if (skipped.count(call.thread) != 0 || Reaches(call.thread, self))
                skipped.insert(call.thread);
            else
                awaited.push_back(call);
        }
        if (awaited.empty())
        {
            Erase(self);
            return false;
        }
        if (waiting_.count(self) == 0)
            ++waiters_;
        waiting_[self] = std::move(awaited);
        return true;
    }

    void End(std::thread::id self)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Erase(self);
    }

    // Called as a listener's call ends, under its set's lock.
    void CallEnded(const void* set, uint64_t ticket)
    {
        if (waiters_.load() == 0)
            return;
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& entry : waiting_)
        {
            std::vector<Call>& calls = entry.second;
            calls.erase(std::remove_if(calls.begin(), calls.end(),
                                       [&](const Call& call)
                                       { return call.set == set && call.ticket == ticket; }),
                        calls.end());
        }
    }

private:
    void Erase(std::thread::id self)
    {
        if (waiting_.erase(self) != 0)
            --waiters_;
    }

    bool Reaches(std::thread::id from, std::thread::id to) const
    {
        std::vector<std::thread::id> toVisit = {from};
        std::set<std::thread::id> visited;
        while (!toVisit.empty())
        {
            const std::thread::id thread = toVisit.back();
            toVisit.pop_back();
            if (thread == to)
                return true;
            if (!visited.insert(thread).second)
                continue;
            const auto found = waiting_.find(thread);
            if (found == waiting_.end())
                continue;
            for (const Call& call : found->second)
                toVisit.push_back(call.thread);
        }
        return false;
    }

    std::mutex mutex_;
    std::map<std::thread::id, std::vector<Call>> waiting_;
    std::atomic<int> waiters_{0};
};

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
        WaitUntilNotCalled(lock, {listener}, self);
    }

    // Removes every listener, as Remove does each.
    void Clear()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        std::vector<Listener*> cleared(members_.begin(), members_.end());
        members_.clear();
        const std::thread::id self = std::this_thread::get_id();
        if (IsNotifying(self))
            return;
        // No call starts any more; those running elsewhere are of live listeners.
        for (const auto& entry : running_)
        {
            if (entry.second.listener != nullptr)
                cleared.push_back(entry.second.listener);
        }
        std::vector<Listener*> awaited;
        for (Listener* listener : cleared)
        {
            if (!XpListenerSetCalls::IsInsideCallOf(XpListenerSetCalls::Identity(listener)))
                awaited.push_back(listener);
        }
        WaitUntilNotCalled(lock, awaited, self);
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
            XpListenerSetCalls::Waits::Instance().CallEnded(&set_, ticket_);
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

    // Under the lock: until no other thread is inside a call of the listeners, except a
    // thread that waits for this one. Each time the listeners are taken out again, as one
    // of them may have added itself back from inside the call that was waited for.
    void WaitUntilNotCalled(std::unique_lock<std::mutex>& lock,
                            const std::vector<Listener*>& listeners, std::thread::id self)
    {
        XpListenerSetCalls::Waits& waits = XpListenerSetCalls::Waits::Instance();
        std::set<std::thread::id> skipped;
        for (;;)
        {
            for (Listener* listener : listeners)
                members_.erase(listener);
            std::vector<XpListenerSetCalls::Waits::Call> calling;
            for (const auto& entry : running_)
            {
                const RunningCall& call = entry.second;
                if (call.listener != nullptr && call.thread != self &&
                    skipped.count(call.thread) == 0 &&
                    std::find(listeners.begin(), listeners.end(), call.listener) != listeners.end())
                    calling.push_back({call.thread, this, entry.first});
            }
            if (calling.empty() || !waits.Begin(self, calling, skipped))
                break;
            callEnded_.wait(lock);
            waits.End(self);
        }
    }

    const Order order_;
    mutable std::mutex mutex_;
    mutable std::condition_variable callEnded_;
    std::set<Listener*> members_;
    // Running notifications by ticket.
    mutable std::map<uint64_t, RunningCall> running_;
    mutable uint64_t nextTicket_ = 0;
};
