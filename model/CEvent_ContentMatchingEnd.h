#pragma once

#include "model/ContentEventSet.h"
#include "model/IFCommand.h"

// Tells the content listeners that a matching pass with this reason code has ended.
// The payload is a copy, so the poster may change its own record at once; listeners get
// the address of the copy for the duration of their call. The set is not owned and
// outlives the event, since the model stops the dispatcher before it destroys the sets.
class CEvent_ContentMatchingEnd final : public IFCommand
{
public:
    // Null when the event cannot be allocated; nothing is posted then.
    static CEvent_ContentMatchingEnd* Create(ContentEventSet* listeners, int reason);

    ~CEvent_ContentMatchingEnd() override;
    int Execute() override;

private:
    CEvent_ContentMatchingEnd(ContentEventSet* listeners, int reason);

    ContentEventSet* listeners_;
    int reason_;
};
