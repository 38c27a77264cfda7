/*
 * Keeps one process-wide table of event handlers, keyed by address and guarded by one mutex, and
 * routes messages and deferred work through it. Register and Unregister edit the table; Post, Send
 * and RunOnUi look the address up first and give up when it is absent. Post queues under the lock,
 * while Send and RunOnUi let go of it before foreign code runs. IsWindowAlive also searches the
 * window tree when the table has no entry.
 */
#include "shell/CWindowRegistry.h"

#include <map>
#include <mutex>

#include <wx/app.h>
#include <wx/toplevel.h>

#include "shell/AppMessageEvent.h"

namespace
{

// Each registration gets a serial number, so work queued for a window that went and
// whose address a new window took is still dropped.
struct Registry
{
    std::mutex mutex;
    // The key is only compared, so callers may ask about a pointer whose object is gone.
    std::map<const void*, std::pair<wxEvtHandler*, uint64_t>> handlers;
    uint64_t nextSerial = 1;
};

Registry& TheRegistry()
{
    // C++ makes this first construction thread-safe, so whichever thread calls first may create
    // the table.
    static Registry registry;
    return registry;
}

// The caller must hold registry.mutex, which is not recursive. When nothing is found, *serial is
// left as it was.
wxEvtHandler* FindLocked(Registry& registry, const void* handler, uint64_t* serial)
{
    auto found = registry.handlers.find(handler);
    if (found == registry.handlers.end())
        return nullptr;
    if (serial != nullptr)
        *serial = found->second.second;
    return found->second.first;
}

bool ContainsWindow(wxWindow* root, const void* wanted)
{
    if (root == wanted)
        return true;
    for (wxWindow* child : root->GetChildren())
    {
        if (ContainsWindow(child, wanted))
            return true;
    }
    return false;
}

// If a window registered as serial 4 goes and another at the same address gets 9, the lookup
// succeeds but 9 differs from 4, so the answer is false.
bool IsSameRegistration(const void* handler, uint64_t serial)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    uint64_t current = 0;
    return FindLocked(registry, handler, &current) != nullptr && current == serial;
}

} // namespace

void CWindowRegistry::Register(wxEvtHandler* handler)
{
    if (handler == nullptr)
        return;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Registering an address again gives it a new serial, which also drops work queued under the
    // earlier one.
    registry.handlers[handler] = {handler, registry.nextSerial++};
}

void CWindowRegistry::Unregister(wxEvtHandler* handler)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.handlers.erase(handler);
}

bool CWindowRegistry::IsLive(const void* handler)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return FindLocked(registry, handler, nullptr) != nullptr;
}

bool CWindowRegistry::IsWindowAlive(const void* window)
{
    if (window == nullptr)
        return false;
    // IsLive takes and frees the lock itself, so the tree walk below runs unlocked.
    if (IsLive(window))
        return true;
    for (wxWindow* top : wxTopLevelWindows)
    {
        if (ContainsWindow(top, window))
            return true;
    }
    return false;
}

bool CWindowRegistry::Post(const void* handler, int message, intptr_t wParam, intptr_t lParam)
{
    Registry& registry = TheRegistry();
    // Held while queueing, so the handler cannot be destroyed in between; its destructor
    // discards what is still queued to it.
    std::lock_guard<std::mutex> lock(registry.mutex);
    wxEvtHandler* target = FindLocked(registry, handler, nullptr);
    if (target == nullptr)
        return false;
    // wxQueueEvent takes ownership of the event.
    wxQueueEvent(target, new AppMessageEvent(message, wParam, lParam));
    return true;
}

intptr_t CWindowRegistry::Send(const void* handler, int message, intptr_t wParam, intptr_t lParam)
{
    wxEvtHandler* target = nullptr;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        // The lock ends with this block: the handler may call back into the registry, and locking
        // the mutex twice on one thread would deadlock.
        target = FindLocked(registry, handler, nullptr);
    }
    if (target == nullptr)
        return 0;
    AppMessageEvent event(message, wParam, lParam);
    target->ProcessEvent(event);
    return event.GetResult();
}

bool CWindowRegistry::RunOnUi(const void* handler, std::function<void()> work)
{
    uint64_t serial = 0;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        if (FindLocked(registry, handler, &serial) == nullptr)
            return false;
    }
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (app == nullptr)
        return false;
    // Queued on the application rather than the handler, so the check below still runs, and
    // decides, after the handler is gone.
    app->CallAfter(
        [handler, serial, work = std::move(work)]
        {
            if (IsSameRegistration(handler, serial))
                work();
        });
    return true;
}
