/*
 * Stands between whoever reports a content event and the objects that want to hear of it, so the
 * sender need not know them. Registration and notification work on the same listener set.
 */
#pragma once

#include "foundation/XpListenerSet.h"
#include "model/IContentEvent.h"

// The content manager's listeners; one notify operation per listener operation.
class ContentEventSet
{
public:
    void Add(IContentEvent* listener) { listeners_.Add(listener); }
    void Remove(IContentEvent* listener) { listeners_.Remove(listener); }
    int GetCount() const { return listeners_.GetCount(); }

    void FireContentSelected(int position, bool flag);
    void FireContentDataChanged(int position, int kind);
    void FireContentAddBegin();
    void FireContentAdded(int position, int contentId);
    void FireContentAddRefused(const ContentAddRefusals& refused);
    void FireContentAddEnd(int resultBits);
    void FireContentSetEmpty();
    void FireContentRemoveBegin(int kind);
    void FireContentRemoved(int formerPosition);
    void FireContentRemoveEnd(int kind);
    void FireContentMatchingEnd(int reason);

private:
    // No lock is added around this set here, so any thread rules are those of the set itself.
    XpListenerSet<IContentEvent> listeners_;
};
