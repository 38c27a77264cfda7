/*
 * Holds the listeners of the log list and gives the list's owner one typed call per event. Add,
 * Remove and the Fire methods work on the same listener set, so events go to the listeners
 * registered there.
 */
#pragma once

#include "foundation/XpListenerSet.h"
#include "model/ILogContentEvent.h"

// The log manager's listeners; one notify operation per listener operation.
class LogContentEventSet
{
public:
    void Add(ILogContentEvent* listener) { listeners_.Add(listener); }
    void Remove(ILogContentEvent* listener) { listeners_.Remove(listener); }
    int GetCount() const { return listeners_.GetCount(); }

    void FireLogSelected(const LogRef* log, bool flag);
    void FireLogMatched(const LogRef* log, bool matched);
    void FireLogDataChanged(const LogChange* change);
    void FireLogSetUpdate(const LogSetChange* change);
    void FireLogSetEmpty();
    void FireLogValidateCountChanged(int count);
    void FireLogMatchingEnd(int firstMatchedPosition, int matchedCount);

private:
    XpListenerSet<ILogContentEvent> listeners_;
};
