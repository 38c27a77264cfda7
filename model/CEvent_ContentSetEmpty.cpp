/*
 * Carries nothing but the listener set, which Execute notifies on the handler thread, or skips
 * when it is null.
 */
#include "model/CEvent_ContentSetEmpty.h"

#include <new>

CEvent_ContentSetEmpty* CEvent_ContentSetEmpty::Create(ContentEventSet* listeners)
{
    return new (std::nothrow) CEvent_ContentSetEmpty(listeners);
}

CEvent_ContentSetEmpty::CEvent_ContentSetEmpty(ContentEventSet* listeners) : listeners_(listeners)
{
}

CEvent_ContentSetEmpty::~CEvent_ContentSetEmpty() = default;

int CEvent_ContentSetEmpty::Execute()
{
    if (listeners_ != nullptr)
    {
        listeners_->FireContentSetEmpty();
    }
    return 0;
}
