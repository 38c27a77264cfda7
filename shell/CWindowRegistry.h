#pragma once
// The windows (and other event handlers) that other threads may reach. A window
// registers while it exists; a message or a piece of work addressed to one that is gone
// is dropped, as a message posted to a destroyed window is. Posting and asking work from
// any thread; windows themselves are touched only on the UI thread.

#include <cstdint>
#include <functional>

class wxEvtHandler;

class CWindowRegistry
{
public:
    static void Register(wxEvtHandler* handler);
    static void Unregister(wxEvtHandler* handler);
    static bool IsLive(const void* handler);
    // UI thread: true when the window is registered or still part of the application's
    // window tree (so windows that never registered are found too).
    static bool IsWindowAlive(const void* window);

    // Queues the message to the handler; false (nothing queued) when it is not registered.
    static bool Post(const void* handler, int message, intptr_t wParam, intptr_t lParam);
    // Delivers the message now and returns the handler's result; UI thread only, 0 when
    // the handler is not registered.
    static intptr_t Send(const void* handler, int message, intptr_t wParam, intptr_t lParam);
    // Runs the work on the UI thread if the handler is still the same registered one by
    // then; false when it is not registered now or there is no application to run it.
    static bool RunOnUi(const void* handler, std::function<void()> work);
};
