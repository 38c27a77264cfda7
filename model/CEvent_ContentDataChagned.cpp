/*
 * Carries a position and a kind to the thread that runs the command, where Execute passes both
 * unchanged to the listener set; a null set makes it a no-op.
 */
#include "model/CEvent_ContentDataChagned.h"

#include <new>

CEvent_ContentDataChagned* CEvent_ContentDataChagned::Create(ContentEventSet* listeners,
                                                             int position, int kind)
{
    return new (std::nothrow) CEvent_ContentDataChagned(listeners, position, kind);
}

CEvent_ContentDataChagned::CEvent_ContentDataChagned(ContentEventSet* listeners, int position,
                                                     int kind)
    : listeners_(listeners), position_(position), kind_(kind)
{
}

CEvent_ContentDataChagned::~CEvent_ContentDataChagned() = default;

int CEvent_ContentDataChagned::Execute()
{
    if (listeners_ != nullptr)
    {
        listeners_->FireContentDataChanged(position_, kind_);
    }
    // CEventHandlerImp::Execute ignores this result.
    return 0;
}
