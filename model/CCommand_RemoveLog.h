#pragma once

#include "model/IFCommand.h"

class ILogDataProvider;

// Removes the log at a list position on a handler thread, and its file when asked. The
// provider is not owned; the model stops the dispatcher before it destroys the log
// manager.
class CCommand_RemoveLog final : public IFCommand
{
public:
    // Null when the command cannot be allocated; nothing is posted then.
    static CCommand_RemoveLog* Create(ILogDataProvider* provider, int position, bool deleteFile);

    int Execute() override;

private:
    CCommand_RemoveLog(ILogDataProvider* provider, int position, bool deleteFile);

    ILogDataProvider* provider_;
    int position_;
    bool deleteFile_;
};
