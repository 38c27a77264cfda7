#pragma once
// A notification that framework code raises and the notification manager delivers, on
// one of its two delivery threads, to every registered observer. A waitable one goes to
// the prompt queue and carries a semaphore that is released once when the notification
// is destroyed, so a sender can wait until every holder has let it go.

#include <atomic>
#include <memory>

#include "foundation/XpSemaphore.h"
#include "foundation/XpSharedPtr.h"
#include "shell/XfObject.h"

// Kinds that GetKind reports.
constexpr int kXfNotificationInternal = 0;
constexpr int kXfNotificationProgress = 2;
constexpr int kXfNotificationError = 4;

class XfNotification : public XfObject
{
public:
    XfNotification(const XpSharedPtr<XfObject>& first, const XpSharedPtr<XfObject>& second,
                   int value, const XpSharedPtr<XfObject>& third, bool waitable);
    ~XfNotification() override;

    virtual int GetKind() const = 0;

    bool IsWaitable() const { return waitable_; }
    bool IsHandled() const { return handled_.load(); }
    void SetHandled() { handled_.store(true); }
    const XpSharedPtr<XfObject>& GetFirst() const { return first_; }
    const XpSharedPtr<XfObject>& GetSecond() const { return second_; }
    const XpSharedPtr<XfObject>& GetThird() const { return third_; }
    int GetValue() const { return value_; }
    // Null for a notification that is not waitable.
    XpSemaphore* GetWaitSemaphore() const { return waitSemaphore_.get(); }

private:
    XpSharedPtr<XfObject> first_;
    XpSharedPtr<XfObject> second_;
    int value_;
    XpSharedPtr<XfObject> third_;
    bool waitable_;
    bool secondFlag_ = false;
    std::atomic<bool> handled_{false};
    std::unique_ptr<XpSemaphore> waitSemaphore_;
};
