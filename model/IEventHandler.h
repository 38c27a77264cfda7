#pragma once

#include <memory>

#include "model/IFCommand.h"

// Where commands and events are posted. Any thread may post.
class IEventHandler
{
public:
    virtual ~IEventHandler() = default;
    // True when the command was queued; it then belongs to the handler. False when the
    // handler does not take commands (not running, or stopping): the caller still owns
    // the command and deletes it.
    virtual bool Post(IFCommand* command, bool toPool) = 0;
    // Hands the command over for good: queued, or deleted here when refused, so that no
    // caller has a refusal to clean up after. True when queued.
    bool Post(std::unique_ptr<IFCommand> command, bool toPool)
    {
        if (command == nullptr || !Post(command.get(), toPool))
        {
            return false;
        }
        command.release();
        return true;
    }
};
