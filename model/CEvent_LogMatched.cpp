/*
 * Carries one log reference and its matched flag from whoever posts it to Execute, which fires
 * both at the listener set.
 */
#include "model/CEvent_LogMatched.h"

#include <new>

CEvent_LogMatched* CEvent_LogMatched::Create(LogContentEventSet* listeners, const LogRef& log,
                                             bool matched)
{
    return new (std::nothrow) CEvent_LogMatched(listeners, log, matched);
}

CEvent_LogMatched::CEvent_LogMatched(LogContentEventSet* listeners, const LogRef& log, bool matched)
    : listeners_(listeners), log_(log), matched_(matched)
{
}

CEvent_LogMatched::~CEvent_LogMatched() = default;

int CEvent_LogMatched::Execute()
{
    // A null set is passed over and still gives 0.
    if (listeners_ != nullptr)
    {
        listeners_->FireLogMatched(&log_, matched_);
    }
    return 0;
}
