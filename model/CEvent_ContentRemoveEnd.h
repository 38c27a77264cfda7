#pragma once

#include "model/ContentEventSet.h"
#include "model/IFCommand.h"

// Tells the content listeners that a removal of the given kind (0 to 3) has ended.
// The payload is a copy, so the poster may change its own record at once; listeners get
// the address of the copy for the duration of their call. The set is not owned and
// outlives the event, since the model stops the dispatcher before it destroys the sets.
class CEvent_ContentRemoveEnd final : public IFCommand
{
public:
    // Null when the event cannot be allocated; nothing is posted then.
    static CEvent_ContentRemoveEnd* Create(ContentEventSet* listeners, int kind);

    ~CEvent_ContentRemoveEnd() override;
    int Execute() override;

private:
    CEvent_ContentRemoveEnd(ContentEventSet* listeners, int kind);

    ContentEventSet* listeners_;
    int kind_;
};
