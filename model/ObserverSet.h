#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// The listeners of one kind of notification. Listeners are added and removed on the UI
// thread while notifications run on handler and worker threads, so:
// - a notification calls the members of a snapshot taken when it starts, each only if
//   it is still a member when its turn comes, and without holding the lock, so a
//   listener may add or remove listeners (itself included) or notify again;
// - no call of a listener starts once its removal has returned, and Remove waits until
//   no other thread is inside a call of it, so the listener may go away at once. A
//   listener must therefore never wait for a thread that may be removing it.
// - a removal made inside a notification of the same set (a listener removing itself
//   or another) does not wait for other threads: two such removals could otherwise wait
//   for each other. Its caller is inside a call itself and keeps its listeners alive.
// The order of the calls is by pointer value, not by the order of adding.
template <class Listener> class ObserverSet
{
public:
    ObserverSet() = default;
    ObserverSet(const ObserverSet&) = delete;
    ObserverSet& operator=(const ObserverSet&) = delete;
    // Drops the pointers without calling anything.
    ~ObserverSet() = default;

    // A listener already present is not added twice; null is ignored.
    void Add(Listener* listener)
    {
        if (listener == nullptr)
        {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        members_.insert(listener);
    }

    // Null or a listener that is not a member changes nothing.
    void Remove(Listener* listener)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (members_.erase(listener) == 0)
        {
            return;
        }
        std::thread::id self = std::this_thread::get_id();
        if (IsNotifying(self))
        {
            return;
        }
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

    // Calls call(listener) for every member, as described above.
    template <class Call> void Fire(Call call)
    {
        Notification notification(*this);
        for (Listener* listener : notification.Snapshot())
        {
            if (notification.BeginCall(listener))
            {
                call(listener);
                notification.EndCall();
            }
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
        explicit Notification(ObserverSet& set) : set_(set)
        {
            std::lock_guard<std::mutex> lock(set_.mutex_);
            snapshot_.assign(set_.members_.begin(), set_.members_.end());
            if (snapshot_.empty())
            {
                return;
            }
            ticket_ = set_.nextTicket_++;
            set_.running_.emplace(ticket_, RunningCall{std::this_thread::get_id(), nullptr});
            registered_ = true;
        }

        ~Notification()
        {
            if (!registered_)
            {
                return;
            }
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
            {
                return false;
            }
            set_.running_[ticket_].listener = listener;
            return true;
        }

        void EndCall()
        {
            std::lock_guard<std::mutex> lock(set_.mutex_);
            set_.running_[ticket_].listener = nullptr;
            set_.callEnded_.notify_all();
        }

    private:
        ObserverSet& set_;
        std::vector<Listener*> snapshot_;
        uint64_t ticket_ = 0;
        bool registered_ = false;
    };

    bool IsNotifying(std::thread::id thread) const
    {
        for (const auto& entry : running_)
        {
            if (entry.second.thread == thread)
            {
                return true;
            }
        }
        return false;
    }

    bool OtherThreadCalls(Listener* listener, std::thread::id self) const
    {
        for (const auto& entry : running_)
        {
            if (entry.second.listener == listener && entry.second.thread != self)
            {
                return true;
            }
        }
        return false;
    }

    mutable std::mutex mutex_;
    std::condition_variable callEnded_;
    std::set<Listener*, std::less<Listener*>> members_;
    // Running notifications by ticket.
    std::map<uint64_t, RunningCall> running_;
    uint64_t nextTicket_ = 0;
};
