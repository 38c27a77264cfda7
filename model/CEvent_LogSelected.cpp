/*
 * Carries one log reference and its selection flag from whoever posts it to Execute, which fires
 * both at the listener set.
 */
#include "model/CEvent_LogSelected.h"

#include <new>

CEvent_LogSelected* CEvent_LogSelected::Create(LogContentEventSet* listeners, const LogRef& log,
                                               bool flag)
{
    return new (std::nothrow) CEvent_LogSelected(listeners, log, flag);
}

CEvent_LogSelected::CEvent_LogSelected(LogContentEventSet* listeners, const LogRef& log, bool flag)
    : listeners_(listeners), log_(log), flag_(flag)
{
}

CEvent_LogSelected::~CEvent_LogSelected() = default;

int CEvent_LogSelected::Execute()
{
    // A null set is passed over and still gives 0.
    if (listeners_ != nullptr)
    {
        listeners_->FireLogSelected(&log_, flag_);
    }
    return 0;
}
