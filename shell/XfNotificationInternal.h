#pragma once
// A notification between framework parts, handed to the user interface every time it is
// delivered. The program raises none; kept for the kind table.

#include "shell/XfNotification.h"

class XfNotificationInternal : public XfNotification
{
public:
    XfNotificationInternal() : XfNotification({}, {}, 0, {}, false) {}
    int GetKind() const override { return kXfNotificationInternal; }
};
