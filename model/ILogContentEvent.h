#pragma once

#include "model/LogChange.h"
#include "model/LogRef.h"
#include "model/LogSetChange.h"

// Listener of the log list. The records are the event's own copies, valid only during
// the call.
class ILogContentEvent
{
public:
    virtual ~ILogContentEvent() = default;
    virtual void OnLogSelected(const LogRef* log, bool flag) = 0;
    virtual void OnLogMatched(const LogRef* log, bool matched) = 0;
    // An id of -1 means every log.
    virtual void OnLogDataChanged(const LogChange* change) = 0;
    virtual void OnLogSetUpdate(const LogSetChange* change) = 0;
    virtual void OnLogSetEmpty() = 0;
    // count: the number of logs whose points loaded.
    virtual void OnLogValidateCountChanged(int count) = 0;
    virtual void OnLogMatchingEnd(int firstMatchedPosition, int matchedCount) = 0;
};
