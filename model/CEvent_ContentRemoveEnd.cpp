/*
 * Carries the removal kind to the handler thread, where Execute passes it on unchecked to the
 * listener set, or does nothing when the set is null.
 */
#include "model/CEvent_ContentRemoveEnd.h"

#include <new>

CEvent_ContentRemoveEnd* CEvent_ContentRemoveEnd::Create(ContentEventSet* listeners, int kind)
{
    return new (std::nothrow) CEvent_ContentRemoveEnd(listeners, kind);
}

CEvent_ContentRemoveEnd::CEvent_ContentRemoveEnd(ContentEventSet* listeners, int kind)
    : listeners_(listeners), kind_(kind)
{
}

CEvent_ContentRemoveEnd::~CEvent_ContentRemoveEnd() = default;

int CEvent_ContentRemoveEnd::Execute()
{
    if (listeners_ != nullptr)
    {
        listeners_->FireContentRemoveEnd(kind_);
    }
    return 0;
}
