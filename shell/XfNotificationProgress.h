#pragma once
// Progress of a framework operation. The program raises none; kept for the kind table.

#include "shell/XfNotification.h"

class XfNotificationProgress : public XfNotification
{
public:
    XfNotificationProgress() : XfNotification({}, {}, 0, {}, false) {}
    int GetKind() const override { return kXfNotificationProgress; }
};
