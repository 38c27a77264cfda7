#pragma once

#include "model/ContentEventSet.h"
#include "model/IFCommand.h"

// Tells the content listeners that a content's match data changed: kind 6 after a drag of its
// marker, -1 when the map library moved it, or the reason code of the matching pass.
// The payload is a copy, so the poster may change its own record at once; listeners get
// the address of the copy for the duration of their call. The set is not owned and
// outlives the event, since the model stops the dispatcher before it destroys the sets.
class CEvent_ContentDataChagned final : public IFCommand
{
public:
    // Null when the event cannot be allocated; nothing is posted then.
    static CEvent_ContentDataChagned* Create(ContentEventSet* listeners, int position, int kind);

    ~CEvent_ContentDataChagned() override;
    int Execute() override;

private:
    CEvent_ContentDataChagned(ContentEventSet* listeners, int position, int kind);

    ContentEventSet* listeners_;
    int position_;
    int kind_;
};
