#pragma once

#include "model/IFCommand.h"
#include "model/LogContentEventSet.h"

// Tells the log listeners that the log list became empty.
// The set is not owned and outlives the event, since the model stops the dispatcher
// before it destroys the sets.
class CEvent_LogSetEmpty final : public IFCommand
{
public:
    // Null when the event cannot be allocated; nothing is posted then.
    static CEvent_LogSetEmpty* Create(LogContentEventSet* listeners);

    ~CEvent_LogSetEmpty() override;
    int Execute() override;

private:
    explicit CEvent_LogSetEmpty(LogContentEventSet* listeners);

    LogContentEventSet* listeners_;
};
