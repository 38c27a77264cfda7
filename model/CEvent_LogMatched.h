#pragma once

#include "model/IFCommand.h"
#include "model/LogContentEventSet.h"
#include "model/LogRef.h"

// Tells the log listeners that a log's matched state changed.
// The payload is a copy, so the poster may change its own record at once; listeners get
// the address of the copy for the duration of their call. The set is not owned and
// outlives the event, since the model stops the dispatcher before it destroys the sets.
class CEvent_LogMatched final : public IFCommand
{
public:
    // Null when the event cannot be allocated; nothing is posted then.
    static CEvent_LogMatched* Create(LogContentEventSet* listeners, const LogRef& log,
                                     bool matched);

    ~CEvent_LogMatched() override;
    int Execute() override;

private:
    CEvent_LogMatched(LogContentEventSet* listeners, const LogRef& log, bool matched);

    LogContentEventSet* listeners_;
    LogRef log_;
    bool matched_;
};
