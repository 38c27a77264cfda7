#pragma once

#include "foundation/XpString.h"
#include "model/IFCommand.h"

class ILogDataProvider;

// Opens the log database and loads its logs on a pool handler. The provider is not
// owned; the model stops the dispatcher before it destroys the log manager.
class CCommand_ReadFromDB final : public IFCommand
{
public:
    // Null when the command cannot be allocated; nothing is posted then.
    static CCommand_ReadFromDB* Create(ILogDataProvider* provider, const XpString& path);

    // The load's result, or the open's failure (then nothing was loaded).
    int Execute() override;

private:
    CCommand_ReadFromDB(ILogDataProvider* provider, const XpString& path);

    ILogDataProvider* provider_;
    XpString path_;
};
