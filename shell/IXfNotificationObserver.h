#pragma once
// Receives the notifications that the notification manager delivers, on its delivery
// threads.

#include "foundation/XpSharedPtr.h"
#include "shell/XfNotification.h"

class IXfNotificationObserver
{
public:
    virtual ~IXfNotificationObserver() = default;
    virtual void OnNotification(XpSharedPtr<XfNotification> notification) = 0;
};
