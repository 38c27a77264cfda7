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

    explicit ListenerSet(Order order = Order::Ascending) : m_order(order) {}

    ListenerSet(const ListenerSet&) = delete;
    ListenerSet& operator=(const ListenerSet&) = delete;

    void Add(Listener* listener)
    {
        if (listener == nullptr)
            return;
        std::lock_guard<std::mutex> lock(m_lock);
        m_listeners.insert(listener);
    }

    void Remove(Listener* listener)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_listeners.erase(listener);
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_listeners.clear();
    }

    bool Contains(Listener* listener) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_listeners.count(listener) != 0;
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
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_order == Order::Ascending)
            return std::vector<Listener*>(m_listeners.begin(), m_listeners.end());
        return std::vector<Listener*>(m_listeners.rbegin(), m_listeners.rend());
    }

    const Order m_order;
    mutable std::mutex m_lock;
    std::set<Listener*> m_listeners;
};

} // namespace Cartela::Map
