#pragma once

#include "model/IFCommand.h"
#include "model/LogContentEventSet.h"
#include "model/LogSetChange.h"

// Tells the log listeners that logs were added, removed, merged or loaded.
// The payload is a copy, so the poster may change its own record at once; listeners get
// the address of the copy for the duration of their call. The set is not owned and
// outlives the event, since the model stops the dispatcher before it destroys the sets.
class CEvent_LogSetUpdate final : public IFCommand
{
public:
    // Null when the event cannot be allocated; nothing is posted then.
    static CEvent_LogSetUpdate* Create(LogContentEventSet* listeners, const LogSetChange& change);

    ~CEvent_LogSetUpdate() override;
    int Execute() override;

private:
    CEvent_LogSetUpdate(LogContentEventSet* listeners, const LogSetChange& change);

    LogContentEventSet* listeners_;
    LogSetChange change_;
};
