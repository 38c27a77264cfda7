#pragma once

#include <utility>

#include "foundation/XpListenerSet.h"
#include "foundation/XpReportSwallowed.h"

namespace Cartela::Map
{

// The listeners of one object for one listener interface: distinct pointers, not owned.
// Listeners are added and removed from the main program's threads while events fire on
// the event thread; the set gives the foundation's guarantees (XpListenerSet): a
// listener may add or remove listeners (itself included) while it is called, and a
// removal waits for a call of it in flight on another thread, so the program may destroy
// a listener as soon as it has removed it.
template <class Listener> class ListenerSet
{
public:
    using Order = typename XpListenerSet<Listener>::Order;

    explicit ListenerSet(Order order = Order::Ascending) : listeners_(order) {}

    ListenerSet(const ListenerSet&) = delete;
    ListenerSet& operator=(const ListenerSet&) = delete;

    void Add(Listener* listener) { listeners_.Add(listener); }
    void Remove(Listener* listener) { listeners_.Remove(listener); }
    void Clear() { listeners_.Clear(); }
    bool Contains(Listener* listener) const { return listeners_.Contains(listener); }

    // Calls call(listener) for every listener in the set now. One listener that throws
    // does not keep the others from hearing the event: no exception leaves the library.
    template <class Call> void Fire(Call&& call) const
    {
        listeners_.Fire(
            [&call](Listener* listener)
            {
                try
                {
                    call(listener);
                }
                catch (...)
                {
                    XpReportSwallowed("map listener");
                }
            });
    }

private:
    XpListenerSet<Listener> listeners_;
};

} // namespace Cartela::Map
