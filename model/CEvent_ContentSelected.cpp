/*
 * Carries a position and a flag to the handler thread, where Execute passes both to the listener
 * set; a position of -1 goes through like any other, and a null set makes it a no-op.
 */
#include "model/CEvent_ContentSelected.h"

#include <new>

CEvent_ContentSelected* CEvent_ContentSelected::Create(ContentEventSet* listeners, int position,
                                                       bool flag)
{
    return new (std::nothrow) CEvent_ContentSelected(listeners, position, flag);
}

CEvent_ContentSelected::CEvent_ContentSelected(ContentEventSet* listeners, int position, bool flag)
    : listeners_(listeners), position_(position), flag_(flag)
{
}

CEvent_ContentSelected::~CEvent_ContentSelected() = default;

int CEvent_ContentSelected::Execute()
{
    if (listeners_ != nullptr)
    {
        listeners_->FireContentSelected(position_, flag_);
    }
    return 0;
}
