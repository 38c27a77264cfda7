#pragma once

#include <vector>

#include "model/IEventHandler.h"

// Runs every posted command at once on the posting thread, so a test sees the events of
// an operation in order as soon as the operation returns. Notes where each went.
class InlineEventHandler : public IEventHandler
{
public:
    bool Post(IFCommand* command, bool toPool) override
    {
        postedToPool.push_back(toPool);
        command->Execute();
        delete command;
        return true;
    }

    std::vector<bool> postedToPool;
};
