/*
 * Defers a selection until the command runs; it keeps the log's id, not its position, so a
 * reordered list does not change which log is asked for.
 */
#include "model/CCommand_SelectLog.h"

#include <new>

#include "model/ILogDataProvider.h"

CCommand_SelectLog* CCommand_SelectLog::Create(ILogDataProvider* provider, int logId)
{
    return new (std::nothrow) CCommand_SelectLog(provider, logId);
}

CCommand_SelectLog::CCommand_SelectLog(ILogDataProvider* provider, int logId)
    : provider_(provider), logId_(logId)
{
}

int CCommand_SelectLog::Execute()
{
    if (provider_ != nullptr)
    {
        provider_->SelectLog(logId_);
    }
    return 0;
}
