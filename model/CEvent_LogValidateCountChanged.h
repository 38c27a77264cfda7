#pragma once

#include "model/IFCommand.h"
#include "model/LogContentEventSet.h"

// Tells the log listeners how many logs have their points loaded now.
// The payload is a copy, so the poster may change its own record at once; listeners get
// the address of the copy for the duration of their call. The set is not owned and
// outlives the event, since the model stops the dispatcher before it destroys the sets.
class CEvent_LogValidateCountChanged final : public IFCommand
{
public:
    // Null when the event cannot be allocated; nothing is posted then.
    static CEvent_LogValidateCountChanged* Create(LogContentEventSet* listeners, int count);

    ~CEvent_LogValidateCountChanged() override;
    int Execute() override;

private:
    CEvent_LogValidateCountChanged(LogContentEventSet* listeners, int count);

    LogContentEventSet* listeners_;
    int count_;
};
