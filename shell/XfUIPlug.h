#pragma once
// Where the framework hands notifications to the user interface: a handler that a window
// layer may register, called on the notification manager's delivery threads. With no
// handler registered nothing reaches a window.

#include <cstdint>
#include <mutex>

#include "foundation/XpSharedPtr.h"
#include "shell/XfNotification.h"

class XfUIPlug
{
public:
    using Handler = bool (*)(XpSharedPtr<XfNotification> notification, uintptr_t userData);

    XfUIPlug() = default;
    virtual ~XfUIPlug() = default;
    XfUIPlug(const XfUIPlug&) = delete;
    XfUIPlug& operator=(const XfUIPlug&) = delete;

    // Null removes the handler.
    void SetUIHandler(Handler handler, uintptr_t userData);
    // The handler's answer; false when none is registered. The handler runs outside the
    // plug's lock, so it may register another.
    bool Deliver(const XpSharedPtr<XfNotification>& notification);

private:
    uintptr_t userData_ = 0;
    Handler handler_ = nullptr;
    uintptr_t reserved_ = 0;
    std::mutex mutex_;
};
