#pragma once

#include "model/ContentEventSet.h"
#include "model/IFCommand.h"

// Tells the content listeners that a content was selected, or that none is (position -1).
// The payload is a copy, so the poster may change its own record at once; listeners get
// the address of the copy for the duration of their call. The set is not owned and
// outlives the event, since the model stops the dispatcher before it destroys the sets.
class CEvent_ContentSelected final : public IFCommand
{
public:
    // Null when the event cannot be allocated; nothing is posted then.
    static CEvent_ContentSelected* Create(ContentEventSet* listeners, int position, bool flag);

    ~CEvent_ContentSelected() override;
    int Execute() override;

private:
    CEvent_ContentSelected(ContentEventSet* listeners, int position, bool flag);

    ContentEventSet* listeners_;
    int position_;
    bool flag_;
};
