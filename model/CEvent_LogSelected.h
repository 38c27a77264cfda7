#pragma once

#include "model/IFCommand.h"
#include "model/LogContentEventSet.h"
#include "model/LogRef.h"

// Tells the log listeners that a log was selected or deselected.
// The payload is a copy, so the poster may change its own record at once; listeners get
// the address of the copy for the duration of their call. The set is not owned and
// outlives the event, since the model stops the dispatcher before it destroys the sets.
class CEvent_LogSelected final : public IFCommand
{
public:
    // Null when the event cannot be allocated; nothing is posted then.
    static CEvent_LogSelected* Create(LogContentEventSet* listeners, const LogRef& log, bool flag);

    ~CEvent_LogSelected() override;
    int Execute() override;

private:
    CEvent_LogSelected(LogContentEventSet* listeners, const LogRef& log, bool flag);

    LogContentEventSet* listeners_;
    LogRef log_;
    bool flag_;
};
