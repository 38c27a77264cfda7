/*
 * Carries an import request to the thread that runs it: the paths are copied, so the caller's
 * vector may go away before Execute hands them to AddLogs.
 */
#include "model/CCommand_AddLog.h"

#include <new>

#include "model/ILogDataProvider.h"

CCommand_AddLog* CCommand_AddLog::Create(ILogDataProvider* provider,
                                         const std::vector<XpString>& paths, int bias, int flags)
{
    return new (std::nothrow) CCommand_AddLog(provider, paths, bias, flags);
}

CCommand_AddLog::CCommand_AddLog(ILogDataProvider* provider, const std::vector<XpString>& paths,
                                 int bias, int flags)
    : provider_(provider), paths_(paths), bias_(bias), flags_(flags)
{
}

int CCommand_AddLog::Execute()
{
    if (provider_ != nullptr)
    {
        provider_->AddLogs(paths_, bias_, flags_);
    }
    // A null provider also gives 0.
    return 0;
}
