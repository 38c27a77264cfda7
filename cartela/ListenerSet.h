#pragma once

#include <mutex>
#include <set>
#include <vector>

#include "foundation/XpReportSwallowed.h"

namespace Cartela::Map
{

// The listeners of one object for one listener interface: distinct pointers, not owned.
// Listeners are added and removed from the main program's threads while events fire on
// the event thread, so the set is locked and every fire runs over a snapshot taken under
// the lock: a listener may add or remove listeners (itself included) while it is called.
template <class Listener> class ListenerSet
{
public:
    enum class Order
    {
        Ascending,
        Descending
    };

    explicit ListenerSet(Order order = Order::Ascending) : order_(order) {}

    ListenerSet(const ListenerSet&) = delete;
    ListenerSet& operator=(const ListenerSet&) = delete;

    void Add(Listener* listener)
    {
        if (listener == nullptr)
            return;
        std::lock_guard<std::mutex> lock(lock_);
        listeners_.insert(listener);
    }

    void Remove(Listener* listener)
    {
        std::lock_guard<std::mutex> lock(lock_);
        listeners_.erase(listener);
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(lock_);
        listeners_.clear();
    }

    bool Contains(Listener* listener) const
    {
        std::lock_guard<std::mutex> lock(lock_);
        return listeners_.count(listener) != 0;
    }

    // Calls call(listener) for every listener in the set now. One listener that throws
    // does not keep the others from hearing the event.
    template <class Call> void Fire(Call&& call) const
    {
        for (Listener* listener : Snapshot())
        {
            try
            {
                call(listener);
            }
            catch (...)
            {
                XpReportSwallowed("map listener");
            }
        }
    }

private:
    std::vector<Listener*> Snapshot() const
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (order_ == Order::Ascending)
            return std::vector<Listener*>(listeners_.begin(), listeners_.end());
        return std::vector<Listener*>(listeners_.rbegin(), listeners_.rend());
    }

    const Order order_;
    mutable std::mutex lock_;
    std::set<Listener*> listeners_;
};

} // namespace Cartela::Map
