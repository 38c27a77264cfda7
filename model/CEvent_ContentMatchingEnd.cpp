/*
 * Carries a reason code to the handler thread, where Execute passes it to the listener set, or
 * does nothing when the set is null.
 */
#include "model/CEvent_ContentMatchingEnd.h"

#include <new>

CEvent_ContentMatchingEnd* CEvent_ContentMatchingEnd::Create(ContentEventSet* listeners, int reason)
{
    // Allocation failure gives null here instead of an exception.
    return new (std::nothrow) CEvent_ContentMatchingEnd(listeners, reason);
}

CEvent_ContentMatchingEnd::CEvent_ContentMatchingEnd(ContentEventSet* listeners, int reason)
    : listeners_(listeners), reason_(reason)
{
}

CEvent_ContentMatchingEnd::~CEvent_ContentMatchingEnd() = default;

int CEvent_ContentMatchingEnd::Execute()
{
    if (listeners_ != nullptr)
    {
        listeners_->FireContentMatchingEnd(reason_);
    }
    return 0;
}
