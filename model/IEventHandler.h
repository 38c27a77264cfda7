#pragma once

#include "model/IFCommand.h"

// Where commands and events are posted. Any thread may post.
class IEventHandler {
public:
    virtual ~IEventHandler() = default;
    // True when the command was queued; it then belongs to the handler. False when the
    // handler does not take commands (not running, or stopping): the caller still owns
    // the command and deletes it.
    virtual bool Post(IFCommand* command, bool toPool) = 0;
};
