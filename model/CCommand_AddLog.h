#pragma once

#include <vector>

#include "foundation/XpString.h"
#include "model/IFCommand.h"

class ILogDataProvider;

// Adds imported log files to the log list on a pool handler. The provider is not owned;
// the model stops the dispatcher before it destroys the log manager.
class CCommand_AddLog final : public IFCommand
{
public:
    // Null when the command cannot be allocated; nothing is posted then.
    static CCommand_AddLog* Create(ILogDataProvider* provider, const std::vector<XpString>& paths,
                                   int bias, int flags);

    int Execute() override;

private:
    CCommand_AddLog(ILogDataProvider* provider, const std::vector<XpString>& paths, int bias,
                    int flags);

    ILogDataProvider* provider_;
    std::vector<XpString> paths_;
    int bias_;
    int flags_;
};
