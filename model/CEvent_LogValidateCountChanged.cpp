/*
 * Carries one count, held by value, from whoever posts it to Execute, which fires it at the
 * listener set.
 */
#include "model/CEvent_LogValidateCountChanged.h"

#include <new>

CEvent_LogValidateCountChanged*
CEvent_LogValidateCountChanged::Create(LogContentEventSet* listeners, int count)
{
    return new (std::nothrow) CEvent_LogValidateCountChanged(listeners, count);
}

CEvent_LogValidateCountChanged::CEvent_LogValidateCountChanged(LogContentEventSet* listeners,
                                                               int count)
    : listeners_(listeners), count_(count)
{
}

CEvent_LogValidateCountChanged::~CEvent_LogValidateCountChanged() = default;

// The listeners get the count as it was when posted; a null set is passed over and still gives 0.
int CEvent_LogValidateCountChanged::Execute()
{
    if (listeners_ != nullptr)
    {
        listeners_->FireLogValidateCountChanged(count_);
    }
    return 0;
}
