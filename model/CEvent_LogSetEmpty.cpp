/*
 * Carries no payload: Execute only fires the empty-list notice at the listener set, and returns 0
 * with or without a set.
 */
#include "model/CEvent_LogSetEmpty.h"

#include <new>

CEvent_LogSetEmpty* CEvent_LogSetEmpty::Create(LogContentEventSet* listeners)
{
    return new (std::nothrow) CEvent_LogSetEmpty(listeners);
}

CEvent_LogSetEmpty::CEvent_LogSetEmpty(LogContentEventSet* listeners) : listeners_(listeners) {}

CEvent_LogSetEmpty::~CEvent_LogSetEmpty() = default;

int CEvent_LogSetEmpty::Execute()
{
    if (listeners_ != nullptr)
    {
        listeners_->FireLogSetEmpty();
    }
    return 0;
}
