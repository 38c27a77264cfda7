/*
 * Keeps its own copy of a log change until the handler thread runs Execute, which lends it to the
 * listener set.
 */
#include "model/CEvent_LogDataChanged.h"

#include <new>

CEvent_LogDataChanged* CEvent_LogDataChanged::Create(LogContentEventSet* listeners,
                                                     const LogChange& change)
{
    return new (std::nothrow) CEvent_LogDataChanged(listeners, change);
}

CEvent_LogDataChanged::CEvent_LogDataChanged(LogContentEventSet* listeners, const LogChange& change)
    : listeners_(listeners), change_(change)
{
}

CEvent_LogDataChanged::~CEvent_LogDataChanged() = default;

int CEvent_LogDataChanged::Execute()
{
    if (listeners_ != nullptr)
    {
        // The handler deletes this command after Execute, so a listener that needs the change
        // later must copy it.
        listeners_->FireLogDataChanged(&change_);
    }
    return 0;
}
