#pragma once

#include "model/IFCommand.h"
#include "model/LogChange.h"
#include "model/LogContentEventSet.h"

// Tells the log listeners that a log's header data changed (id -1: every log).
// The payload is a copy, so the poster may change its own record at once; listeners get
// the address of the copy for the duration of their call. The set is not owned and
// outlives the event, since the model stops the dispatcher before it destroys the sets.
class CEvent_LogDataChanged final : public IFCommand
{
public:
    // Null when the event cannot be allocated; nothing is posted then.
    static CEvent_LogDataChanged* Create(LogContentEventSet* listeners, const LogChange& change);

    ~CEvent_LogDataChanged() override;
    int Execute() override;

private:
    CEvent_LogDataChanged(LogContentEventSet* listeners, const LogChange& change);

    LogContentEventSet* listeners_;
    LogChange change_;
};
