/*
 * Carries a copied list change from whoever posts it to Execute, which fires it at the listener
 * set.
 */
#include "model/CEvent_LogSetUpdate.h"

#include <new>

CEvent_LogSetUpdate* CEvent_LogSetUpdate::Create(LogContentEventSet* listeners,
                                                 const LogSetChange& change)
{
    // Copying the id and position lists allocates too.
    try
    {
        // Plain new, not the nothrow form, since that would not catch a bad_alloc thrown while the
        // constructor copies the lists.
        return new CEvent_LogSetUpdate(listeners, change);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

CEvent_LogSetUpdate::CEvent_LogSetUpdate(LogContentEventSet* listeners, const LogSetChange& change)
    : listeners_(listeners), change_(change)
{
}

CEvent_LogSetUpdate::~CEvent_LogSetUpdate() = default;

int CEvent_LogSetUpdate::Execute()
{
    if (listeners_ != nullptr)
    {
        listeners_->FireLogSetUpdate(&change_);
    }
    return 0;
}
