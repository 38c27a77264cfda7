#pragma once

#include "model/ContentEventSet.h"
#include "model/IFCommand.h"

// Tells the content listeners that a removal left the list empty.
// The set is not owned and outlives the event, since the model stops the dispatcher
// before it destroys the sets.
class CEvent_ContentSetEmpty final : public IFCommand
{
public:
    // Null when the event cannot be allocated; nothing is posted then.
    static CEvent_ContentSetEmpty* Create(ContentEventSet* listeners);

    ~CEvent_ContentSetEmpty() override;
    int Execute() override;

private:
    explicit CEvent_ContentSetEmpty(ContentEventSet* listeners);

    ContentEventSet* listeners_;
};
