/*
 * Keeps the handler and its user data as a pair under one lock, so a delivery never mixes two
 * registrations. Deliver calls its own copy, so a replaced handler may still run shortly after
 * SetUIHandler returns and its data must last that long.
 */
#include "shell/XfUIPlug.h"

void XfUIPlug::SetUIHandler(Handler handler, uintptr_t userData)
{
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = handler;
    userData_ = userData;
}

bool XfUIPlug::Deliver(const XpSharedPtr<XfNotification>& notification)
{
    Handler handler = nullptr;
    uintptr_t userData = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handler = handler_;
        userData = userData_;
    }
    if (handler == nullptr)
        return false;
    return handler(notification, userData);
}
