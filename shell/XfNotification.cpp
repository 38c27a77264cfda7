/*
 * Creates the wait semaphore only for a waitable notification and releases it in the destructor,
 * so a waiting sender wakes whether the notification was delivered or dropped.
 */
#include "shell/XfNotification.h"

XfNotification::XfNotification(const XpSharedPtr<XfObject>& first,
                               const XpSharedPtr<XfObject>& second, int value,
                               const XpSharedPtr<XfObject>& third, bool waitable)
    : first_(first), second_(second), value_(value), third_(third), waitable_(waitable)
{
    if (waitable_)
        waitSemaphore_ = std::make_unique<XpSemaphore>();
}

XfNotification::~XfNotification()
{
    if (waitSemaphore_)
        waitSemaphore_->Unlock();
}
