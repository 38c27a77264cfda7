#pragma once

#include "model/IFCommand.h"

class ILogDataProvider;

// Selects a log on a pool handler when the log list's selection changes. The provider is
// not owned; the model stops the dispatcher before it destroys the log manager.
class CCommand_SelectLog final : public IFCommand
{
public:
    // Null when the command cannot be allocated; nothing is posted then.
    static CCommand_SelectLog* Create(ILogDataProvider* provider, int logId);

    int Execute() override;

private:
    CCommand_SelectLog(ILogDataProvider* provider, int logId);

    ILogDataProvider* provider_;
    int logId_;
};
